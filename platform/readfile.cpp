/*
 * Reads a file into memory up to a limit, without following a symbolic link in its last component.
 */
#include "platform/readfile.h"

#include "platform/fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

QByteArray readFile(const QByteArray &path, qsizetype limit)
{
    const Fd fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd)
        return {};
    QByteArray all;
    char buffer[16384];
    // The limit is checked between reads, so the result can pass it by less than one buffer.
    while (all.size() < limit) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        all.append(buffer, n);
    }
    return all;
}

} // namespace platform
