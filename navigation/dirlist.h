#pragma once

#include <QByteArray>
#include <QListView>

class DirTreeModel;
namespace platform {
class DirectoryWatch;
}

// One current directory, shown with its ancestors from the root down and its
// subdirectories under it, indented as a tree. Enter or a double click opens
// the highlighted directory. It starts on the process's working directory,
// and follows the subdirectories that other programs make, remove or rename.
class DirList : public QListView
{
    Q_OBJECT

public:
    explicit DirList(QWidget *parent = nullptr);

    QByteArray path() const { return m_path; }
    // Moves to `path`; false, with the list left where it was, when that
    // directory cannot be opened. A relative path is taken from the working
    // directory; "." and ".." are resolved by name.
    bool setPath(const QByteArray &path);

signals:
    // The path changed, by the user or through setPath; raised at once.
    void changed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(const QModelIndex &index);
    void reread();
    void showTree(QList<QByteArray> components, QList<QByteArray> children);
    void highlight(int row);

    DirTreeModel *m_model;
    platform::DirectoryWatch *m_watch;
    QByteArray m_path;
};
