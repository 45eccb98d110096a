#pragma once

#include "platform/fd.h"
#include "platform/fileops/changewatch.h"

#include <QByteArray>

#include <sys/stat.h>

#include <system_error>

namespace platform {

// The regular file being copied, open from the first look at it to the end
// of the operation, so that what it was then can be told from what it is now.
class SourceFile
{
public:
    // Opens `path`, a symbolic link followed; refuses a directory
    // (is_a_directory) and anything else that is not a regular file
    // (invalid_argument), without waiting on a FIFO. From then on every write
    // to the file through this machine is seen as it happens.
    std::error_code open(const QByteArray &path);

    int fd() const { return m_fd.get(); }
    // What the file was when it was opened.
    const struct stat &opened() const { return m_opened; }

    // Fails with TransferError::SourceChanged once a write or an attribute
    // change to the file has been seen since it was opened. Costs no call
    // that reaches the device: cheap enough between two chunks.
    std::error_code notWrittenTo();
    // The same, and fails too when the file's size, modification time or
    // change time differ from when it was opened: it was written to, grown
    // or cut where the watch could not see it (on a network server), or its
    // times were set back over a write.
    std::error_code unchanged();

private:
    Fd m_fd;
    struct stat m_opened {};
    ChangeWatch m_watch;
};

} // namespace platform
