#pragma once

#include <QtGlobal>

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

    // Counts `n` more bytes and reports them; false when the operation is to stop.
    bool add(qint64 n);
    bool cancelled() const;

private:
    TransferProgress *m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

// The error of an operation that stopped because it was cancelled.
std::error_code cancelledError();

// Copies every byte of `in`, whose fstat is `from`, to the empty file `out`:
// a clone where the file system shares extents; else, for a file with holes,
// its data ranges, the holes left as holes where `out` can hold them; else the
// whole file as a stream. Bytes move in chunks of at most a few MiB, and after
// each one `meter` reports them and may stop the copy with operation_canceled;
// a clone is atomic and reports nothing. A source found shorter than it was,
// in the middle of a data range or before one, stops the copy with
// TransferError::SourceChanged; any other change is for the caller to see,
// by comparing the source with `from` once the copy is done.
std::error_code copyBytes(int in, int out, const struct stat &from, CopyMeter &meter);

} // namespace platform
