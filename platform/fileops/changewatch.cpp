#include "platform/fileops/changewatch.h"

#include "platform/systemerror.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Written to, its times or mode set, or a writer done with it. A read of
// ours is IN_ACCESS and our close IN_CLOSE_NOWRITE: neither is asked for.
constexpr uint32_t changes = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

} // namespace

std::error_code ChangeWatch::watch(const QByteArray &path)
{
    m_changed = false;
    m_inotify.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_inotify)
        return lastError();
    if (::inotify_add_watch(m_inotify.get(), path.constData(), changes) < 0) {
        const std::error_code error = lastError();
        m_inotify.reset();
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
        m_inotify.reset();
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
