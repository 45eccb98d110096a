#pragma once

#include <QByteArray>
#include <QListView>

// One current directory, shown with its ancestors from the root down and its
// subdirectories under it. It starts on the process's working directory.
class DirList : public QListView
{
    Q_OBJECT

public:
    explicit DirList(QWidget *parent = nullptr);

    QByteArray path() const;
    // Moves to `path`; false, with the list left where it was, when that
    // directory cannot be opened.
    bool setPath(const QByteArray &path);

signals:
    // The path changed, by the user or through setPath; raised at once.
    void changed();
};
