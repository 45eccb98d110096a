#include "platform/fileops.h"

#include "platform/blockingcall.h"
#include "platform/bytecopy.h"
#include "platform/fd.h"
#include "platform/metadata.h"
#include "platform/paths.h"
#include "platform/pendingfile.h"
#include "platform/systemerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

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

enum class Durability { Cached, Flushed };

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

    const PathParts to = splitPath(target);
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
    CopyMeter meter(progress, from.st_size);
    if (auto ec = copyBytes(in.get(), pending.fd(), from, meter))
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
    assertBlockingAllowed("copyFile");
    return copy(source, target, {Durability::Cached, Keep::ModeAndTimes, replace}, progress);
}

std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress, Replace replace)
{
    assertBlockingAllowed("moveFile");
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
    assertBlockingAllowed("removeFile");
    if (!usable(path))
        return error(std::errc::invalid_argument);
    if (::unlink(path.constData()) != 0)
        return lastError();
    return {};
}

} // namespace platform
