#include "transfer/replacequestion.h"

#include "platform/fileinfo.h"
#include "platform/paths.h"

#include <QFile>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace transfer {

namespace {

QString describe(const platform::FileInfo &file)
{
    const QLocale locale;
    return QMessageBox::tr("%1 bytes, modified %2")
        .arg(locale.toString(file.size), locale.toString(file.modified, QLocale::ShortFormat));
}

} // namespace

bool askReplace(QWidget *parent, const QByteArray &target, const platform::FileInfo &source,
                const platform::FileInfo &existing)
{
    const platform::PathParts parts = platform::splitPath(target);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setTextFormat(Qt::PlainText);
    box.setWindowTitle(QMessageBox::tr("Replace file?"));
    box.setText(QMessageBox::tr("A file named \"%1\" already exists in %2.")
                    .arg(QFile::decodeName(parts.base), QFile::decodeName(parts.directory)));
    box.setInformativeText(QMessageBox::tr("Existing: %1\nNew: %2\n\nReplace it with the new one?")
                               .arg(describe(existing), describe(source)));
    QPushButton *replace = box.addButton(QMessageBox::tr("&Replace"), QMessageBox::AcceptRole);
    QPushButton *skip = box.addButton(QMessageBox::tr("&Skip"), QMessageBox::RejectRole);
    replace->setObjectName(QStringLiteral("replace"));
    skip->setObjectName(QStringLiteral("skip"));
    box.setDefaultButton(skip);
    box.setEscapeButton(skip);
    box.exec();
    return box.clickedButton() == replace;
}

} // namespace transfer
