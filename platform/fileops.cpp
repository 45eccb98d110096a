#include "platform/fileops.h"

#include "platform/fd.h"

#include <QRandomGenerator>

#include <acl/libacl.h>
#include <attr/libattr.h>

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

// What a copy brings along besides the bytes.
enum class Keep {
    ModeAndTimes, // a copy: permission bits without set-id bits, and times
    Everything,   // a move: owner, all mode bits, times, extended attributes, ACLs
};

// Errors by which a file system says it cannot hold a piece of metadata:
// FAT refuses modes (EPERM in the kernel, ENOSYS through FUSE), SMB shares and
// many FUSE file systems refuse modes or times, an owner outside a user
// namespace's mapping is EINVAL.
bool refusedByFileSystem(int e)
{
    return e == EPERM || e == ENOSYS || e == EOPNOTSUPP || e == EINVAL;
}

// The result of a metadata call that is kept where the file system allows it.
std::error_code bestEffort(int result)
{
    if (result == 0 || refusedByFileSystem(errno))
        return {};
    return lastError();
}

// Bounds the work between two checks for a cancel: at a slow stick's 30 MB/s
// a chunk takes well under 100 ms, and on a fast disk a chunk is still large
// enough that the calls cost nothing.
constexpr size_t chunkSize = size_t(2) << 20;

// The running count of bytes copied, with the caller's progress and cancel.
class Meter
{
public:
    Meter(TransferProgress *progress, qint64 total) : m_progress(progress), m_total(total) {}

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

// Moves bytes from the position of `in` to the position of `out`, chunk by
// chunk: in the kernel within a file system, else through the page cache with
// sendfile, else through a buffer of ours. A method the kernel refuses for
// these two files before it moved anything gives way to the next one.
class ByteStream
{
public:
    ByteStream(int in, int out, Meter &meter) : m_in(in), m_out(out), m_meter(meter) {}

    // Copies `length` bytes, or up to the end of `in` when `length` is negative.
    std::error_code copy(qint64 length)
    {
        for (qint64 left = length; left != 0;) {
            const size_t want = left < 0 ? chunkSize : size_t(std::min<qint64>(left, chunkSize));
            const ssize_t n = transfer(want);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (!m_methodWorked && m_method != Method::ReadWrite && cannotUse(errno)) {
                    fallBack();
                    continue;
                }
                return lastError();
            }
            if (n == 0) {
                // Some pseudo file systems report size 0 and give the kernel
                // nothing to copy; a plain read still sees their contents.
                if (!m_methodWorked && m_method != Method::ReadWrite) {
                    m_method = Method::ReadWrite;
                    continue;
                }
                return {};
            }
            m_methodWorked = true;
            if (left > 0)
                left -= n;
            if (!m_meter.add(n))
                return cancelledError();
        }
        return {};
    }

private:
    enum class Method { CopyFileRange, Sendfile, ReadWrite };

    bool cannotUse(int e) const
    {
        if (m_method == Method::CopyFileRange)
            return e == EXDEV || refusedByFileSystem(e);
        return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP;
    }
    void fallBack()
    {
        m_method = m_method == Method::CopyFileRange ? Method::Sendfile : Method::ReadWrite;
    }

    ssize_t transfer(size_t want)
    {
        switch (m_method) {
        case Method::CopyFileRange:
            return ::copy_file_range(m_in, nullptr, m_out, nullptr, want, 0);
        case Method::Sendfile:
            return ::sendfile(m_out, m_in, nullptr, want);
        case Method::ReadWrite:
            break;
        }
        return readWrite(want);
    }

    ssize_t readWrite(size_t want)
    {
        if (!m_buffer)
            m_buffer = std::make_unique<char[]>(chunkSize);
        const ssize_t got = ::read(m_in, m_buffer.get(), want);
        if (got <= 0)
            return got;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(m_out, m_buffer.get() + done, size_t(got - done));
            if (put < 0 && errno != EINTR)
                return -1;
            done += std::max<ssize_t>(put, 0);
        }
        return got;
    }

    int m_in;
    int m_out;
    Meter &m_meter;
    Method m_method = Method::CopyFileRange;
    bool m_methodWorked = false;
    std::unique_ptr<char[]> m_buffer;
};

// True when `in` has a hole before its end. Only a file with fewer blocks than
// its size can have one, so a dense file costs no extra call.
bool hasHole(int in, const struct stat &from)
{
    if (from.st_size == 0 || from.st_blocks * 512 >= from.st_size)
        return false;
    const off_t hole = ::lseek(in, 0, SEEK_HOLE);
    ::lseek(in, 0, SEEK_SET);
    return hole >= 0 && hole < from.st_size;
}

