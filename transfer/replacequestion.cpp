#include "transfer/replacequestion.h"

#include "navigation/shownname.h"
#include "platform/devices/fileinfo.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

#include <limits>

namespace transfer {

namespace {

// The context that translators see the question's texts in.
struct ReplaceQuestion
{
    Q_DECLARE_TR_FUNCTIONS(transfer::ReplaceQuestion)
};

// The locale's long time format, the one that gives the seconds, less its
// time zone: both times are the user's own.
QString timeWithSeconds(const QLocale &locale)
{
    const QString full = locale.timeFormat(QLocale::LongFormat);
    QString format;
    bool quoted = false;
    for (const QChar c : full) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            format += c;
    }
    // What held the zone: brackets, and a comma or space beside it.
    format.remove(QStringLiteral("()")).remove(QStringLiteral("[]"));
    const auto stray = [](QChar c) { return c.isSpace() || c == u','; };
    while (!format.isEmpty() && stray(format.front()))
        format.remove(0, 1);
    while (!format.isEmpty() && stray(format.back()))
        format.chop(1);
    return format;
}

// A size in bytes, in the plural form its number takes in the user's
// language. Where no translation is installed, Qt gives the numerus text
// back as written, "(s)" and all; the source language's own two forms stand
// in for it then.
QString bytes(const QLocale &locale, qint64 size)
{
    // Plural forms follow a number's last digits and whether it is small;
    // a size past what an int holds is counted by one that keeps both.
    const int count = size <= std::numeric_limits<int>::max()
                          ? int(size)
                          : int(1000000000 + size % 1000000000);
    const QString form = ReplaceQuestion::tr("%1 byte(s)", nullptr, count);
    if (form != QLatin1String("%1 byte(s)"))
        return form.arg(locale.toString(size));
    return (count == 1 ? QStringLiteral("%1 byte") : QStringLiteral("%1 bytes")).arg(locale.toString(size));
}

QString describe(const platform::FileInfo &file)
{
    const QLocale locale;
    const QString format = locale.dateFormat(QLocale::ShortFormat) + u' ' + timeWithSeconds(locale);
    return ReplaceQuestion::tr("%1, modified %2")
        .arg(bytes(locale, file.size), locale.toString(file.modified, format));
}

// Two saves within one second show the same time: the nanoseconds decide.
QString whichIsNewer(const platform::FileInfo &source, const platform::FileInfo &existing)
{
    if (source.modifiedNsecs > existing.modifiedNsecs)
        return ReplaceQuestion::tr("The new file is newer.");
    if (source.modifiedNsecs < existing.modifiedNsecs)
        return ReplaceQuestion::tr("The existing file is newer.");
    return ReplaceQuestion::tr("Both files were last modified at the same time.");
}

} // namespace

void askReplace(QWidget *parent, const QByteArray &target, const platform::FileInfo &source,
                const platform::FileInfo &existing, QObject *receiver,
                std::function<void(bool replace)> answered)
{
    const platform::PathParts parts = platform::splitPath(target);
    auto *box = new QMessageBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->setIcon(QMessageBox::Question);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(ReplaceQuestion::tr("Replace file?"));
    box->setText(ReplaceQuestion::tr("A file named \"%1\" already exists in %2.")
                     .arg(navigation::isolated(navigation::shownName(parts.base)),
                          navigation::isolated(navigation::shownName(parts.directory))));
    box->setInformativeText(ReplaceQuestion::tr("Existing: %1\nNew: %2\n%3\n\nReplace it with the new one?")
                                .arg(describe(existing), describe(source),
                                     whichIsNewer(source, existing)));
    // setTextFormat() reaches the first label only.
    if (auto *informative = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")))
        informative->setTextFormat(Qt::PlainText);
    QPushButton *replace = box->addButton(ReplaceQuestion::tr("&Replace"), QMessageBox::AcceptRole);
    QPushButton *skip = box->addButton(ReplaceQuestion::tr("&Skip"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replace"));
    skip->setObjectName(QStringLiteral("skip"));
    box->setDefaultButton(skip);
    box->setEscapeButton(skip);
    QObject::connect(box, &QDialog::finished, receiver,
                     [box, replace, answered = std::move(answered)] {
                         answered(box->clickedButton() == replace);
                     });
    box->show();
}

} // namespace transfer
