#pragma once

#include "navigation/directoryreads.h"

#include <QByteArray>
#include <QListView>

#include <memory>

class DirTreeModel;

// One current directory, shown with its ancestors from the root down and its
// subdirectories under it, indented as a tree. Enter or a double click opens
// the highlighted directory. It starts on the process's working directory,
// and follows the subdirectories that other programs make, remove or rename.
// Directories are read on a worker: the list moves once the read answers.
class DirList : public QListView
{
    Q_OBJECT

public:
    explicit DirList(QWidget *parent = nullptr);

    QByteArray path() const { return m_path; }
    // Reads `path` and moves there, then raises changed(). When it cannot be
    // opened, or its device does not answer in time, the list stays where it
    // was and `done` hears Failed. A relative path is taken from the working
    // directory; "." and ".." are resolved by name.
    void setPath(const QByteArray &path, navigation::ReadDone done = {});

signals:
    // The path changed, by the user or through setPath; raised as the list moves.
    void changed();
    // A read of the list ended: `ok` is false when it failed or timed out.
    void readEnded(bool ok);
    // A directory the user opened did not answer in time; the list stayed.
    void notAnswered();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void open(const QModelIndex &index);
    navigation::ReadEnd showRead(const QByteArray &path, bool moving,
                                 const std::optional<navigation::DirectoryListing> &listing);
    void showTree(QList<QByteArray> components, QList<QByteArray> children);
    void highlight(int row);

    DirTreeModel *m_model;
    navigation::DirectoryReads *m_reads;
    QByteArray m_path;
};