// Copies only the data ranges of `in` into `out`, which already has the full
// size, so the holes between them stay holes. A hole counts as copied, so the
// progress still reaches the file's size.
std::error_code copyDataRanges(int in, int out, off_t size, Meter &meter)
{
    ByteStream stream(in, out, meter);
    for (off_t position = 0; position < size;) {
        off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            return lastError();
        data = data < 0 ? size : std::min(data, size);
        if (data > position && !meter.add(data - position))
            return cancelledError();
        if (data == size)
            break;
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return lastError();
        const off_t end = std::min(hole, size);
        if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
            return lastError();
        if (auto ec = stream.copy(end - data))
            return ec;
        position = end;
    }
    return {};
}

// Copies every byte of `in` to the empty file `out`: a clone where the file
// system shares extents; else, for a file with holes, its data ranges; else
// the whole file as a stream.
std::error_code copyContents(int in, int out, const struct stat &from, Meter &meter)
{
    if (::ioctl(out, FICLONE, in) == 0)
        return {};
    if (meter.cancelled())
        return cancelledError();
    // Twice the read-ahead, as cp asks for, when the source comes from a disk.
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A target that cannot be given a size without writing it (FAT through
    // FUSE) cannot hold holes either: there the holes are written as zeros.
    if (hasHole(in, from) && ::ftruncate(out, from.st_size) == 0)
        return copyDataRanges(in, out, from.st_size, meter);
    return ByteStream(in, out, meter).copy(-1);
}

// Gives `out` what `keep` asks of the source's metadata, each piece where the
// target's file system can hold it.
std::error_code copyMetadata(const QByteArray &source, int in, const QByteArray &target, int out,
                             const struct stat &from, Keep keep)
{
    mode_t mode = from.st_mode & 0777;
    if (keep == Keep::Everything) {
        // The owner first: changing it clears set-id bits, which come last.
        const bool ownerKept = ::fchown(out, from.st_uid, from.st_gid) == 0;
        if (!ownerKept) {
            if (!refusedByFileSystem(errno))
                return lastError();
            // The group alone, where one may; else the mover's stays.
            [[maybe_unused]] const int groupKept = ::fchown(out, uid_t(-1), from.st_gid);
        }
        // Both libraries skip what the file system or the process may not
        // set; ACLs are left to libacl, which also sets the mode they imply.
        ::attr_copy_fd(source.constData(), in, target.constData(), out, nullptr, nullptr);
        ::perm_copy_fd(source.constData(), in, target.constData(), out, nullptr);
        // Set-id bits only for a file that still has the source's owner.
        mode = from.st_mode & (ownerKept ? 07777 : 0777);
    }
    if (auto ec = bestEffort(::fchmod(out, mode)))
        return ec;
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    return bestEffort(::futimens(out, times));
}

// Renames within one directory tree without ever replacing a file that
// stands at `to`; fails with EEXIST if one does.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // Some FUSE file systems refuse the flag. A hard link never takes a name
    // that is taken either.
    if (::linkat(fromDir, from, toDir, to, 0) == 0) {
        if (::unlinkat(fromDir, from, 0) == 0)
            return 0;
        const int saved = errno;
        ::unlinkat(toDir, to, 0);
        errno = saved;
        return -1;
    }
    if (!refusedByFileSystem(errno))
        return -1;
    // Neither (FAT through FUSE): check, then rename. A file created in the
    // short window between the two would be replaced; there is no better
    // primitive on such a file system.
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::renameat(fromDir, from, toDir, to);
}

