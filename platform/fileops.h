#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <system_error>
#include <type_traits>

// File operations on names given as the file system's bytes. Each returns an
// empty error_code on success; on failure nothing the user had is lost:
// the target name keeps what it held and the source stays where it was.
namespace platform {

struct FileInfo;

// Follows a copy or move from the thread that runs it, and lets any thread stop
// it. The bytes move in bounded chunks; between two chunks the operation calls
// progressed() and checks cancelled(). A cancelled operation fails with
// std::errc::operation_canceled and leaves everything as it found it. A clone
// or a rename is atomic and runs to its end.
class TransferProgress
{
public:
    virtual ~TransferProgress() = default;

    // Asks the operation to stop at its next check; safe from any thread.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // `done` of `total` bytes have been copied; a hole that need not be
    // copied counts as done. Onto a device that is flushed before a copy is
    // done, a byte counts once it is on the device. Called after a chunk, so
    // an implementation that shows it throttles on its own.
    virtual void progressed(qint64 done, qint64 total) { Q_UNUSED(done) Q_UNUSED(total) }
    // The bytes are written and are now being flushed to the disk, which may
    // take a while on a slow device; cancelling is still possible until it ends.
    virtual void flushing() {}
    // The target name now holds the new file. A move that fails after this
    // call has its copy in place and its source where it was: it could not
    // remove the source.
    virtual void published() {}

private:
    std::atomic<bool> m_cancelled{false};
};

enum class Replace {
    Allowed, // an existing target is replaced atomically
    Never,   // an existing target makes the operation fail with file_exists
};

// How a copy or move fails when files change under it, in a category of its own.
enum class TransferError {
    SourceChanged = 1, // the source was written to, grown or cut while it was copied
    TargetChanged,     // the target is no longer the file that was seen there
};

const std::error_category &transferCategory();
std::error_code make_error_code(TransferError e);

// Copies the regular file `source` (a symbolic link is followed) to `target`.
// The copy is built unnamed or under a temporary name in the target's
// directory and takes the target name only once it is complete, so an
// existing target is replaced atomically and a failed copy leaves nothing
// behind. Holes in the source stay holes where the target can hold them, and
// within a file system that shares extents the copy is a clone. Permission
// bits (without set-id bits) and times come along where the target's file
// system can hold them; one that refuses them still gets the bytes. Refuses
// anything but a regular file, a target that is a directory, and a target
// that is the source itself.
//
// The source stays open throughout. Just before the copy takes its name, the
// source's size, modification and change times are compared with what they
// were when it was opened; if any differs, the copy is dropped and the
// operation fails with TransferError::SourceChanged. With `seen` (what the
// user was shown at the target name), a file that stands at the target just
// before it is replaced must still be that file, unchanged (device, inode,
// size and modification time); else nothing is replaced and the operation
// fails with TransferError::TargetChanged. A target name that has come free
// meanwhile is simply taken.
//
// A copy that replaces a file is flushed to disk before it takes the name.
// Onto a file system that durabilityOf() says must have it first (a device a
// person unplugs, a network or FUSE file system), or that it cannot classify,
// a copy is on the device when it is done: its bytes follow the device
// closely as they are written, and the file is flushed before it takes its
// name, its directory after. On any other disk it is done once written.
std::error_code copyFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed,
                         const FileInfo *seen = nullptr);

// Moves `source` to `target`: a rename within one file system, otherwise a
// copy that is flushed to disk before the source is removed. That copy keeps
// what a rename would, where the target's file system and the process allow
// it: owner and group, all permission bits (set-id bits only with the owner),
// times, extended attributes and ACLs. `seen` guards the target as for
// copyFile, for the rename too. A source that changed while it was copied,
// up to the moment it would be removed, stays, and the move fails with
// TransferError::SourceChanged. A source name that no longer names the file
// copied, because another program replaced it meanwhile, is left alone and
// the move fails with device_or_resource_busy. In both cases a copy that was
// published (progress->published()) stays.
std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed,
                         const FileInfo *seen = nullptr);

// Removes that one directory entry: a symbolic link itself, never a directory.
std::error_code removeFile(const QByteArray &path);

} // namespace platform

template<>
struct std::is_error_code_enum<platform::TransferError> : std::true_type
{
};
