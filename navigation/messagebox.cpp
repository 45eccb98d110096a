/*
 * Shows a warning box without blocking and deletes it on close. Plain-text format keeps a name
 * that looks like markup from being rendered.
 */
#include "navigation/messagebox.h"

#include <QMessageBox>

namespace navigation {

void showMessage(QWidget *parent, const QString &caption, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

} // namespace navigation
