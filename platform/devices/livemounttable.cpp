#include "platform/devices/livemounttable.h"

#include <fcntl.h>
#include <poll.h>

#include <mutex>

namespace platform {

QList<Mount> LiveMountTable::mounts()
{
    if (!m_changes)
        m_changes.reset(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
    if (!m_changes)
        return {};
    // A poll that finds the table changed also clears the flag, so a change
    // made after it is flagged for the next call.
    pollfd changed{m_changes.get(), POLLPRI, 0};
    const bool stale = ::poll(&changed, 1, 0) > 0 && (changed.revents & (POLLPRI | POLLERR)) != 0;
    if (!m_read || stale) {
        m_mounts = parseMountTable(readMountTable());
        m_read = true;
    }
    return m_mounts;
}

QList<Mount> liveMounts()
{
    // Never destroyed: a worker may still look while the program ends.
    static auto *table = new LiveMountTable;
    static auto *mutex = new std::mutex;
    std::lock_guard lock(*mutex);
    return table->mounts();
}

} // namespace platform
