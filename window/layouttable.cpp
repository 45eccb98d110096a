#include "window/layouttable.h"

#include <QFont>
#include <QFontMetricsF>

namespace layout {

namespace {

constexpr Control table[] = {
//   name        kind             pane left  top   width height tab caption  interval handler
    {"Drive1",   Kind::DriveList, 1,   120,  120,  2535, 315,   0,  "",      0,       Handler::DriveStep},
    {"Dir1",     Kind::DirList,   1,   120,  480,  2535, 1440,  1,  "",      0,       Handler::DirectoryStep},
    {"File1",    Kind::FileList,  1,   120,  1920, 2535, 1650,  2,  "",      0,       Handler::Empty},
    {"Drive2",   Kind::DriveList, 2,   2640, 120,  2535, 315,   3,  "",      0,       Handler::DriveStep},
    {"Dir2",     Kind::DirList,   2,   2640, 480,  2535, 1440,  4,  "",      0,       Handler::DirectoryStep},
    {"File2",    Kind::FileList,  2,   2640, 1920, 2535, 1650,  5,  "",      0,       Handler::None},
    {"copy1",    Kind::Button,    1,   120,  3600, 615,  375,   6,  "Copy",  0,       Handler::Copy},
    {"move1",    Kind::Button,    1,   720,  3600, 615,  375,   7,  "Move",  0,       Handler::Move},
    {"erase1",   Kind::Button,    1,   1320, 3600, 615,  375,   8,  "Erase", 0,       Handler::Erase},
    {"copy2",    Kind::Button,    2,   4560, 3600, 615,  375,   9,  "Copy",  0,       Handler::Copy},
    {"move2",    Kind::Button,    2,   3960, 3600, 615,  375,   10, "Move",  0,       Handler::Move},
    {"erase2",   Kind::Button,    2,   3360, 3600, 615,  375,   11, "Erase", 0,       Handler::Erase},
    {"Command1", Kind::Button,    0,   2280, 3600, 735,  255,   12, "E&xit", 0,       Handler::Exit},
    {"tid",      Kind::Label,     0,   2040, 3840, 1215, 255,   13, "",      0,       Handler::None},
    {"Timer1",   Kind::Timer,     0,   0,    0,    0,    0,     -1, "",      1000,    Handler::ShowTime},
    {"Timer2",   Kind::Timer,     0,   0,    0,    0,    0,     -1, "",      2000,    Handler::ShowDate},
};

} // namespace

std::span<const Control> controls()
{
    return table;
}

Twips::Twips(const QFont &font)
{
    const QFontMetricsF desktop(font);
    const QFontMetricsF standard(QFont(QStringLiteral("Sans Serif"), 9));
    m_across = desktop.averageCharWidth() / standard.averageCharWidth();
    m_down = desktop.height() / standard.height();
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::DriveList:
        return QStringLiteral("drive list");
    case Kind::DirList:
        return QStringLiteral("directory list");
    case Kind::FileList:
        return QStringLiteral("file list");
    case Kind::Label:
        return QStringLiteral("Time and date");
    case Kind::Button:
    case Kind::Timer:
        break;
    }
    return {};
}

QString spokenName(const Control &control)
{
    const QString what = *control.caption ? QString::fromLatin1(control.caption).remove(u'&')
                                          : kindName(control.kind);
    switch (control.pane) {
    case 1:
        return QStringLiteral("Left pane ") + what;
    case 2:
        return QStringLiteral("Right pane ") + what;
    default:
        return what;
    }
}

} // namespace layout
