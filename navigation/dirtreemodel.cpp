/*
 * Models a path's rows from the root to the current directory, followed by that directory's
 * subdirectories. setTree replaces both lists within a single reset. pathOf and data tell a
 * component row from a child row by comparing the row with currentRow.
 */
#include "navigation/dirtreemodel.h"

#include "navigation/shownname.h"

void DirTreeModel::setTree(QList<QByteArray> components, QList<QByteArray> children)
{
    beginResetModel();
    m_components = std::move(components);
    m_children = std::move(children);
    endResetModel();
}

void DirTreeModel::setIcons(const QIcon &open, const QIcon &closed)
{
    m_open = open;
    m_closed = closed;
}

QByteArray DirTreeModel::pathOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    QByteArray path;
    // Index 0 is the root "/", so it is skipped and each later component adds its own slash. With
    // components {"/","usr","lib"} and children {"a"}, row 1 gives "/usr", row 3 gives
    // "/usr/lib/a", and row 0 gives empty, which is returned as "/".
    const qsizetype last = qMin<qsizetype>(row, m_components.size() - 1);
    for (qsizetype i = 1; i <= last; ++i)
        path += '/' + m_components.at(i);
    if (row > currentRow())
        path += '/' + m_children.at(row - m_components.size());
    return path.isEmpty() ? QByteArray("/") : path;
}

int DirTreeModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_components.size() + m_children.size());
}

QVariant DirTreeModel::data(const QModelIndex &index, int role) const
{
    const int row = index.row();
    if (!index.isValid() || row >= rowCount())
        return {};
    const bool child = row > currentRow();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return navigation::shownName(child ? m_children.at(row - m_components.size())
                                           : m_components.at(row));
    case Qt::DecorationRole:
        return child ? m_closed : m_open;
    case LevelRole:
        // Every child sits one level below the current directory, and a component's depth equals
        // its row.
        return child ? currentRow() + 1 : row;
    default:
        return {};
    }
}
