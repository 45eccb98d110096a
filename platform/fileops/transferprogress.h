#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <system_error>
#include <type_traits>

// What a copy or move tells the code that runs it, and how it fails when
// files change under it. Kept apart from the operations so that the parts
// they are built of can report without including them.
namespace platform {

// How a result took its name: a new file, or the source renamed, its own
// name then gone.
enum class Publication { Copy, Rename };

// Follows a copy or move from the thread that runs it, and lets any thread stop
// it. The bytes move in bounded chunks; between two chunks the operation calls
// progressed() and checks cancelled(). A cancelled operation fails with
// std::errc::operation_canceled and leaves everything as it found it. A clone
// or a rename is atomic and runs to its end.
//
// A cancel and the publishing of the result exclude each other: the operation
// calls startPublishing() after its last flush, just before its result takes
// a name, and from then on cancel() fails; a cancel() that succeeded makes
// startPublishing() fail, and nothing is published. The stage they share may
// live in memory shared with another process, so that one process may cancel
// what another runs and know at once whether it took.
class TransferProgress
{
public:
    enum Stage : int { Running, Cancelled, Publishing };

    // `sharedStage`, when given, is where the stage is kept; it must outlive
    // this object.
    explicit TransferProgress(std::atomic<int> *sharedStage = nullptr)
        : m_stage(sharedStage ? sharedStage : &m_ownStage)
    {
    }
    TransferProgress(const TransferProgress &) = delete;
    TransferProgress &operator=(const TransferProgress &) = delete;
    virtual ~TransferProgress() = default;

    // Asks the operation to stop at its next check; safe from any thread.
    // True when it will stop without publishing anything, false when it had
    // already started to publish and runs to its end.
    bool cancel() { return settle(Cancelled) == Cancelled; }
    bool cancelled() const { return m_stage->load() == Cancelled; }
    // The point after which a cancel no longer stops the operation; false,
    // when it was cancelled before, and the operation then stops.
    virtual bool startPublishing() { return settle(Publishing) == Publishing; }

    // `done` of `total` bytes have been copied; a hole that need not be
    // copied counts as done. Onto a device that is flushed before a copy is
    // done, a byte counts once it is on the device. Called after a chunk, so
    // an implementation that shows it throttles on its own.
    virtual void progressed(qint64 done, qint64 total) { Q_UNUSED(done) Q_UNUSED(total) }
    // The bytes are written and are now being flushed to the disk, which may
    // take a while on a slow device; cancelling is still possible until it ends.
    virtual void flushing() {}
    // The target name now holds the new file: a copy, or, for a move within
    // one file system, the source itself, renamed. A move that fails after
    // its copy was published has that copy in place and its source where it
    // was: it could not remove the source, or flushFailed() came first.
    virtual void published(Publication how) { Q_UNUSED(how) }
    // The disk reported an error as what was published was flushed (its
    // directory, after it took its name): the file has its name, but the disk
    // did not confirm that it holds it. The operation fails with that error,
    // and a move whose copy was published keeps its source.
    virtual void flushFailed() {}
    // A file is about to be made under the hidden temporary name `base` in
    // the target's directory, on the file system `device`. The name is taken
    // only after this call, and lasts until temporaryGone().
    virtual void temporaryNamed(const QByteArray &base, quint64 device)
    {
        Q_UNUSED(base) Q_UNUSED(device)
    }
    // The temporary name given last is free again: its file took its final
    // name, was removed, or was never made.
    virtual void temporaryGone() {}

private:
    // Moves from Running to `stage`; returns the stage that holds afterwards.
    int settle(int stage)
    {
        int expected = Running;
        if (m_stage->compare_exchange_strong(expected, stage))
            return stage;
        return expected;
    }

    std::atomic<int> m_ownStage{Running};
    std::atomic<int> *m_stage;
};

enum class Replace {
    Allowed, // an existing target is replaced atomically
    Never,   // an existing target makes the operation fail with file_exists
};

// How a copy or move fails when files change under it, in a category of its own.
enum class TransferError {
    SourceChanged = 1, // the source was written to, grown or cut while it was copied
    TargetChanged,     // the target is no longer the file that was seen there
    Stopped,           // the transfer's process ended without saying how it ended
};

const std::error_category &transferCategory();
std::error_code make_error_code(TransferError e);

} // namespace platform

template<>
struct std::is_error_code_enum<platform::TransferError> : std::true_type
{
};
