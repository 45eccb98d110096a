#include "platform/devices/directorywatch.h"

#include "platform/blockingcall.h"
#include "platform/paths.h"
#include "platform/devices/reader.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>

#include <algorithm>
#include <cerrno>

namespace platform {

namespace {

constexpr uint32_t entryEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
                                 | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the parent of a directory that went: a directory of its name comes back.
constexpr uint32_t returnEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

qint64 steadyMsecs()
{
    return QDeadlineTimer::current().deadline();
}

} // namespace

DirectoryWatch::DirectoryWatch(QObject *parent)
    : QObject(parent)
    , m_inotify(std::make_shared<Fd>(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)))
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &DirectoryWatch::report);
    if (m_inotify->valid()) {
        m_notifier = new QSocketNotifier(m_inotify->get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DirectoryWatch::readEvents);
    }
}

// A set-up still running on a worker keeps the inotify descriptor open
// until it ends.
DirectoryWatch::~DirectoryWatch() = default;

void DirectoryWatch::watch(const QByteArray &directory)
{
    if (!m_inotify->valid())
        return;
    if (directory == m_directory && (m_watch >= 0 || m_settingUp))
        return;
    // A change still pending for the directory watched so far is reported
    // all the same: one read too many is harmless, one too few is not.
    m_directory = directory;
    m_name = splitPath(directory).base;
    m_settingUp = true;
    const quint64 setup = ++m_setups;
    const std::shared_ptr<Fd> inotify = m_inotify;
    readLater<Watches>(
        this, directory,
        [inotify, directory] {
            assertBlockingAllowed("DirectoryWatch::watch");
            Watches watches;
            if (directory.isEmpty() || directory.contains('\0'))
                return watches;
            watches.directory = ::inotify_add_watch(inotify->get(), directory.constData(), entryEvents);
            if (watches.directory >= 0 || (errno != ENOENT && errno != ENOTDIR))
                return watches;
            // Gone: its parent tells when it comes back. Looked for once
            // more after that, so that a return in between is not missed.
            const QByteArray parent = splitPath(directory).directory;
            watches.parent = ::inotify_add_watch(inotify->get(), parent.constData(), returnEvents);
            watches.directory = ::inotify_add_watch(inotify->get(), directory.constData(), entryEvents);
            return watches;
        },
        [this, setup](std::optional<Watches> watches) {
            if (setup != m_setups)
                return;
            m_settingUp = false;
            // A device that did not answer: the watch so far stays, for the
            // directory the owner still shows.
            if (watches)
                adopt(*watches);
        });
}

void DirectoryWatch::adopt(const Watches &watches)
{
    const int directory = watches.directory;
    const int parent = directory >= 0 ? -1 : watches.parent;
    // Watches no longer wanted leave the instance. The kernel hands out the
    // same descriptor for the same directory, so one still wanted stays.
    for (const int old : {m_watch, m_parentWatch, watches.parent}) {
        if (old >= 0 && old != directory && old != parent)
            ::inotify_rm_watch(m_inotify->get(), old);
    }
    m_watch = directory;
    m_parentWatch = parent;
    m_watched = m_directory;
    // Events that came before the answer: the read queued behind this
    // set-up may have run before the last of them.
    const bool missed = (m_watch >= 0 && m_early.contains(m_watch))
                        || (m_parentWatch >= 0 && m_early.contains(m_parentWatch));
    m_early.clear();
    if (missed && !m_held)
        noteChange();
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
    if (drainEvents() && !m_held)
        noteChange();
}

void DirectoryWatch::noteChange()
{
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
    if (!m_inotify->valid())
        return false;
    alignas(inotify_event) char buffer[16384];
    bool relevant = false;
    for (;;) {
        const ssize_t n = ::read(m_inotify->get(), buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->mask & IN_Q_OVERFLOW) {
                relevant = true;
            } else if (event->wd == m_watch) {
                // The directory watched so far, while another's watch is
                // being set up, is no longer the owner's concern.
                relevant = relevant || m_watched == m_directory;
                // The directory went: its watch is gone, and the owner's next
                // read sets up another, or one on its parent.
                if (event->mask & (IN_IGNORED | IN_MOVE_SELF)) {
                    if (event->mask & IN_MOVE_SELF)
                        ::inotify_rm_watch(m_inotify->get(), m_watch);
                    m_watch = -1;
                }
            } else if (event->wd == m_parentWatch) {
                if (event->mask & IN_IGNORED)
                    m_parentWatch = -1;
                else if (event->len > 0 && m_name == QByteArray(event->name))
                    relevant = true;
            } else if (m_settingUp) {
                m_early.insert(event->wd);
            }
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
