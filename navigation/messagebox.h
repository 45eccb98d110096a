#pragma once

class QString;
class QWidget;

namespace navigation {

// Puts up `text`, as plain text, in a message box over `parent` with the
// caption `caption`, the warning icon and an OK button, and returns at once;
// the box goes when the user closes it. It blocks no window: the window
// holds its own controls while the box is open, so that Exit still works.
void showMessage(QWidget *parent, const QString &caption, const QString &text);

} // namespace navigation
