#pragma once

#include <QByteArray>
#include <QListView>

class NameListModel;
namespace platform {
class DirectoryWatch;
}

// The list of the files (every entry that is not a directory, hidden ones
// included) of one directory. It starts on the process's working directory,
// and follows what other programs create, remove or rename there.
class FileList : public QListView
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    QByteArray path() const { return m_path; }
    // Takes `path` and reads its entries; false when they could not be read,
    // in which case the list stands on `path` with no entries.
    bool setPath(const QByteArray &path);
    // The selected entry's name, empty when nothing is selected.
    QByteArray selectedName() const;
    // Reads the entries of the current path again, keeping the selection on
    // the same name while that name is still there.
    bool refresh();
    // Whether changes made by others show by themselves. A command that
    // changes the directory turns this off while it runs, so that its
    // half-made files never show, and reads the list again at its end.
    void setFollowing(bool following);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    bool load(const QByteArray &keepSelected);

    NameListModel *m_model;
    platform::DirectoryWatch *m_watch;
    QByteArray m_path;
};
