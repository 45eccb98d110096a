#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

// The mounted file systems that can hold the user's files, read from the
// kernel's mount table.
namespace platform {

struct Mount;

struct Volume
{
    QByteArray mountPoint; // where the file system's root is reached, as bytes
    QByteArray label;      // the file system's label, empty when none is known
};

// The volumes mounted now, with their labels; the root is always among them.
QList<Volume> mountedVolumes();

// Parses the text of /proc/self/mountinfo. Pseudo file systems (proc, sysfs,
// cgroup, devpts...), anything mounted under /proc, /sys, /dev or /run (media
// aside) or under those of another system's root (a chroot's, a container's),
// bind mounts of a subtree, overlay and squashfs images, and /boot with what
// is under it are left out, though the root is always kept; a mount point
// mounted over keeps only its last, visible entry. A line that cannot be
// read is skipped.
// `labels` maps a device path to its label.
QList<Volume> parseMountInfo(const QByteArray &text, const QHash<QByteArray, QByteArray> &labels);
// The same of mounts parsed already.
QList<Volume> volumesOf(const QList<Mount> &mounts, const QHash<QByteArray, QByteArray> &labels);

// Reads a directory of links named by label that point to devices, such as
// /dev/disk/by-label, into a map from the device's resolved path to its label.
QHash<QByteArray, QByteArray> readLabels(const QByteArray &byLabelDirectory);

// The volume among `volumes` that holds `path` (an absolute path): the one
// with the longest mount point that contains it; -1 when none does.
int volumeHolding(const QList<Volume> &volumes, const QByteArray &path);

} // namespace platform
