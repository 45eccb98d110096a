#pragma once

#include "navigation/directoryreads.h"

#include <QByteArray>
#include <QListView>

#include <memory>

class NameListModel;

// The list of the files (every entry that is not a directory, hidden ones
// included) of one directory. It starts on the process's working directory,
// and follows what other programs create, remove or rename there. Its
// entries are read on a worker, so a device that does not answer never holds
// the window; the list shows what it read once the read answers.
class FileList : public QListView
{
    Q_OBJECT

public:
    explicit FileList(QWidget *parent = nullptr);

    // The directory whose entries the list shows.
    QByteArray path() const { return m_path; }
    // The file system that directory was on when the list moved there; 0
    // before it could be opened.
    quint64 device() const;
    // Reads the entries of `path` and then stands there. A directory that
    // cannot be read leaves the list on `path` with no entries; one whose
    // device does not answer in time leaves it as it was.
    void setPath(const QByteArray &path, navigation::ReadDone done = {});
    // The selected entry's name, empty when nothing is selected.
    QByteArray selectedName() const;
    // Reads the entries of the directory again, keeping the selection on the
    // same name while that name is still there. Should the directory now be
    // on another file system than the one the list moved to (a drive that
    // was pulled, its mount point bare), it shows no entries.
    void refresh(navigation::ReadDone done = {});
    // Whether changes made by others show by themselves. A command that
    // changes the directory turns this off while it runs, so that its
    // half-made files never show, and reads the list again at its end.
    void setFollowing(bool following);

signals:
    // A read of the list ended with what it shows now: `ok` is false when
    // the directory could not be read or did not answer.
    void readEnded(bool ok);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    navigation::ReadEnd showRead(const QByteArray &path, bool moving,
                                 const std::optional<navigation::DirectoryListing> &listing);
    void select(const QByteArray &name);

    NameListModel *m_model;
    navigation::DirectoryReads *m_reads;
    QByteArray m_path;
};
