#include "platform/fileops/changewatch.h"

#include "platform/systemerror.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace platform {

namespace {

// Written to, its times or mode set, or a writer done with it. A read of
// ours is IN_ACCESS and our close IN_CLOSE_NOWRITE: neither is asked for.
constexpr uint32_t changes = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

// Closing an inotify instance waits for the kernel's grace period, often
// some milliseconds: longer than a whole clone takes. So the last instance
// that a process gave up is closed only when it gives up the next one, or
// by its end, which for a transfer's process comes after its report. The
// process id in the top half tells an instance of this process from one that
// a forked process inherited, which it may have closed already.
std::atomic<quint64> retired{0};

void retire(Fd inotify)
{
    if (!inotify)
        return;
    const quint64 pid = quint64(::getpid());
    const quint64 previous = retired.exchange(pid << 32 | quint32(inotify.release()));
    if (previous != 0 && previous >> 32 == pid)
        ::close(int(quint32(previous)));
}

} // namespace

ChangeWatch::~ChangeWatch()
{
    stop();
}

void ChangeWatch::stop()
{
    retire(std::move(m_inotify));
}

std::error_code ChangeWatch::watch(const QByteArray &path)
{
    m_changed = false;
    stop();
    m_inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_inotify)
        return lastError();
    if (::inotify_add_watch(m_inotify.get(), path.constData(), changes) < 0) {
        const std::error_code error = lastError();
        stop();
        return error;
    }
    return {};
}

std::error_code ChangeWatch::watch(int fd, const QByteArray &path)
{
    // The descriptor's link in /proc leads to the very file open, even once
    // its name is gone or names another file.
    if (!watch("/proc/self/fd/" + QByteArray::number(fd)))
        return {};
    if (auto ec = watch(path))
        return ec;
    struct stat open, named;
    if (::fstat(fd, &open) != 0 || ::stat(path.constData(), &named) != 0
        || open.st_dev != named.st_dev || open.st_ino != named.st_ino) {
        stop();
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return {};
}

bool ChangeWatch::changed()
{
    if (m_changed || !m_inotify)
        return m_changed;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_inotify.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // IN_Q_OVERFLOW: events were lost, some of them may be ours.
            if (event->mask & (changes | IN_Q_OVERFLOW))
                m_changed = true;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    return m_changed;
}

} // namespace platform
