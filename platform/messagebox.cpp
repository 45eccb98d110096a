/*
 * Shows a modal message box without an icon, with one OK button, until closed.
 */
#include "platform/messagebox.h"

#include <QMessageBox>

namespace platform {

void showMessage(QWidget *parent, const QString &caption, const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace platform
