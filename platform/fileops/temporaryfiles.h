#pragma once

#include <QByteArray>

#include <system_error>

// The hidden names a copy is built under before it takes its own, and their
// removal by anyone but the process that made them.
namespace platform {

// A new name of the form ".kelvarn-<random>.part".
QByteArray temporaryName();

// Whether `base` is a name that temporaryName() could have given.
bool isTemporaryName(const QByteArray &base);

// Removes the temporary `base` in `directory`, which a transfer's process
// made and left behind. Only a regular file with a temporary's name, found
// on the file system `device` in a directory on that same file system, is
// removed: what names it may come from outside the program. A file that is
// gone already counts as removed; a directory on another file system (the
// stick not plugged in) fails with no_such_device, and the file stays.
std::error_code removeTemporary(const QByteArray &directory, const QByteArray &base,
                                quint64 device);

} // namespace platform
