/*
 * Turns the kernel's mount-change notices into a Qt signal. The constructor enables libmount's
 * kernel monitor and watches its descriptor with a QSocketNotifier on the event loop. drain then
 * reads every pending change and emits changed once per batch. If the monitor or its descriptor
 * cannot be had, no notifier is made and changed never fires.
 */
#include "platform/devices/mountwatch.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <libmount/libmount.h>

namespace platform {

MountWatch *MountWatch::instance()
{
    static QPointer<MountWatch> watch;
    // The QPointer empties if the watch is deleted, and a new one is made on the next call.
    if (!watch)
        watch = new MountWatch(QCoreApplication::instance());
    return watch;
}

MountWatch::MountWatch(QObject *parent)
    : QObject(parent)
    , m_monitor(mnt_new_monitor())
{
    if (!m_monitor || mnt_monitor_enable_kernel(m_monitor, 1) != 0)
        return;
    const int fd = mnt_monitor_get_fd(m_monitor);
    if (fd < 0)
        return;
    m_notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MountWatch::drain);
}

MountWatch::~MountWatch()
{
    if (m_monitor)
        mnt_unref_monitor(m_monitor);
}

void MountWatch::drain()
{
    const char *file = nullptr;
    int type = 0;
    bool any = false;
    // Every queued change is consumed, so the descriptor stops signalling until a new change
    // comes.
    while (mnt_monitor_next_change(m_monitor, &file, &type) == 0)
        any = true;
    if (any)
        emit changed();
}

} // namespace platform
