#pragma once

#include <QtGlobal>

#include <system_error>

// Writing a file no faster than its device takes it.
namespace platform {

// Keeps what is written to a file close behind the device that holds it, so
// that a copy's progress shows what is on the device and the flush at its
// end is short: a person pulls a stick as soon as the copy says it is done.
// Each chunk's writeback starts as soon as it is written, and the chunk
// before it is waited for, so at most two chunks (a fraction of a second of
// a stick's speed) are ever in memory only.
class WriteBehind
{
public:
    explicit WriteBehind(int fd) : m_fd(fd) {}

    // `length` bytes have just been written at `offset`. Sets `settled` to
    // the bytes written before them that are now on the device; fails with
    // a write error the device reported for them.
    std::error_code written(qint64 offset, qint64 length, qint64 &settled);
    // Waits for everything written so far; `settled` as for written().
    std::error_code drain(qint64 &settled);

private:
    struct Range
    {
        qint64 offset = 0;
        qint64 length = 0;
    };

    std::error_code dataSync(qint64 &settled);

    int m_fd;
    Range m_inFlight; // written, its writeback started, not waited for
    // Where the kernel refuses sync_file_range, the data is flushed whole
    // now and then; these are the bytes written since the last time.
    bool m_refused = false;
    qint64 m_unsynced = 0;
};

} // namespace platform
