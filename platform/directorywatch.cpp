#include "platform/directorywatch.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>

#include <algorithm>

namespace platform {

namespace {

constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                 | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

qint64 steadyMsecs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

DirectoryWatch::DirectoryWatch(QObject *parent)
    : QObject(parent)
    , m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DirectoryWatch::report);
    if (m_inotify) {
        m_notifier = new QSocketNotifier(m_inotify.get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatch::readEvents);
    }
}

DirectoryWatch::~DirectoryWatch() = default;

bool DirectoryWatch::watch(const QByteArray &directory)
{
    if (!m_inotify)
        return false;
    if (directory == m_directory && m_watch >= 0)
        return true;
    if (m_watch >= 0)
        ::inotify_rm_watch(m_inotify.get(), m_watch);
    // A change still pending for the directory watched so far is reported
    // all the same: one read too many is harmless, one too few is not.
    m_directory = directory;
    m_watch = directory.isEmpty() || directory.contains('\0')
        ? -1
        : ::inotify_add_watch(m_inotify.get(), directory.constData(), entryEvents);
    return m_watch >= 0;
}

void DirectoryWatch::discardPending()
{
    drainEvents();
    m_pending = false;
    m_timer->stop();
}

void DirectoryWatch::setHeld(bool held)
{
    m_held = held;
    if (held)
        discardPending();
}

void DirectoryWatch::readEvents()
{
    if (!drainEvents() || m_held)
        return;
    m_lastChange = steadyMsecs();
    if (!m_pending) {
        m_pending = true;
        m_firstChange = m_lastChange;
    }
    schedule();
}

// Reads every event queued so far; true when one concerns the watched directory.
bool DirectoryWatch::drainEvents()
{
    if (!m_inotify)
        return false;
    alignas(inotify_event) char buffer[16384];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify.get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->wd == m_watch || (event->mask & IN_Q_OVERFLOW))
                relevant = true;
            // The directory went: its watch is gone, and watch() renews it
            // should the directory come back.
            if (event->wd == m_watch && (event->mask & (IN_IGNORED | IN_MOVE_SELF))) {
                if (event->mask & IN_MOVE_SELF)
                    ::inotify_rm_watch(m_inotify.get(), m_watch);
                m_watch = -1;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return relevant;
}

// A change is reported once the directory has been quiet for as long as the
// last report took to handle (10 ms at least), and no sooner than three times
// that after the last report ended, so that re-reading a growing directory
// never takes more than a quarter of the time; but always within a quarter
// second of the first change it covers.
qint64 DirectoryWatch::due() const
{
    const qint64 quiet = std::max<qint64>(m_handlingMsecs, 10);
    const qint64 settled = std::max(m_lastChange + quiet, m_lastReport + 3 * m_handlingMsecs);
    return std::min(settled, m_firstChange + latestMsecs);
}

void DirectoryWatch::schedule()
{
    m_timer->start(int(std::max<qint64>(0, due() - steadyMsecs())));
}

void DirectoryWatch::report()
{
    if (!m_pending)
        return;
    if (steadyMsecs() < due()) {
        schedule();
        return;
    }
    m_pending = false;
    QElapsedTimer handling;
    handling.start();
    emit changed();
    m_handlingMsecs = handling.elapsed();
    m_lastReport = steadyMsecs();
}

} // namespace platform
