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

// The mounts now, from the one table the process keeps, under a lock of its
// own: the reader keys its workers by it and the drive lists show it, so a
// change is parsed once however many look. Any thread may call it.
QList<Mount> liveMounts();

} // namespace platform
