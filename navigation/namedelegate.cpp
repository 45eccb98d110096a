#include "navigation/namedelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace {

// The deepest row of the list: the tree's depth.
int depthOf(const QModelIndex &index)
{
    const QAbstractItemModel *model = index.model();
    const QModelIndex last = model->index(model->rowCount() - 1, 0);
    return std::max(1, last.data(NameDelegate::LevelRole).toInt());
}

// A tooltip takes text that looks like markup as rich text, and would load
// any image that it names: the name goes in escaped, as rich text of its own.
QString plainTip(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre\">") + text.toHtmlEscaped()
           + QStringLiteral("</p>");
}

} // namespace

void NameDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                         const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, shifted(option, index), index);
}

bool NameDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                             const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (isCut(shifted(option, index), index))
        QToolTip::showText(event->globalPos(), plainTip(index.data(Qt::DisplayRole).toString()),
                           view, option.rect);
    else
        QToolTip::hideText();
    return true;
}

QStyleOptionViewItem NameDelegate::shifted(const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QStyleOptionViewItem out = option;
    const int level = index.data(LevelRole).toInt();
    if (level <= 0)
        return out;
    // Two characters a level, but a deep tree gives its indent at most a
    // third of the row, so that the deepest names still have room.
    const int step = std::min(option.fontMetrics.averageCharWidth() * 2,
                              option.rect.width() / 3 / depthOf(index));
    out.rect.setLeft(option.rect.left() + level * step);
    return out;
}

bool NameDelegate::isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws the text inside this rectangle, less a margin each side.
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return item.fontMetrics.horizontalAdvance(item.text) > textRect.width() - 2 * margin;
}
