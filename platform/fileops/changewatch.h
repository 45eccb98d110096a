#pragma once

#include "platform/fd.h"

#include <QByteArray>

#include <system_error>

// Seeing a file written to as it happens, whatever its file system reports.
namespace platform {

// An inotify watch on one file for writes, attribute changes and the close
// of a descriptor that wrote to it. Unlike the file's size and times, which
// some file systems (FAT through FUSE) leave as they were after a rewrite in
// place, the kernel sees every write made through this machine, and reports
// it at once, at the cost of a read that does not wait. A file system that
// writes behind the kernel's back (a network share changed on its server)
// is not seen; the size and times still are.
class ChangeWatch
{
public:
    ChangeWatch() = default;
    ChangeWatch(const ChangeWatch &) = delete;
    ChangeWatch &operator=(const ChangeWatch &) = delete;
    ~ChangeWatch();

    // Starts watching the file that `path` names, a symbolic link followed.
    // An error leaves nothing watched: changed() then stays false.
    std::error_code watch(const QByteArray &path);
    // Starts watching the file open as `fd`, whatever name it has now;
    // without /proc, through `path` if that still names the same file.
    std::error_code watch(int fd, const QByteArray &path);

    bool watching() const { return m_inotify.valid(); }
    // True once the file has been written to, grown, cut, or had its
    // attributes (times, mode, links) changed since watch(); stays true.
    bool changed();

private:
    void stop();

    Fd m_inotify;
    bool m_changed = false;
};

} // namespace platform
