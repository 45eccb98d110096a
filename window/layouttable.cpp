#include "window/layouttable.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QRegularExpression>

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

// The captions as translators see them: the table holds their English
// source texts, and this what each one means.
struct CaptionMeaning
{
    const char *source;
    const char *comment;
};

constexpr CaptionMeaning meanings[] = {
    QT_TRANSLATE_NOOP3("layout", "Copy", "verb, button: copies the selected file into the other pane's directory"),
    QT_TRANSLATE_NOOP3("layout", "Move", "verb, button: moves the selected file into the other pane's directory"),
    QT_TRANSLATE_NOOP3("layout", "Erase", "verb, button: deletes the selected file"),
    QT_TRANSLATE_NOOP3("layout", "E&xit", "button: ends the program; & marks the access key"),
};

// A caption as it reads aloud: without its access key's mark, and without
// the "(&X)" that Chinese and Japanese captions add for one.
QString withoutAccessKey(QString text)
{
    static const QRegularExpression added(QStringLiteral("\\s*\\(&[^&]\\)"));
    text.remove(added);
    static const QRegularExpression mark(QStringLiteral("&(.)"));
    return text.replace(mark, QStringLiteral("\\1"));
}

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

QString caption(const Control &control)
{
    for (const CaptionMeaning &meaning : meanings) {
        if (qstrcmp(meaning.source, control.caption) == 0)
            return QCoreApplication::translate("layout", meaning.source, meaning.comment);
    }
    return QString::fromLatin1(control.caption);
}

QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::DriveList:
        return QCoreApplication::translate("layout", "drive list");
    case Kind::DirList:
        return QCoreApplication::translate("layout", "directory list");
    case Kind::FileList:
        return QCoreApplication::translate("layout", "file list");
    case Kind::Label:
        return QCoreApplication::translate("layout", "Time and date");
    case Kind::Button:
    case Kind::Timer:
        break;
    }
    return {};
}

QString spokenName(const Control &control)
{
    const QString what = *control.caption ? withoutAccessKey(caption(control)) : kindName(control.kind);
    switch (control.pane) {
    case 1:
        //: What a screen reader says for a control of the left pane: %1 is its caption or kind.
        return QCoreApplication::translate("layout", "Left pane %1").arg(what);
    case 2:
        //: What a screen reader says for a control of the right pane: %1 is its caption or kind.
        return QCoreApplication::translate("layout", "Right pane %1").arg(what);
    default:
        return what;
    }
}

} // namespace layout
