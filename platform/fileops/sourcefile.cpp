#include "platform/fileops/sourcefile.h"

#include "platform/fileops/transferprogress.h"
#include "platform/systemerror.h"

#include <fcntl.h>

namespace platform {

namespace {

bool sameTime(const struct timespec &a, const struct timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

std::error_code SourceFile::open(const QByteArray &path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    m_fd.reset(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!m_fd)
        return lastError();
    if (::fstat(m_fd.get(), &m_opened) != 0)
        return lastError();
    if (S_ISDIR(m_opened.st_mode))
        return std::make_error_code(std::errc::is_a_directory);
    if (!S_ISREG(m_opened.st_mode))
        return std::make_error_code(std::errc::invalid_argument);
    ::fcntl(m_fd.get(), F_SETFL, ::fcntl(m_fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Without a watch (no inotify instance left, or no /proc) the size and
    // times still tell most changes.
    m_watch.watch(m_fd.get(), path);
    if (::fstat(m_fd.get(), &m_opened) != 0)
        return lastError();
    return {};
}

std::error_code SourceFile::notWrittenTo()
{
    if (m_watch.changed())
        return TransferError::SourceChanged;
    return {};
}

std::error_code SourceFile::unchanged()
{
    if (auto ec = notWrittenTo())
        return ec;
    struct stat now;
    if (::fstat(m_fd.get(), &now) != 0)
        return lastError();
    if (now.st_size != m_opened.st_size || !sameTime(now.st_mtim, m_opened.st_mtim)
        || !sameTime(now.st_ctim, m_opened.st_ctim))
        return TransferError::SourceChanged;
    return {};
}

} // namespace platform
