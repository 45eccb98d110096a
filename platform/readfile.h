#pragma once

#include <QByteArray>

#include <limits>

namespace platform {

// The bytes of the file `path`, read to its end, or to about `limit` bytes
// when it is longer: a kernel file (a mount table, a process's status, a
// device's attribute), whose size the file system does not tell, or a small
// file of the program's own. Empty when it cannot be opened; a symbolic link
// in its last component is not followed.
QByteArray readFile(const QByteArray &path,
                    qsizetype limit = std::numeric_limits<qsizetype>::max());

} // namespace platform
