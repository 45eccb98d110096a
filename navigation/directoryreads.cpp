/*
 * Runs a list's directory reads through platform::readLater, re-arming the directory watch before
 * each, and passes every answer to the list's Show callback. A new read drops the pending one,
 * whose caller hears Superseded. The device recorded on a move lets later rereads spot a pulled
 * drive.
 */
#include "navigation/directoryreads.h"

#include "platform/devices/directorywatch.h"
#include "platform/devices/reader.h"

namespace navigation {

struct DirectoryReads::Answer
{
    DirectoryListing listing;
    quint64 device = 0;
};

DirectoryReads::DirectoryReads(platform::EntryKind kind, bool movesOnFailure, QObject *parent,
                               Show show)
    : QObject(parent)
    , m_kind(kind)
    , m_movesOnFailure(movesOnFailure)
    , m_show(std::move(show))
    , m_watch(new platform::DirectoryWatch(this))
{
    // Watch changes reread m_wanted, the path last asked for, which may be a move still in flight
    // rather than the path shown.
    connect(m_watch, &platform::DirectoryWatch::changed, this, [this] { reread(m_wanted); });
}

DirectoryReads::~DirectoryReads()
{
    if (m_read)
        m_read->drop();
}

void DirectoryReads::read(const QByteArray &path, bool moving, ReadDone done)
{
    if (m_read) {
        m_read->drop();
        if (ReadDone superseded = std::exchange(m_done, {}))
            superseded(ReadEnd::Superseded);
    }
    m_wanted = path;
    m_moving = moving;
    m_done = std::move(done);
    // What changed before this read shows in it.
    m_watch->watch(path);
    m_watch->discardPending();
    const platform::EntryKind kind = m_kind;
    m_read = platform::readLater<Answer>(
        this, path,
        [path, kind] {
            Answer answer;
            // readEntries returns nonzero on failure, hence the negation.
            answer.listing.ok =
                !platform::readEntries(path, kind, answer.listing.names, &answer.device);
            return answer;
        },
        [this, path, moving](std::optional<Answer> answer) { answered(path, moving, answer); });
}

void DirectoryReads::reread(const QByteArray &shown, ReadDone done)
{
    if (!m_read) {
        read(shown, false, std::move(done));
        return;
    }
    // Taking the pending caller's callback here empties m_done, so read() does not tell that
    // caller Superseded; it hears how the repeated read ends instead.
    if (!done)
        done = std::exchange(m_done, {});
    read(m_wanted, m_moving, std::move(done));
}

void DirectoryReads::watchAgain(const QByteArray &path)
{
    m_wanted = path;
    m_watch->watch(path);
}

void DirectoryReads::setFollowing(bool following)
{
    m_watch->setHeld(!following);
}

void DirectoryReads::answered(const QByteArray &path, bool moving, const std::optional<Answer> &answer)
{
    // Cleared first so that a read started from inside m_show or done is not dropped as if it were
    // this one.
    m_read.reset();
    ReadDone done = std::exchange(m_done, {});
    std::optional<DirectoryListing> listing;
    if (answer) {
        listing = answer->listing;
        // A move takes the answer's device when the read succeeded or the list moves on failure; a
        // reread adopts one only when none is known. Example: the list moved on device 5 and a
        // reread reports 9, so its names are cleared.
        if (moving && (answer->listing.ok || m_movesOnFailure))
            m_device = answer->device;
        else if (!moving && m_device == 0)
            m_device = answer->device;
        else if (!moving && answer->device != 0 && answer->device != m_device)
            listing->names.clear(); // its drive is gone: what shows now is the bare mount point
    }
    const ReadEnd end = m_show(path, moving, listing);
    if (done)
        done(end);
}

} // namespace navigation
