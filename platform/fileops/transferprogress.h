#pragma once

#include <QtGlobal>

#include <atomic>
#include <system_error>
#include <type_traits>

// What a copy or move tells the code that runs it, and how it fails when
// files change under it. Kept apart from the operations so that the parts
// they are built of can report without including them.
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

} // namespace platform

template<>
struct std::is_error_code_enum<platform::TransferError> : std::true_type
{
};
