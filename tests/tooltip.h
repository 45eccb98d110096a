#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

// Hovers over a row of a list and returns the tooltip that comes up, empty
// when none does. The view must be shown.
inline QString tooltipOver(QAbstractItemView *view, int row)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("<an earlier tooltip stays>");
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &hover);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}
