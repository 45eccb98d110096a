#pragma once

#include "platform/fileops/writebehind.h"

#include <QtGlobal>

#include <functional>
#include <optional>
#include <system_error>

struct stat;

// Moving a file's bytes from one open file to another.
namespace platform {

class TransferProgress;

// The running count of bytes copied, reported to the caller's progress,
// whose cancel it checks.
class CopyMeter
{
public:
    CopyMeter(TransferProgress *progress, qint64 total) : m_progress(progress), m_total(total) {}

    // From now on the bytes written to `out` count only once they are on its
    // device, which they follow closely (WriteBehind).
    void followDevice(int out) { m_writeBehind.emplace(out); }
    // From now on `check` runs after each chunk, and its error stops the copy:
    // a file that changed meanwhile is not copied on to its end.
    void checkEachChunk(std::function<std::error_code()> check) { m_check = std::move(check); }

    // `n` bytes have been written at `offset` of the copy. Fails with
    // operation_canceled when the operation is to stop, with the write
    // error that the device reported, or with the error of the check.
    std::error_code wrote(qint64 offset, qint64 n);
    // `n` bytes of a hole, which need no writing, count at once.
    std::error_code skipped(qint64 n);
    // Waits until all that was written is on the device, and counts it.
    std::error_code settle();
    bool cancelled() const;

private:
    std::error_code count(qint64 n);

    TransferProgress *m_progress;
    qint64 m_total;
    qint64 m_done = 0;
    std::optional<WriteBehind> m_writeBehind;
    std::function<std::error_code()> m_check;
};

// The error of an operation that stopped because it was cancelled.
std::error_code cancelledError();

// Copies every byte of `in`, whose fstat is `from`, to the empty file `out`:
// a clone where the file system shares extents; else, for a file with holes,
// its data ranges, the holes left as holes where `out` can hold them; else the
// whole file as a stream. Bytes move in chunks of at most a few MiB, and after
// each one `meter` reports them and may stop the copy with operation_canceled;
// a clone is atomic and reports nothing. With a meter that follows the
// device, it returns once every byte is there. A source found shorter than it was,
// in the middle of a data range or before one, stops the copy with
// TransferError::SourceChanged; any other change is for the caller to see,
// by comparing the source with `from` once the copy is done.
std::error_code copyBytes(int in, int out, const struct stat &from, CopyMeter &meter);

} // namespace platform
