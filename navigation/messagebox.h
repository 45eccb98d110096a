#pragma once

class QString;
class QWidget;

namespace navigation {

// Shows `text`, as plain text, in a modal message box with the caption
// `caption`, an OK button and no icon, and returns when the user has closed it.
void showMessage(QWidget *parent, const QString &caption, const QString &text);

} // namespace navigation
