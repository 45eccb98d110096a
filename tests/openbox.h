#pragma once

#include <QApplication>
#include <QMessageBox>

// The message box or question that is open now, if any. They block no
// window, so that Exit still works: they are found among the top-level
// widgets, not as the active modal one.
inline QMessageBox *openBox()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        auto *box = qobject_cast<QMessageBox *>(window);
        if (box && box->isVisible())
            return box;
    }
    return nullptr;
}
