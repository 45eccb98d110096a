#pragma once

#include "platform/fileops/transferprogress.h"

#include <QByteArray>

#include <system_error>

// File operations on names given as the file system's bytes. Each returns an
// empty error_code on success; on failure nothing the user had is lost:
// the target name keeps what it held and the source stays where it was.
namespace platform {

struct FileInfo;

// Copies the regular file `source` (a symbolic link is followed) to `target`.
// The copy is built unnamed or under a temporary name in the target's
// directory and takes the target name only once it is complete, so an
// existing target is replaced atomically and a failed copy leaves nothing
// behind. Holes in the source stay holes where the target can hold them, and
// within a file system that shares extents the copy is a clone. Permission
// bits (without set-id bits) and times come along where the target's file
// system can hold them; one that refuses them still gets the bytes. Refuses
// anything but a regular file, a target that is a directory, and a target
// that is the source itself.
//
// The source stays open and watched throughout (ChangeWatch): a write to it
// through this machine stops the copy after the chunk it came in, with
// TransferError::SourceChanged. Just before the copy takes its name, the
// watch is asked again and the source's size, modification and change times
// are compared with what they were when it was opened; if any differs, the
// copy is dropped and the operation fails the same way. With `seen` (what the
// user was shown at the target name), a file that stands at the target just
// before it is replaced must still be that file, unchanged (device, inode,
// size, modification and change times, and no write seen by its watch since
// the copy began); else nothing is replaced and the operation fails with
// TransferError::TargetChanged. A target name that has come free meanwhile
// is simply taken; a file put at a free name as the copy takes it stays, and
// the copy fails with file_exists.
//
// A copy that replaces a file is flushed to disk before it takes the name.
// Onto a file system that durabilityOf() says must have it first (a device a
// person unplugs, a network or FUSE file system), or that it cannot classify,
// a copy is on the device when it is done: its bytes follow the device
// closely as they are written, and the file is flushed before it takes its
// name, its directory after. On any other disk it is done once written. A
// flush that fails once the copy has its name fails the copy after
// progress->published(), and progress->flushFailed() says so.
std::error_code copyFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed,
                         const FileInfo *seen = nullptr);

// Moves `source` to `target`: a rename within one file system, otherwise a
// copy that is flushed to disk before the source is removed. That copy keeps
// what a rename would, where the target's file system and the process allow
// it: owner and group, all permission bits (set-id bits only with the owner),
// times, extended attributes and ACLs; its bytes follow the device as they
// are written, as onto a stick, so that its progress shows what is on the
// disk. A rename onto a file system that must have a copy before it is done
// has both its directories flushed before the move is. `seen` guards the
// target as for copyFile, for the rename too. A source that changed while it
// was copied, up to the moment it would be removed, stays, and the move fails
// with TransferError::SourceChanged; it is watched up to then. A source name
// that no longer names the file copied, because another program replaced it
// meanwhile, is left alone and the move fails with device_or_resource_busy.
// In both cases a copy that was published (progress->published()) stays, as
// it does when the flush of its directory fails (progress->flushFailed()),
// which keeps the source too; a rename whose directories' flush fails has
// its source's name gone with it.
std::error_code moveFile(const QByteArray &source, const QByteArray &target,
                         TransferProgress *progress = nullptr, Replace replace = Replace::Allowed,
                         const FileInfo *seen = nullptr);

// Removes that one directory entry: a symbolic link itself, never a directory.
std::error_code removeFile(const QByteArray &path);

} // namespace platform
