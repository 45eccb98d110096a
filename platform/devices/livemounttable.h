#pragma once

#include "platform/devices/mounttable.h"
#include "platform/fd.h"

#include <QList>

namespace platform {

// This process's mount table, read again only once the kernel says that it
// changed. The kernel answers it from memory without asking any device, so
// it may be read on any thread, the main one too.
class LiveMountTable
{
public:
    // The mounts now; none when the table cannot be read.
    QList<Mount> mounts();

private:
    Fd m_changes; // polled: the kernel flags it when a mount comes or goes
    QList<Mount> m_mounts;
    bool m_read = false;
};

} // namespace platform
