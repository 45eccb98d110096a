#pragma once

#include "navigation/listread.h"
#include "platform/devices/direntries.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class DirectoryWatch;
class PendingRead;
}

namespace navigation {

// What a read of a directory found: the names of one kind of entry.
struct DirectoryListing
{
    QList<QByteArray> names;
    bool ok = false; // false: the directory could not be read, and no names
};

// The reads of one list's directory, each on the worker of its device, the
// watch on the directory set up just before it so that no change falls
// between the two. A read asked for while another has not answered takes
// its place; whoever asked for that one hears Superseded. The watch's
// changes start a read again by themselves.
class DirectoryReads : public QObject
{
    Q_OBJECT

public:
    // Shows what a read of `path` found, or nothing when the device did not
    // answer in time; `moving` when the list moves there. Says how it ended.
    using Show = std::function<ReadEnd(const QByteArray &path, bool moving,
                                       const std::optional<DirectoryListing> &listing)>;

    // A list that `movesOnFailure` stands on a directory it could not read,
    // as a file list does; a directory list stays where it was.
    DirectoryReads(platform::EntryKind kind, bool movesOnFailure, QObject *parent, Show show);
    ~DirectoryReads() override;

    // Reads `path`, to move there when `moving`, else to show it again.
    void read(const QByteArray &path, bool moving, ReadDone done = {});
    // Reads again the directory `shown`; or, while a move is still being
    // read, that move, whose caller then hears how it ends.
    void reread(const QByteArray &shown, ReadDone done = {});
    // Watches `path` again, after a move that did not happen.
    void watchAgain(const QByteArray &path);
    void setFollowing(bool following);

    // The file system the list's directory was on when the list moved there;
    // 0 before it could be opened. A directory read again from another one
    // (its drive pulled, the bare mount point showing) is read as empty.
    quint64 device() const { return m_device; }

private:
    struct Answer;

    void answered(const QByteArray &path, bool moving, const std::optional<Answer> &answer);

    const platform::EntryKind m_kind;
    const bool m_movesOnFailure;
    const Show m_show;
    platform::DirectoryWatch *m_watch;
    quint64 m_device = 0;
    QByteArray m_wanted;
    bool m_moving = false;
    std::shared_ptr<platform::PendingRead> m_read;
    ReadDone m_done;
};

} // namespace navigation
