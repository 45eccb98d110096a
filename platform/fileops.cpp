#include "platform/fileops.h"

#include "platform/fd.h"

#include <QRandomGenerator>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <utility>

namespace platform {

namespace {

std::error_code lastError()
{
    return {errno, std::generic_category()};
}

std::error_code error(std::errc e)
{
    return std::make_error_code(e);
}

// A name with an embedded NUL would silently name a shorter path.
bool usable(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('\0');
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

struct SplitName
{
    QByteArray directory;
    QByteArray base;
};

SplitName splitName(const QByteArray &name)
{
    const qsizetype slash = name.lastIndexOf('/');
    if (slash < 0)
        return {".", name};
    return {slash == 0 ? QByteArray("/") : name.left(slash), name.mid(slash + 1)};
}

enum class Durability { Cached, Flushed };

// Bounds the work between two checks for a cancel: at a slow stick's 30 MB/s
// a chunk takes well under 100 ms, and on a fast disk a chunk is still large
// enough that the calls cost nothing.
constexpr size_t chunkSize = size_t(2) << 20;

// The running count of bytes copied, with the caller's progress and cancel.
class Meter
{
public:
    Meter(TransferProgress *progress, qint64 total) : m_progress(progress), m_total(total) {}

    qint64 done() const { return m_done; }
    // Counts `n` more bytes; false when the operation is to stop.
    bool add(qint64 n)
    {
        m_done += n;
        if (!m_progress)
            return true;
        m_progress->progressed(m_done, std::max(m_total, m_done));
        return !m_progress->cancelled();
    }
    bool cancelled() const { return m_progress && m_progress->cancelled(); }

private:
    TransferProgress *m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

std::error_code cancelledError()
{
    return error(std::errc::operation_canceled);
}

std::error_code copyByReadWrite(int in, int out, Meter &meter)
{
    const auto buffer = std::make_unique<char[]>(chunkSize);
    for (;;) {
        const ssize_t got = ::read(in, buffer.get(), chunkSize);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        if (got == 0)
            return {};
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.get() + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return lastError();
            }
            done += put;
        }
        if (!meter.add(got))
            return cancelledError();
    }
}

// Between file systems the kernel still moves the pages itself, without a
// round trip through a buffer of ours.
std::error_code copyBySendfile(int in, int out, Meter &meter)
{
    const qint64 start = meter.done();
    for (;;) {
        const ssize_t n = ::sendfile(out, in, nullptr, chunkSize);
        if (n > 0) {
            if (!meter.add(n))
                return cancelledError();
            continue;
        }
        const bool nothingYet = meter.done() == start;
        if (n == 0)
            return nothingYet ? copyByReadWrite(in, out, meter) : std::error_code();
        if (errno == EINTR)
            continue;
        if (nothingYet && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP))
            return copyByReadWrite(in, out, meter);
        return lastError();
    }
}

// Copies every byte of `in` to the empty file `out`: a clone where the file
// system shares extents, else an in-kernel copy, else a plain read/write loop.
std::error_code copyContents(int in, int out, Meter &meter)
{
    if (::ioctl(out, FICLONE, in) == 0)
        return {};
    if (meter.cancelled())
        return cancelledError();

    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, chunkSize, 0);
        if (n > 0) {
            if (!meter.add(n))
                return cancelledError();
            continue;
        }
        if (n == 0)
            break;
        if (errno == EINTR)
            continue;
        // Nothing moved yet: the kernel cannot copy between these two files.
        if (meter.done() == 0
            && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL
                || errno == EPERM))
            return copyBySendfile(in, out, meter);
        return lastError();
    }
    // Some pseudo file systems report size 0 and give nothing to copy_file_range.
    if (meter.done() == 0)
        return copyByReadWrite(in, out, meter);
    return {};
}

// The new file being built in the target directory. Unless published, it
// disappears: unnamed (O_TMPFILE) it never had a name, named it is unlinked.
class PendingFile
{
public:
    explicit PendingFile(int directory) : m_directory(directory) {}
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile()
    {
        m_fd.reset();
        if (!m_name.isEmpty())
            ::unlinkat(m_directory, m_name.constData(), 0);
    }

