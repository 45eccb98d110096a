#pragma once

#include <QByteArray>

#include <optional>

// Whether a file written to a file system may be left in the page cache when
// a copy is done, or must reach the device first: a person pulls a USB stick
// as soon as the copy says it is done.
namespace platform {

enum class Durability {
    Cached,          // a fixed disk, memory, a virtual disk: written back in its own time
    FlushBeforeDone, // a device a person unplugs; or a network or FUSE file system,
                     // which reports a failed write only at close or fsync
};

// How the file system that holds `directory` keeps what is written to it,
// judged from the mount table and the sysfs tree that setSysfsRoot() names.
// Nothing when the directory or the mount table cannot be read. May block.
std::optional<Durability> durabilityOf(const QByteArray &directory);

// The same, from given texts: the file system that `mountInfo` (the text of
// /proc/self/mountinfo) mounts where it holds `path`, an absolute path
// without symbolic links, and the block devices under it as the sysfs tree at
// `sysfsRoot` describes them. A block device counts as unplugged by a person
// when it hangs off USB, an SD card slot (an eMMC on the board aside), Memory
// Stick, FireWire or Thunderbolt, or
// carries a removable flag; through partitions, device-mapper and md layers,
// and loop devices, whose backing file's own file system decides. Reads only
// under `sysfsRoot`; a device it cannot find there counts as fixed, a path
// that no mount of the table holds as unplugged.
Durability durabilityOfPath(const QByteArray &path, const QByteArray &mountInfo,
                            const QByteArray &sysfsRoot);

// The sysfs tree that durabilityOf() reads, /sys unless set: a bench or a
// test names a tree of its own to have a real device taken for a stick.
// An empty root sets /sys again.
void setSysfsRoot(const QByteArray &root);

} // namespace platform
