#pragma once

#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace platform {

// What stands under a name, as far as a user tells two files apart, and
// whether two names lead to one file.
struct FileInfo
{
    qint64 size = 0;
    QDateTime modified;
    qint64 modifiedNsecs = 0; // the same, to the nanosecond, since the epoch
    // When its contents or attributes last changed, which no program can set
    // back, unlike the modification time.
    qint64 changedNsecs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    bool regular = false;
    bool directory = false;

    bool sameFileAs(const FileInfo &other) const
    {
        return device == other.device && inode == other.inode;
    }
};

// The file that `path` names, a symbolic link followed; a link that leads
// nowhere is described itself. Nothing when the name is free.
std::optional<FileInfo> fileInfo(const QByteArray &path);

// Whether the directory that holds `path` is on the file system `device`,
// as a list saw it; always true for device 0. False too when it cannot be
// reached: a drive pulled from under a list leaves its bare mount point,
// which must not be written to as if it were the drive.
bool directoryIsOn(const QByteArray &path, quint64 device);

} // namespace platform
