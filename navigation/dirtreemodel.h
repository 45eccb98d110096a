#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QIcon>
#include <QList>

// The rows of a directory list: the components of a path from the root down,
// the last of them the current directory, then the current directory's
// subdirectories. Names are kept as the file system's bytes.
class DirTreeModel : public QAbstractListModel
{
public:
    // The row's depth in the tree: 0 for the root.
    static constexpr int LevelRole = Qt::UserRole;

    using QAbstractListModel::QAbstractListModel;

    // `components` starts with the root, "/"; `children` are bare names.
    void setTree(QList<QByteArray> components, QList<QByteArray> children);
    void setIcons(const QIcon &open, const QIcon &closed);

    int currentRow() const { return int(m_components.size()) - 1; }
    // The full path that the row stands for.
    QByteArray pathOf(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QByteArray> m_components;
    QList<QByteArray> m_children;
    QIcon m_open;
    QIcon m_closed;
};
