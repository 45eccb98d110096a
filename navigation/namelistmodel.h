#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

// A flat list of file names kept as the file system's bytes; only the text
// shown is decoded.
class NameListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    void setNames(QList<QByteArray> names);
    const QList<QByteArray> &names() const { return m_names; }
    QByteArray name(int row) const;
    int rowOf(const QByteArray &name) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<QByteArray> m_names;
};
