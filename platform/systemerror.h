#pragma once

#include <cerrno>
#include <system_error>

namespace platform {

// The error that the last failed system call left in errno.
inline std::error_code lastError()
{
    return {errno, std::generic_category()};
}

// Errors by which a file system says it cannot do what was asked of it, as
// opposed to a real failure: FAT refuses modes (EPERM in the kernel, ENOSYS
// through FUSE), SMB shares and many FUSE file systems refuse modes, times or
// kernel copies, and an owner outside a user namespace's mapping is EINVAL.
inline bool refusedByFileSystem(int e)
{
    return e == EPERM || e == ENOSYS || e == EOPNOTSUPP || e == EINVAL;
}

} // namespace platform
