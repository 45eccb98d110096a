/*
 * Takes paths apart and joins them as plain bytes, and reads the working directory.
 */
#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>
#include <climits>

namespace platform {

PathParts splitPath(const QByteArray &path)
{
    const qsizetype last = path.lastIndexOf(separator);
    if (last < 0)
        return {".", path};
    // A separator at index 0 keeps the root: "/c" gives "/" rather than an empty directory.
    return {last == 0 ? QByteArray(1, separator) : path.left(last), path.mid(last + 1)};
}

QByteArray joinPath(const QByteArray &directory, const QByteArray &name)
{
    return directory + separator + name;
}

bool isWithin(const QByteArray &path, const QByteArray &directory)
{
    if (directory.endsWith(separator))
        return path.startsWith(directory) || path == directory.chopped(1);
    // The separator check keeps "/ab" from counting as within "/a"; at() is reached only when path
    // is longer than directory.
    return path == directory || (path.startsWith(directory) && path.at(directory.size()) == separator);
}

QByteArray currentDirectory()
{
    QByteArray buffer(PATH_MAX, Qt::Uninitialized);
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles until the path
    // fits.
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return "/";
        buffer.resize(buffer.size() * 2);
    }
    buffer.truncate(qsizetype(qstrlen(buffer.constData())));
    return buffer;
}

} // namespace platform
