/*
 * Keeps names as raw bytes and decodes them through shownName only for the display and accessible
 * text roles. setNames swaps the whole list within one model reset.
 */
#include "navigation/namelistmodel.h"

#include "navigation/shownname.h"

void NameListModel::setNames(QList<QByteArray> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

QByteArray NameListModel::name(int row) const
{
    return row >= 0 && row < m_names.size() ? m_names.at(row) : QByteArray();
}

int NameListModel::rowOf(const QByteArray &name) const
{
    // Returns the first row holding that exact byte name, or -1 when none does.
    return int(m_names.indexOf(name));
}

int NameListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_names.size());
}

QVariant NameListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_names.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return navigation::shownName(m_names.at(index.row()));
    return {};
}
