#pragma once

#include <QByteArray>
#include <QList>

#include <system_error>

namespace platform {

enum class EntryKind {
    File,      // anything that is not a directory once symbolic links are followed
    Directory, // directories and links to them, without "." and ".."
};

// Reads the names of one kind of entry in `directory`, as the file system's
// bytes, sorted by name ignoring case. On failure `names` is left empty.
std::error_code readEntries(const QByteArray &directory, EntryKind kind, QList<QByteArray> &names);

// Sorts names ignoring case; names that differ only in case keep a fixed order.
void sortIgnoringCase(QList<QByteArray> &names);

// Joins a directory and a name with the separator, without inspecting either.
QByteArray joinPath(const QByteArray &directory, const QByteArray &name);

// The separator between the components of a path.
constexpr char separator = '/';

} // namespace platform
