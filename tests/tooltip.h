#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

// The words a label shows: its text as it stands, or, where the label takes
// it as rich text, what that markup reads as.
inline QString readsAs(const QLabel *label)
{
    const Qt::TextFormat format = label->textFormat();
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(label->text())))
        return label->text();
    QTextDocument document;
    document.setHtml(label->text());
    return document.toPlainText();
}

// The label of the tooltip that is up, if one is.
inline QLabel *tooltipLabel()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->inherits("QTipLabel") && window->isVisible())
            return qobject_cast<QLabel *>(window);
    }
    return nullptr;
}

// Hovers over a row of a list and returns the words of the tooltip that
// comes up, empty when none does. The view must be shown.
inline QString tooltipOver(QAbstractItemView *view, int row)
{
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("<an earlier tooltip stays>");
    const QPoint at = view->visualRect(view->model()->index(row, 0)).center();
    QHelpEvent hover(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &hover);
    const QLabel *label = tooltipLabel();
    return QToolTip::isVisible() && label ? readsAs(label) : QString();
}
