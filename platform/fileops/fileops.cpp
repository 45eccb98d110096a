#include "platform/fileops/fileops.h"

#include "platform/blockingcall.h"
#include "platform/fileops/bytecopy.h"
#include "platform/fileops/changewatch.h"
#include "platform/fileops/durability.h"
#include "platform/fd.h"
#include "platform/devices/fileinfo.h"
#include "platform/fileops/metadata.h"
#include "platform/paths.h"
#include "platform/fileops/pendingfile.h"
#include "platform/fileops/sourcefile.h"
#include "platform/systemerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

qint64 nanoseconds(const struct timespec &t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The open directory of a target, and the target's name in it.
struct Target
{
    std::error_code open(const QByteArray &path)
    {
        PathParts parts = splitPath(path);
        if (parts.base.isEmpty() || parts.base == "." || parts.base == "..")
            return error(std::errc::is_a_directory);
        directory.reset(::open(parts.directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!directory)
            return lastError();
        directoryPath = std::move(parts.directory);
        base = std::move(parts.base);
        return {};
    }

    Fd directory;
    QByteArray directoryPath;
    QByteArray base;
};

// Accepts a file standing at the target only when it is the one the user
// saw there, unchanged; without `seen`, any file.
NameCheck seenAtTarget(const FileInfo *seen)
{
    return [seen](const struct stat *standing) -> std::error_code {
        if (!standing || !seen)
            return {};
        if (quint64(standing->st_dev) != seen->device || quint64(standing->st_ino) != seen->inode
            || qint64(standing->st_size) != seen->size
            || nanoseconds(standing->st_mtim) != seen->modifiedNsecs
            || nanoseconds(standing->st_ctim) != seen->changedNsecs)
            return TransferError::TargetChanged;
        return {};
    };
}

// Runs `check`, then, as the very last step before a name is taken, passes
// the point after which a cancel no longer stops the operation; a cancel that
// came first stops it here, with nothing published.
NameCheck lastBeforePublishing(NameCheck check, TransferProgress *progress)
{
    return [check = std::move(check), progress](const struct stat *standing) -> std::error_code {
        if (auto ec = check(standing))
            return ec;
        if (progress && !progress->startPublishing())
            return cancelledError();
        return {};
    };
}

void notifyPublished(TransferProgress *progress, Publication how)
{
    if (progress)
        progress->published(how);
}

// Puts a directory's entries on the disk.
std::error_code flushDirectory(int directory)
{
    if (::fsync(directory) != 0)
        return lastError();
    return {};
}

// The outcome of the flush that follows publishing: on an error, the file
// has its name, and the progress hears that the disk did not confirm it.
std::error_code flushedOnceNamed(std::error_code error, TransferProgress *progress)
{
    if (error && progress)
        progress->flushFailed();
    return error;
}

// Whether the file system that holds `directory` must have a copy on its
// device before the copy is done. One that cannot be told counts as such:
// a flush that was not needed costs a moment, one that was missing a file.
bool flushBeforeDone(const QByteArray &directory)
{
    return durabilityOf(directory).value_or(Durability::FlushBeforeDone)
           == Durability::FlushBeforeDone;
}

struct CopyOptions
{
    bool flushed; // on any disk: a move, which then removes its source
    Keep keep;
    Replace replace;
    const FileInfo *seen;
};

// Copies the open `source`, named `sourceName`, to `target`.
std::error_code copy(SourceFile &source, const QByteArray &sourceName,
                     const QByteArray &target, CopyOptions options, TransferProgress *progress)
{
    Target to;
    if (auto ec = to.open(target))
        return ec;
    const int directory = to.directory.get();
    const struct stat &from = source.opened();

    struct stat existing;
    // Never replacing: any entry at the name, a dangling link too, stops the copy.
    if (options.replace == Replace::Never
        && ::fstatat(directory, to.base.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0)
        return error(std::errc::file_exists);
    const bool replacing = ::fstatat(directory, to.base.constData(), &existing, 0) == 0;
    if (replacing) {
        // Copying a file onto itself would truncate it before reading it.
        if (sameFile(from, existing))
            return error(std::errc::file_exists);
        if (S_ISDIR(existing.st_mode))
            return error(std::errc::is_a_directory);
    }
    // The file the user agreed to replace is watched from here to the
    // rename: a rewrite in place may keep its size and times (FAT through
    // FUSE keeps them all), and must not be lost under the new file.
    ChangeWatch targetWatch;
    if (replacing && options.seen)
        targetWatch.watch(target);
    // A copy onto a stick is on the stick when it is done, and a move is on
    // the disk before it removes its source: their bytes follow the device
    // as they are written, and the file and then its directory are flushed.
    // A fixed disk writes a copy back in its own time.
    const bool flushed = options.flushed || flushBeforeDone(to.directoryPath);
    PendingFile pending(directory, progress);
    if (auto ec = pending.create())
        return ec;
    // Between chunks, only what the watch saw: no call that waits on a device.
    CopyMeter meter(progress, from.st_size);
    meter.checkEachChunk([&] { return source.notWrittenTo(); });
    if (flushed)
        meter.followDevice(pending.fd());
    if (auto ec = copyBytes(source.fd(), pending.fd(), from, meter))
        return ec;
    if (auto ec = copyMetadata(sourceName, source.fd(), target, pending.fd(), from, options.keep))
        return ec;
    if (replacing || flushed) {
        if (auto ec = pending.flush())
            return ec;
    }
    if (meter.cancelled())
        return cancelledError();
    // Checked last before the name is taken, after any flush: a copy of a
    // file that changed meanwhile holds no one version of it.
    const NameCheck acceptTarget = seenAtTarget(options.seen);
    const NameCheck check = lastBeforePublishing(
        [&](const struct stat *standing) -> std::error_code {
            if (auto ec = source.unchanged())
                return ec;
            // A name that came free is taken, whatever happened to its file.
            if (standing && targetWatch.changed())
                return TransferError::TargetChanged;
            return acceptTarget(standing);
        },
        progress);
    if (auto ec = pending.publish(to.base, options.replace, check))
        return ec;
    notifyPublished(progress, Publication::Copy);
    if (pending.named())
        keepTimesAfterRename(directory, to.base.constData(), from);
    if (flushed)
        return flushedOnceNamed(flushDirectory(directory), progress);
    return {};
}

// Puts a rename on the disk: the new entry, then the removed one. Fails
// when the disk reported an error for either.
std::error_code flushRename(const QByteArray &source, const Target &to)
{
    if (auto ec = flushDirectory(to.directory.get()))
        return ec;
    const QByteArray from = splitPath(source).directory;
    Fd directory(::open(from.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory)
        return lastError();
    struct stat a, b;
    if (::fstat(directory.get(), &a) == 0 && ::fstat(to.directory.get(), &b) == 0 && sameFile(a, b))
        return {};
    return flushDirectory(directory.get());
}

// Renames `source` within its file system to the target: never replacing,
// replacing only the file the user saw there, or replacing any.
std::error_code renameWithin(const QByteArray &source, const Target &to, Replace replace,
                             const FileInfo *seen, TransferProgress *progress)
{
    const int directory = to.directory.get();
    if (replace == Replace::Allowed && seen)
        return renameChecked(AT_FDCWD, source.constData(), directory, to.base.constData(),
                             lastBeforePublishing(seenAtTarget(seen), progress));
    if (progress && !progress->startPublishing())
        return cancelledError();
    const int renamed =
        replace == Replace::Never
            ? renameNoReplace(AT_FDCWD, source.constData(), directory, to.base.constData())
            : ::renameat(AT_FDCWD, source.constData(), directory, to.base.constData());
    if (renamed != 0)
        return lastError();
    return {};
}

// Whether the target's directory is on the file system that holds `file`.
bool onFileSystemOf(const Target &to, const struct stat &file)
{
    struct stat directory;
    return ::fstat(to.directory.get(), &directory) != 0 || directory.st_dev == file.st_dev;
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
                         TransferProgress *progress, Replace replace, const FileInfo *seen)
{
    assertBlockingAllowed("copyFile");
    if (!usable(source) || !usable(target))
        return error(std::errc::invalid_argument);
    SourceFile in;
    if (auto ec = in.open(source))
        return ec;
    return copy(in, source, target, {false, Keep::ModeAndTimes, replace, seen},
                progress);
}

std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress, Replace replace, const FileInfo *seen)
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
    // brings the file it points to, and then removes the link. A rename needs
    // no watch: it moves the file itself, and a write that comes meanwhile
    // lands in it under either name.
    if (S_ISREG(link.st_mode)) {
        Target to;
        if (auto ec = to.open(target))
            return ec;
        // A rename across file systems is not even tried: trying would pass
        // the point after which a cancel no longer stops the copy that follows.
        if (onFileSystemOf(to, link)) {
            const std::error_code renamed = renameWithin(source, to, replace, seen, progress);
            if (!renamed) {
                notifyPublished(progress, Publication::Rename);
                keepTimesAfterRename(to.directory.get(), to.base.constData(), link);
                // A rename is a change of two directories that a stick, with
                // no journal (FAT), may lose when pulled before they are written.
                if (flushBeforeDone(to.directoryPath))
                    return flushedOnceNamed(flushRename(source, to), progress);
                return {};
            }
            if (renamed != std::errc::cross_device_link)
                return renamed;
        }
    }
    SourceFile in;
    if (auto ec = in.open(source))
        return ec;
    if (auto ec = copy(in, source, target, {true, Keep::Everything, replace, seen},
                       progress))
        return ec;
    // The copy has its name. The source goes only if it is still the file
    // copied, as it was copied: another program may have written to it, or
    // put a different file under its name, while the bytes moved.
    if (auto ec = in.unchanged())
        return ec;
    if (!stillNames(source, link, in.opened()))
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
