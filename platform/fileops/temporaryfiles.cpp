#include "platform/fileops/temporaryfiles.h"

#include "platform/blockingcall.h"
#include "platform/fd.h"
#include "platform/systemerror.h"

#include <QByteArrayView>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr QByteArrayView prefix = ".kelvarn-";
constexpr QByteArrayView suffix = ".part";

bool isBase36(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

} // namespace

// From the system's generator, which takes no lock: a transfer runs in a
// process forked from a program with threads, where a lock held elsewhere
// at the fork would never come free.
QByteArray temporaryName()
{
    return prefix.toByteArray() + QByteArray::number(QRandomGenerator::system()->generate64(), 36)
           + suffix.toByteArray();
}

bool isTemporaryName(const QByteArray &base)
{
    if (!base.startsWith(prefix) || !base.endsWith(suffix))
        return false;
    const QByteArray middle = base.mid(prefix.size(), base.size() - prefix.size() - suffix.size());
    // A 64-bit number has at most 13 digits in base 36.
    if (middle.isEmpty() || middle.size() > 13)
        return false;
    for (char c : middle) {
        if (!isBase36(c))
            return false;
    }
    return true;
}

std::error_code removeTemporary(const QByteArray &directory, const QByteArray &base,
                                quint64 device)
{
    assertBlockingAllowed("removeTemporary");
    if (!isTemporaryName(base) || directory.contains('\0'))
        return std::make_error_code(std::errc::invalid_argument);
    const Fd dir(::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st;
    if (!dir || ::fstat(dir.get(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return std::make_error_code(std::errc::no_such_device);
        return lastError();
    }
    if (quint64(st.st_dev) != device)
        return std::make_error_code(std::errc::no_such_device);
    if (::fstatat(dir.get(), base.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::error_code() : lastError();
    if (!S_ISREG(st.st_mode) || quint64(st.st_dev) != device)
        return std::make_error_code(std::errc::operation_not_permitted);
    if (::unlinkat(dir.get(), base.constData(), 0) != 0 && errno != ENOENT)
        return lastError();
    return {};
}

} // namespace platform