    std::error_code create()
    {
        static const bool canLinkUnnamed = ::access("/proc/self/fd", F_OK) == 0;
        if (canLinkUnnamed) {
            m_fd.reset(::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
            if (m_fd)
                return {};
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return lastError();
        }
        return createNamed();
    }

    int fd() const { return m_fd.get(); }

    // Gives the file the name `base`, replacing whatever stood there when
    // `replace` allows it.
    std::error_code publish(const QByteArray &base, Replace replace)
    {
        if (replace == Replace::Never) {
            // Link, unlike rename, never takes a name that is already taken.
            const QByteArray self = m_name.isEmpty()
                                        ? "/proc/self/fd/" + QByteArray::number(m_fd.get())
                                        : QByteArray();
            const int linked = m_name.isEmpty()
                                   ? ::linkat(AT_FDCWD, self.constData(), m_directory,
                                              base.constData(), AT_SYMLINK_FOLLOW)
                                   : ::linkat(m_directory, m_name.constData(), m_directory,
                                              base.constData(), 0);
            if (linked != 0)
                return lastError();
            if (!m_name.isEmpty())
                ::unlinkat(m_directory, std::exchange(m_name, QByteArray()).constData(), 0);
            return {};
        }
        if (m_name.isEmpty()) {
            // Unnamed: link it straight to the name when that is free, else link
            // it under a temporary name and rename that over the old file.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd.get());
            if (::linkat(AT_FDCWD, self.constData(), m_directory, base.constData(),
                         AT_SYMLINK_FOLLOW) == 0)
                return {};
            if (errno != EEXIST)
                return lastError();
            for (int attempt = 0; attempt < 100; ++attempt) {
                const QByteArray name = temporaryName();
                if (::linkat(AT_FDCWD, self.constData(), m_directory, name.constData(),
                             AT_SYMLINK_FOLLOW) == 0) {
                    m_name = name;
                    break;
                }
                if (errno != EEXIST)
                    return lastError();
            }
            if (m_name.isEmpty())
                return error(std::errc::file_exists);
        }
        if (::renameat(m_directory, m_name.constData(), m_directory, base.constData()) != 0)
            return lastError();
        m_name.clear();
        return {};
    }

private:
    static QByteArray temporaryName()
    {
        return ".kelvarn-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36)
               + ".part";
    }

    std::error_code createNamed()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName();
            m_fd.reset(::openat(m_directory, name.constData(),
                                O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
            if (m_fd) {
                m_name = name;
                return {};
            }
            if (errno != EEXIST)
                return lastError();
        }
        return error(std::errc::file_exists);
    }

    int m_directory;
    Fd m_fd;
    QByteArray m_name;
};

std::error_code copy(const QByteArray &source, const QByteArray &target, Durability durability,
                     TransferProgress *progress, Replace replace)
{
    if (!usable(source) || !usable(target))
        return error(std::errc::invalid_argument);

    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in)
        return lastError();
    struct stat from;
    if (::fstat(in.get(), &from) != 0)
        return lastError();
    if (S_ISDIR(from.st_mode))
        return error(std::errc::is_a_directory);
    if (!S_ISREG(from.st_mode))
        return error(std::errc::invalid_argument);
    ::fcntl(in.get(), F_SETFL, ::fcntl(in.get(), F_GETFL) & ~O_NONBLOCK);

    const SplitName to = splitName(target);
    if (to.base.isEmpty() || to.base == "." || to.base == "..")
        return error(std::errc::is_a_directory);
    Fd directory(::open(to.directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        return lastError();

    struct stat existing;
    const bool replacing = ::fstatat(directory.get(), to.base.constData(), &existing, 0) == 0;
    if (replacing) {
        if (replace == Replace::Never)
            return error(std::errc::file_exists);
        // Copying a file onto itself would truncate it before reading it.
        if (sameFile(from, existing))
            return error(std::errc::file_exists);
        if (S_ISDIR(existing.st_mode))
            return error(std::errc::is_a_directory);
    }
    if (replace == Replace::Never && ::lstat(target.constData(), &existing) == 0)
        return error(std::errc::file_exists);

    PendingFile pending(directory.get());
    if (auto ec = pending.create())
        return ec;
    Meter meter(progress, from.st_size);
    if (auto ec = copyContents(in.get(), pending.fd(), meter))
        return ec;
    // Set-id bits are dropped: the copy belongs to whoever made it.
    if (::fchmod(pending.fd(), from.st_mode & 0777) != 0)
        return lastError();
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    if (::futimens(pending.fd(), times) != 0)
        return lastError();
    // A file that replaces another must reach the disk first, or a crash could
    // leave the name on an empty file where the old one stood whole.
    if (replacing || durability == Durability::Flushed) {
        if (progress)
            progress->flushing();
        if (::fsync(pending.fd()) != 0)
            return lastError();
    }
    if (meter.cancelled())
        return cancelledError();
    if (auto ec = pending.publish(to.base, replace))
        return ec;
    if (durability == Durability::Flushed && ::fsync(directory.get()) != 0)
        return lastError();
    return {};
}

} // namespace

std::error_code copyFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress, Replace replace)
{
    return copy(source, target, Durability::Cached, progress, replace);
}

std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress, Replace replace)
{
    if (!usable(source) || !usable(target))
        return error(std::errc::invalid_argument);

    struct stat link;
    if (::lstat(source.constData(), &link) != 0)
        return lastError();
    if (S_ISDIR(link.st_mode))
        return error(std::errc::is_a_directory);

    struct stat from, existing;
    if (::stat(source.constData(), &from) == 0 && ::stat(target.constData(), &existing) == 0) {
        if (sameFile(from, existing))
            return error(std::errc::file_exists);
        if (S_ISDIR(existing.st_mode))
            return error(std::errc::is_a_directory);
    }
    if (replace == Replace::Never && ::lstat(target.constData(), &existing) == 0)
        return error(std::errc::file_exists);

    // A regular file is renamed. A symbolic link is not: like a copy, the move
    // brings the file it points to, and then removes the link.
    if (S_ISREG(link.st_mode)) {
        const unsigned flags = replace == Replace::Never ? RENAME_NOREPLACE : 0;
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), flags) == 0)
            return {};
        if (errno != EXDEV)
            return lastError();
    }
    if (auto ec = copy(source, target, Durability::Flushed, progress, replace))
        return ec;
    if (::unlink(source.constData()) != 0)
        return lastError();
    return {};
}

std::error_code removeFile(const QByteArray &path)
{
    if (!usable(path))
        return error(std::errc::invalid_argument);
    if (::unlink(path.constData()) != 0)
        return lastError();
    return {};
}

QByteArray currentDirectory()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.truncate(qsizetype(qstrlen(buffer.constData())));
    return buffer;
}

} // namespace platform
