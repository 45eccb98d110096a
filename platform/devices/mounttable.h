#pragma once

#include <QByteArray>
#include <QList>

// The kernel's mount table as util-linux's libmount reads it: the escapes of
// its fields undone, a line that cannot be read skipped.
namespace platform {

struct Mount
{
    int id = -1;             // the kernel's ID of this mount, new for each mount
    QByteArray point;        // where it is mounted
    QByteArray root;         // the directory of its file system mounted there
    QByteArray type;         // "ext4", "fuse.sshfs"...
    QByteArray source;       // "/dev/sdb1", "server:/share"...
    QByteArray superOptions; // the file system's own options
    quint64 device = 0;      // the device number that stat gives its files
};

// The mounts of a mount table's text, /proc/self/mountinfo's, in its order:
// of two mounts on one point, the later one hides the other.
QList<Mount> parseMountTable(const QByteArray &text);

// The text of this process's mount table; empty when it cannot be read.
QByteArray readMountTable();

} // namespace platform
