/*
 * Describes the file a path names and checks which device holds a path's directory. fileInfo stats
 * the path, falls back to lstat so a dangling link is described itself, and copies size, times,
 * device, inode and type into a FileInfo. directoryIsOn stats the parent directory that splitPath
 * gives and compares its device number.
 */
#include "platform/devices/fileinfo.h"

#include "platform/blockingcall.h"
#include "platform/paths.h"

#include <sys/stat.h>

namespace platform {

std::optional<FileInfo> fileInfo(const QByteArray &path)
{
    assertBlockingAllowed("fileInfo");
    // A name with a NUL byte would be cut short at it by the C calls, so it is refused outright.
    if (path.isEmpty() || path.contains('\0'))
        return std::nullopt;
    struct stat st;
    // stat follows links; only when it fails, as for a link that leads nowhere, does lstat
    // describe the link itself.
    if (::stat(path.constData(), &st) != 0 && ::lstat(path.constData(), &st) != 0)
        return std::nullopt;
    FileInfo info;
    info.size = qint64(st.st_size);
    // Milliseconds are truncated: tv_sec 2 and tv_nsec 1999999 give 2001 ms.
    info.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000
                                                   + st.st_mtim.tv_nsec / 1000000);
    info.modifiedNsecs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    info.changedNsecs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    info.device = quint64(st.st_dev);
    info.inode = quint64(st.st_ino);
    info.regular = S_ISREG(st.st_mode);
    info.directory = S_ISDIR(st.st_mode);
    return info;
}

bool directoryIsOn(const QByteArray &path, quint64 device)
{
    assertBlockingAllowed("directoryIsOn");
    // Device 0 means none was recorded, so nothing is asked of the file system.
    if (device == 0)
        return true;
    const QByteArray directory = splitPath(path).directory;
    struct stat st;
    return !directory.contains('\0') && ::stat(directory.constData(), &st) == 0
           && quint64(st.st_dev) == device;
}

} // namespace platform
