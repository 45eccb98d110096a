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
// bytes, in the order of sortNames. On failure `names` is left empty.
// `device`, when given, receives the file system the directory is on, or 0
// when it could not be opened.
std::error_code readEntries(const QByteArray &directory, EntryKind kind, QList<QByteArray> &names,
                            quint64 *device = nullptr);

// Sorts names the way people read them: case and accents are ignored, runs
// of digits compare as numbers ("file9" before "file10"), and names that
// compare equal so far keep the order of their bytes, so the order is total.
// A name that is not valid UTF-8 sorts by its ASCII letters and digits like
// any other, its other bytes after every letter.
void sortNames(QList<QByteArray> &names);

} // namespace platform
