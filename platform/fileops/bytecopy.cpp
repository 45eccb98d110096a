#include "platform/fileops/bytecopy.h"

#include "platform/fileops/transferprogress.h"
#include "platform/systemerror.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

// Bounds the work between two checks for a cancel: at a slow stick's 30 MB/s
// a chunk takes well under 100 ms, and on a fast disk a chunk is still large
// enough that the calls cost nothing.
constexpr size_t chunkSize = size_t(2) << 20;

// Moves bytes from the position of `in` to the position of `out`, chunk by
// chunk: in the kernel within a file system, else through the page cache with
// sendfile, else through a buffer of ours. A method the kernel refuses for
// these two files before it moved anything gives way to the next one.
class ByteStream
{
public:
    ByteStream(int in, int out, CopyMeter &meter) : m_in(in), m_out(out), m_meter(meter) {}

    // Copies `length` bytes, or up to the end of `in` when `length` is
    // negative; `out` is at `offset`.
    std::error_code copy(qint64 offset, qint64 length)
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
                // The end came before the range did: the file was cut.
                return left > 0 ? make_error_code(TransferError::SourceChanged) : std::error_code();
            }
            m_methodWorked = true;
            if (left > 0)
                left -= n;
            if (auto ec = m_meter.wrote(offset, n))
                return ec;
            offset += n;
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
    CopyMeter &m_meter;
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
std::error_code copyDataRanges(int in, int out, off_t size, CopyMeter &meter)
{
    ByteStream stream(in, out, meter);
    for (off_t position = 0; position < size;) {
        off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0 && errno != ENXIO)
            return lastError();
        data = data < 0 ? size : std::min(data, size);
        if (data > position) {
            if (auto ec = meter.skipped(data - position))
                return ec;
        }
        if (data == size)
            break;
        // Data found before the end, and then no end after it: the file was cut.
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return errno == ENXIO ? make_error_code(TransferError::SourceChanged) : lastError();
        const off_t end = std::min(hole, size);
        if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
            return lastError();
        if (auto ec = stream.copy(data, end - data))
            return ec;
        position = end;
    }
    return {};
}

} // namespace

std::error_code CopyMeter::wrote(qint64 offset, qint64 n)
{
    if (!m_writeBehind)
        return count(n);
    qint64 settled = 0;
    if (auto ec = m_writeBehind->written(offset, n, settled))
        return ec;
    return count(settled);
}

std::error_code CopyMeter::skipped(qint64 n)
{
    return count(n);
}

std::error_code CopyMeter::settle()
{
    qint64 settled = 0;
    if (m_writeBehind) {
        if (auto ec = m_writeBehind->drain(settled))
            return ec;
    }
    return count(settled);
}

// A chunk that put nothing new on the device is not reported, so that every
// report shows more than the last; the cancel is still checked.
std::error_code CopyMeter::count(qint64 n)
{
    if (n > 0 && m_progress) {
        m_done += n;
        m_progress->progressed(m_done, std::max(m_total, m_done));
    }
    if (cancelled())
        return cancelledError();
    return m_check ? m_check() : std::error_code();
}

bool CopyMeter::cancelled() const
{
    return m_progress && m_progress->cancelled();
}

std::error_code cancelledError()
{
    return std::make_error_code(std::errc::operation_canceled);
}

std::error_code copyBytes(int in, int out, const struct stat &from, CopyMeter &meter)
{
    if (::ioctl(out, FICLONE, in) == 0)
        return {};
    if (meter.cancelled())
        return cancelledError();
    // Twice the read-ahead, as cp asks for, when the source comes from a disk.
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    // A target that cannot be given a size without writing it (FAT through
    // FUSE) cannot hold holes either: there the holes are written as zeros.
    const std::error_code copied = hasHole(in, from) && ::ftruncate(out, from.st_size) == 0
                                       ? copyDataRanges(in, out, from.st_size, meter)
                                       : ByteStream(in, out, meter).copy(0, -1);
    if (copied)
        return copied;
    return meter.settle();
}

} // namespace platform
