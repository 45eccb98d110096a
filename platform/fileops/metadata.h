#pragma once

#include <QByteArray>

#include <system_error>

struct stat;

// What a copy brings along besides the bytes, each piece where the target's
// file system can hold it: a file system that refuses a piece (FAT refuses
// modes and owners, many FUSE file systems refuse times) still gets the bytes.
namespace platform {

enum class Keep {
    ModeAndTimes, // a copy: permission bits without set-id bits, and times
    Everything,   // a move: owner, all mode bits, times, extended attributes, ACLs
};

// Gives the open file `out` (at `target`) what `keep` asks of the metadata of
// the open file `in` (at `source`), whose fstat is `from`. Fails only on an
// error that is not a file system's refusal.
std::error_code copyMetadata(const QByteArray &source, int in, const QByteArray &target, int out,
                             const struct stat &from, Keep keep);

// Some FUSE file systems (fusefat) stamp a renamed file with the time of the
// rename; there the times `name` in `directory` had before (`before`) go on again.
void keepTimesAfterRename(int directory, const char *name, const struct stat &before);

} // namespace platform
