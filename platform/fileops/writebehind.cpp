#include "platform/fileops/writebehind.h"

#include "platform/systemerror.h"

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

// Where sync_file_range is refused, the data is flushed whole every so many
// bytes: under a second of a slow stick. The device rests only while the
// next chunks go into memory, so a copy takes no longer than with one flush
// at its end, which would leave its progress at nothing until then.
constexpr qint64 syncEvery = qint64(16) << 20;

// sync_file_range works on the page cache of every file system, FUSE and NFS
// included (where it hands the pages to the daemon or the server); only a
// kernel or a sandbox without the call refuses it.
bool refused(int e)
{
    return refusedByFileSystem(e) || e == ESPIPE;
}

constexpr unsigned startWriting = SYNC_FILE_RANGE_WRITE;
constexpr unsigned waitWritten =
    SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;

int syncRange(int fd, qint64 offset, qint64 length, unsigned flags)
{
    // A length of 0 would stand for all up to the end of the file.
    if (length == 0)
        return 0;
    for (;;) {
        if (::sync_file_range(fd, offset, length, flags) == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

} // namespace

std::error_code WriteBehind::written(qint64 offset, qint64 length, qint64 &settled)
{
    settled = 0;
    if (!m_refused) {
        const Range before = std::exchange(m_inFlight, {offset, length});
        if (syncRange(m_fd, offset, length, startWriting) == 0
            && syncRange(m_fd, before.offset, before.length, waitWritten) == 0) {
            settled = before.length;
            return {};
        }
        if (!refused(errno))
            return lastError();
        m_refused = true;
        m_unsynced = before.length;
        m_inFlight = {};
    }
    m_unsynced += length;
    if (m_unsynced < syncEvery)
        return {};
    return dataSync(settled);
}

std::error_code WriteBehind::drain(qint64 &settled)
{
    settled = 0;
    if (m_refused)
        return dataSync(settled);
    const Range last = std::exchange(m_inFlight, {});
    // Refused now, after it worked: the flush that follows does it all.
    if (syncRange(m_fd, last.offset, last.length, waitWritten) != 0 && !refused(errno))
        return lastError();
    settled = last.length;
    return {};
}

std::error_code WriteBehind::dataSync(qint64 &settled)
{
    if (m_unsynced > 0 && ::fdatasync(m_fd) != 0)
        return lastError();
    settled = std::exchange(m_unsynced, 0);
    return {};
}

} // namespace platform
