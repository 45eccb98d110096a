#include "platform/fileops/pendingfile.h"

#include "platform/fileops/temporaryfiles.h"
#include "platform/fileops/transferprogress.h"
#include "platform/systemerror.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

int renameNoReplace(int fromDir, const char *from, int toDir, const char *to)
{
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // Some FUSE file systems refuse the flag. A hard link never takes a name
    // that is taken either.
    if (::linkat(fromDir, from, toDir, to, 0) == 0) {
        if (::unlinkat(fromDir, from, 0) == 0)
            return 0;
        const int saved = errno;
        ::unlinkat(toDir, to, 0);
        errno = saved;
        return -1;
    }
    if (!refusedByFileSystem(errno))
        return -1;
    // Neither (FAT through FUSE): check, then rename. A file created in the
    // short window between the two would be replaced; there is no better
    // primitive on such a file system.
    struct stat st;
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return -1;
    }
    if (errno != ENOENT)
        return -1;
    return ::renameat(fromDir, from, toDir, to);
}

std::error_code renameChecked(int fromDir, const char *from, int toDir, const char *to,
                              const NameCheck &check)
{
    // A name that changes between taken and free on every look is given up on.
    for (int attempt = 0; attempt < 10; ++attempt) {
        struct stat standing;
        const bool taken = ::fstatat(toDir, to, &standing, 0) == 0
                           || ::fstatat(toDir, to, &standing, AT_SYMLINK_NOFOLLOW) == 0;
        if (!taken && errno != ENOENT)
            return lastError();
        if (auto ec = check(taken ? &standing : nullptr))
            return ec;
        if (taken ? ::renameat(fromDir, from, toDir, to) == 0
                  : renameNoReplace(fromDir, from, toDir, to) == 0)
            return {};
        if (taken || errno != EEXIST)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

PendingFile::PendingFile(int directory, TransferProgress *progress)
    : m_directory(directory), m_progress(progress)
{
}

PendingFile::~PendingFile()
{
    m_fd.reset();
    // A temporary that could not be removed stays announced, so that it is
    // removed later by whoever follows this process.
    if (!m_name.isEmpty() && ::unlinkat(m_directory, m_name.constData(), 0) == 0)
        forgetName();
}

std::error_code PendingFile::create()
{
    static const bool canLinkUnnamed = ::access("/proc/self/fd", F_OK) == 0;
    if (canLinkUnnamed) {
        m_fd.reset(::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
        if (m_fd) {
            m_unnamed = true;
            return {};
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return lastError();
    }
    return createNamed();
}

std::error_code PendingFile::flush()
{
    if (m_flushed)
        return {};
    if (m_progress)
        m_progress->flushing();
    if (::fsync(m_fd.get()) != 0)
        return lastError();
    m_flushed = true;
    return {};
}

std::error_code PendingFile::publish(const QByteArray &base, Replace replace,
                                     const NameCheck &check)
{
    // A file that is to replace another is on the disk before `check` passes
    // the point after which a cancel no longer stops it.
    struct stat standing;
    const bool replacing =
        replace == Replace::Allowed
        && ::fstatat(m_directory, base.constData(), &standing, AT_SYMLINK_NOFOLLOW) == 0;
    if (replacing) {
        if (auto ec = flush())
            return ec;
    }
    if (!m_unnamed) {
        // Network file systems report some write errors only here.
        if (::close(m_fd.release()) != 0)
            return lastError();
    }
    if (replacing) {
        // A rename over the name: an unnamed file needs a name of its own
        // first. A name that came free meanwhile is taken without replacing.
        if (m_unnamed) {
            if (auto ec = linkUnderTemporaryName())
                return ec;
        }
        if (auto ec = renameChecked(m_directory, m_name.constData(), m_directory,
                                    base.constData(), check))
            return ec;
        forgetName();
        return {};
    }
    if (auto ec = check(nullptr))
        return ec;
    // A file put at the name since it was looked at stays: the copy is past
    // the point of no cancel, where it may flush no more.
    if (takeFreeName(base) != 0)
        return lastError();
    forgetName();
    return {};
}

QByteArray PendingFile::selfLink() const
{
    return "/proc/self/fd/" + QByteArray::number(m_fd.get());
}

int PendingFile::takeFreeName(const QByteArray &base)
{
    if (m_unnamed)
        return ::linkat(AT_FDCWD, selfLink().constData(), m_directory, base.constData(),
                        AT_SYMLINK_FOLLOW);
    return renameNoReplace(m_directory, m_name.constData(), m_directory, base.constData());
}

std::error_code PendingFile::linkUnderTemporaryName()
{
    return underFreshName([this](const QByteArray &name) {
        return ::linkat(AT_FDCWD, selfLink().constData(), m_directory, name.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    });
}

std::error_code PendingFile::createNamed()
{
    return underFreshName([this](const QByteArray &name) {
        m_fd.reset(::openat(m_directory, name.constData(),
                            O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
        return bool(m_fd);
    });
}

std::error_code PendingFile::underFreshName(const std::function<bool(const QByteArray &)> &create)
{
    // The name is announced before it can exist, so that whoever removes
    // what a stopped transfer leaves knows it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = temporaryName();
        announceName(name);
        if (create(name)) {
            m_name = name;
            return {};
        }
        const int saved = errno;
        nameFreed();
        errno = saved;
        if (errno != EEXIST)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

// Told before the name is taken, so that a process that dies right after
// leaves a name that someone knows of.
void PendingFile::announceName(const QByteArray &name)
{
    if (!m_progress)
        return;
    struct stat directory;
    const quint64 device = ::fstat(m_directory, &directory) == 0 ? quint64(directory.st_dev) : 0;
    m_progress->temporaryNamed(name, device);
}

void PendingFile::forgetName()
{
    if (m_name.isEmpty())
        return;
    m_name.clear();
    nameFreed();
}

void PendingFile::nameFreed()
{
    if (m_progress)
        m_progress->temporaryGone();
}

} // namespace platform
