#pragma once

#include <QByteArray>

#include <system_error>

// File operations on names given as the file system's bytes. Each returns an
// empty error_code on success; on failure nothing the user had is lost:
// the target name keeps what it held and the source stays where it was.
namespace platform {

// Copies the regular file `source` (a symbolic link is followed) to `target`.
// The copy is built unnamed or under a temporary name in the target's
// directory and takes the target name only once it is complete, so an
// existing target is replaced atomically and a failed copy leaves nothing
// behind. Permission bits and times come along. Refuses anything but a regular
// file, a target that is a directory, and a target that is the source itself.
std::error_code copyFile(const QByteArray &source, const QByteArray &target);

// Moves `source` to `target`: a rename within one file system, otherwise a
// copy that is flushed to disk before the source is removed.
std::error_code moveFile(const QByteArray &source, const QByteArray &target);

// Removes that one directory entry: a symbolic link itself, never a directory.
std::error_code removeFile(const QByteArray &path);

// The process's working directory, as bytes.
QByteArray currentDirectory();

} // namespace platform