// The new file being built in the target directory. Unless published, it
// disappears: unnamed (O_TMPFILE) it never had a name, named it is unlinked.
class PendingFile
{
public:
    PendingFile(int directory, TransferProgress *progress)
        : m_directory(directory), m_progress(progress)
    {
    }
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
            if (m_fd) {
                m_unnamed = true;
                return {};
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return lastError();
        }
        return createNamed();
    }

    int fd() const { return m_fd.get(); }
    bool named() const { return !m_unnamed; }

    // Puts the bytes on the disk, once. A file that replaces another must be
    // there first, or a crash could leave the name on an empty file where the
    // old one stood whole.
    std::error_code flush()
    {
        if (m_flushed)
            return {};
        if (m_progress)
            m_progress->flushing();
        // A named file is closed once it is about to be published; the name
        // still reaches it.
        Fd reopened;
        if (!m_fd) {
            reopened.reset(::openat(m_directory, m_name.constData(),
                                    O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
            if (!reopened)
                return lastError();
        }
        if (::fsync(m_fd ? m_fd.get() : reopened.get()) != 0)
            return lastError();
        m_flushed = true;
        return {};
    }

    // Gives the file the name `base`. A file standing there is replaced, once
    // the new bytes are flushed, when `replace` allows it.
    std::error_code publish(const QByteArray &base, Replace replace)
    {
        if (!m_unnamed) {
            // Network file systems report some write errors only here.
            if (::close(m_fd.release()) != 0)
                return lastError();
        }
        if (takeFreeName(base) == 0) {
            m_name.clear();
            return {};
        }
        if (errno != EEXIST)
            return lastError();
        if (replace == Replace::Never)
            return error(std::errc::file_exists);
        if (auto ec = flush())
            return ec;
        if (m_unnamed) {
            if (auto ec = linkUnderTemporaryName())
                return ec;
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

    QByteArray selfLink() const { return "/proc/self/fd/" + QByteArray::number(m_fd.get()); }

    int takeFreeName(const QByteArray &base)
    {
        if (m_unnamed)
            return ::linkat(AT_FDCWD, selfLink().constData(), m_directory, base.constData(),
                            AT_SYMLINK_FOLLOW);
        return renameNoReplace(m_directory, m_name.constData(), m_directory, base.constData());
    }

    std::error_code linkUnderTemporaryName()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray name = temporaryName();
            if (::linkat(AT_FDCWD, selfLink().constData(), m_directory, name.constData(),
                         AT_SYMLINK_FOLLOW) == 0) {
                m_name = name;
                return {};
            }
            if (errno != EEXIST)
                return lastError();
        }
        return error(std::errc::file_exists);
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
    TransferProgress *m_progress;
    Fd m_fd;
    QByteArray m_name;
    bool m_unnamed = false;
    bool m_flushed = false;
};

// Some FUSE file systems (fusefat) stamp a renamed file with the time of the
// rename; there the times the file had go on again.
void keepTimesAfterRename(int directory, const char *name, const struct stat &before)
{
    struct stat after;
    if (::fstatat(directory, name, &after, AT_SYMLINK_NOFOLLOW) != 0
        || (after.st_mtim.tv_sec == before.st_mtim.tv_sec
            && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec))
        return;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(directory, name, times, AT_SYMLINK_NOFOLLOW);
}

struct CopyOptions
{
    Durability durability;
    Keep keep;
    Replace replace;
};

// Copies `source` to `target`; `copied`, when given, receives what the
// source name led to when it was opened.
std::error_code copy(const QByteArray &source, const QByteArray &target, CopyOptions options,
                     TransferProgress *progress, struct stat *copied = nullptr)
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
    if (copied)
        *copied = from;

    const SplitName to = splitName(target);
    if (to.base.isEmpty() || to.base == "." || to.base == "..")
        return error(std::errc::is_a_directory);
    Fd directory(::open(to.directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        return lastError();

    struct stat existing;
    // Never replacing: any entry at the name, a dangling link too, stops the copy.
    if (options.replace == Replace::Never
        && ::fstatat(directory.get(), to.base.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return error(std::errc::file_exists);
    const bool replacing = ::fstatat(directory.get(), to.base.constData(), &existing, 0) == 0;
    if (replacing) {
        // Copying a file onto itself would truncate it before reading it.
        if (sameFile(from, existing))
            return error(std::errc::file_exists);
        if (S_ISDIR(existing.st_mode))
            return error(std::errc::is_a_directory);
    }
    PendingFile pending(directory.get(), progress);
    if (auto ec = pending.create())
        return ec;
    Meter meter(progress, from.st_size);
    if (auto ec = copyContents(in.get(), pending.fd(), from, meter))
        return ec;
    if (auto ec = copyMetadata(source, in.get(), target, pending.fd(), from, options.keep))
        return ec;
    if (replacing || options.durability == Durability::Flushed) {
        if (auto ec = pending.flush())
            return ec;
    }
    if (meter.cancelled())
        return cancelledError();
    if (auto ec = pending.publish(to.base, options.replace))
        return ec;
    if (pending.named())
        keepTimesAfterRename(directory.get(), to.base.constData(), from);
    if (options.durability == Durability::Flushed && ::fsync(directory.get()) != 0)
        return lastError();
    return {};
}

// True when `source` still names what the move copied: the file itself, or
// the same symbolic link to it.
bool stillNames(const QByteArray &source, const struct stat &link, const struct stat &copied)
{
    struct stat now;
    if (::lstat(source.constData(), &now) != 0)
        return false;
    if (!S_ISLNK(now.st_mode))
        return sameFile(now, copied);
    return sameFile(now, link) && ::stat(source.constData(), &now) == 0 && sameFile(now, copied);
}

} // namespace

std::error_code copyFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress, Replace replace)
{
    return copy(source, target, {Durability::Cached, Keep::ModeAndTimes, replace}, progress);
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
        const int renamed =
            replace == Replace::Never
                ? renameNoReplace(AT_FDCWD, source.constData(), AT_FDCWD, target.constData())
                : ::rename(source.constData(), target.constData());
        if (renamed == 0) {
            keepTimesAfterRename(AT_FDCWD, target.constData(), link);
            return {};
        }
        if (errno != EXDEV)
            return lastError();
    }
    struct stat copied;
    if (auto ec = copy(source, target, {Durability::Flushed, Keep::Everything, replace}, progress,
                       &copied))
        return ec;
    // Another program may have put a different file under the source name
    // while the bytes moved: that one is not ours to remove.
    if (!stillNames(source, link, copied))
        return error(std::errc::device_or_resource_busy);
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
