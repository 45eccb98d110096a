#pragma once

#include <QStyledItemDelegate>

// Draws the names of a list. A row that carries a depth (LevelRole) is
// shifted right by it, as a tree is; a name cut short to fit its row is
// shown whole in a tooltip.
class NameDelegate : public QStyledItemDelegate
{
public:
    // The row's depth in a tree, 0 for the top; rows without one are not shifted.
    static constexpr int LevelRole = Qt::UserRole;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view,
                   const QStyleOptionViewItem &option, const QModelIndex &index) override;

private:
    QStyleOptionViewItem shifted(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    bool isCut(const QStyleOptionViewItem &option, const QModelIndex &index) const;
};
