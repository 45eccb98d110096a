#include "platform/fileops/metadata.h"

#include "platform/systemerror.h"

#include <acl/libacl.h>
#include <attr/libattr.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The result of a metadata call that is kept where the file system allows it.
std::error_code bestEffort(int result)
{
    if (result == 0 || refusedByFileSystem(errno))
        return {};
    return lastError();
}

} // namespace

std::error_code copyMetadata(const QByteArray &source, int in, const QByteArray &target, int out,
                             const struct stat &from, Keep keep)
{
    mode_t mode = from.st_mode & 0777;
    if (keep == Keep::Everything) {
        // The owner first: changing it clears set-id bits, which come last.
        const bool ownerKept = ::fchown(out, from.st_uid, from.st_gid) == 0;
        if (!ownerKept) {
            if (!refusedByFileSystem(errno))
                return lastError();
            // The group alone, where one may; else the mover's stays.
            [[maybe_unused]] const int groupKept = ::fchown(out, uid_t(-1), from.st_gid);
        }
        // Both libraries skip what the file system or the process may not
        // set; ACLs are left to libacl, which also sets the mode they imply.
        ::attr_copy_fd(source.constData(), in, target.constData(), out, nullptr, nullptr);
        ::perm_copy_fd(source.constData(), in, target.constData(), out, nullptr);
        // Set-id bits only for a file that still has the source's owner.
        mode = from.st_mode & (ownerKept ? 07777 : 0777);
    }
    if (auto ec = bestEffort(::fchmod(out, mode)))
        return ec;
    const struct timespec times[2] = {from.st_atim, from.st_mtim};
    return bestEffort(::futimens(out, times));
}

void keepTimesAfterRename(int directory, const char *name, const struct stat &before)
{
    struct stat after;
    if (::fstatat(directory, name, &after, AT_SYMLINK_NOFOLLOW) != 0
        || (after.st_mtim.tv_sec == before.st_mtim.tv_sec
            && after.st_mtim.tv_nsec == before.st_mtim.tv_nsec))
        return;
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ::utimensat(directory, name, times, AT_SYMLINK_NOFOLLOW);
}

} // namespace platform
