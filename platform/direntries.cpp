/*
 * Lists one kind of entry in a directory and sorts the names ignoring case. readEntries opens the
 * directory by descriptor, walks it with readdir, drops "." and "..", keeps the names whose
 * isDirectory result matches the requested kind, and finishes with sortIgnoringCase. That sort
 * orders by sortKey and breaks ties on the raw bytes.
 */
#include "platform/direntries.h"

#include "platform/fd.h"

#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <vector>

namespace platform {

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

bool isDirectory(int dirFd, const dirent *entry)
{
    switch (entry->d_type) {
    case DT_DIR:
        return true;
    case DT_LNK:
    // The entry type alone cannot settle links or file systems that leave it unknown, so fstatat
    // follows the link from the directory; a dangling link or a failed stat counts as not a
    // directory.
    case DT_UNKNOWN: {
        struct stat st;
        return ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    default:
        return false;
    }
}

// The key a name sorts by: ASCII is lowered in place, anything else is case
// folded through its decoded text.
QByteArray sortKey(const QByteArray &name)
{
    bool ascii = true;
    bool upper = false;
    for (const char c : name) {
        ascii = ascii && uchar(c) < 0x80;
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!ascii)
        return QString::fromUtf8(name).toCaseFolded().toUtf8();
    return upper ? name.toLower() : name;
}

} // namespace

std::error_code readEntries(const QByteArray &directory, EntryKind kind, QList<QByteArray> &names)
{
    names.clear();
    if (directory.isEmpty() || directory.contains('\0'))
        return std::make_error_code(std::errc::invalid_argument);
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {errno, std::generic_category()};
    // Once fdopendir succeeds, the DIR owns fd and closedir closes it; only on failure is fd still
    // ours to close.
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int saved = errno;
        ::close(fd);
        return {saved, std::generic_category()};
    }
    for (;;) {
        // readdir returns null both at the end and on error, so errno is cleared first to tell
        // them apart.
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                const std::error_code ec(errno, std::generic_category());
                names.clear();
                return ec;
            }
            break;
        }
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        if (isDirectory(fd, entry) == (kind == EntryKind::Directory))
            names.append(QByteArray(n));
    }
    sortIgnoringCase(names);
    return {};
}

void sortIgnoringCase(QList<QByteArray> &names)
{
    struct Keyed
    {
        QByteArray key;
        QByteArray name;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(names.size()));
    for (QByteArray &name : names)
        keyed.push_back({sortKey(name), std::move(name)});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) {
        if (const int c = a.key.compare(b.key))
            return c < 0;
        // Equal keys fall back to bytes: "Readme" and "README" both key as "readme", and "README"
        // sorts first because 'E' is below 'e'.
        return a.name < b.name;
    });
    for (qsizetype i = 0; i < names.size(); ++i)
        names[i] = std::move(keyed[size_t(i)].name);
}

QByteArray joinPath(const QByteArray &directory, const QByteArray &name)
{
    return directory + separator + name;
}

} // namespace platform
