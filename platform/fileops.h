#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <system_error>

// File operations on names given as the file system's bytes. Each returns an
// empty error_code on success; on failure nothing the user had is lost:
// the target name keeps what it held and the source stays where it was.
namespace platform {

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
    // copied counts as done. Called after every chunk, so an implementation
    // that shows it throttles on its own.
    virtual void progressed(qint64 done, qint64 total) { Q_UNUSED(done) Q_UNUSED(total) }
    // The bytes are written and are now being flushed to the disk, which may
    // take a while on a slow device; cancelling is still possible until it ends.
    virtual void flushing() {}

private:
    std::atomic<bool> m_cancelled{false};
};

enum class Replace {
    Allowed, // an existing target is replaced atomically
    Never,   // an existing target makes the operation fail with file_exists
};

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
std::error_code copyFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed);

// Moves `source` to `target`: a rename within one file system, otherwise a
// copy that is flushed to disk before the source is removed. That copy keeps
// what a rename would, where the target's file system and the process allow
// it: owner and group, all permission bits (set-id bits only with the owner),
// times, extended attributes and ACLs. A source name that no longer names the
// file copied, because another program replaced it meanwhile, is left alone
// and the move fails with device_or_resource_busy; the copy stays.
std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed);

// Removes that one directory entry: a symbolic link itself, never a directory.
std::error_code removeFile(const QByteArray &path);

} // namespace platform
