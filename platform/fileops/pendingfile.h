#pragma once

#include "platform/fd.h"

#include <QByteArray>

#include <functional>
#include <system_error>

struct stat;

// A new file that takes its name only once it is whole.
namespace platform {

class TransferProgress;
enum class Replace;

// Renames within one directory tree without ever replacing a file that
// stands at `to`; fails with EEXIST if one does. Returns 0 or -1 with errno.
int renameNoReplace(int fromDir, const char *from, int toDir, const char *to);

// Runs last thing before a file takes a name: with what stands under that
// name (a symbolic link followed) when it is about to be replaced, or with
// nothing when the name is free. An error leaves the name alone and is the
// publishing's error.
using NameCheck = std::function<std::error_code(const struct stat *standing)>;

// Renames `from` to `to`, replacing what stands there once `check` has
// accepted it. A name that is free when looked at is taken without
// replacing, so that nothing that appears meanwhile is replaced unchecked.
std::error_code renameChecked(int fromDir, const char *from, int toDir, const char *to,
                              const NameCheck &check);

// The new file being built in `directory`, unnamed (O_TMPFILE) where the file
// system allows it, else under a hidden temporary name. Unless published, it
// disappears with this object and leaves nothing behind. The progress hears
// of each temporary name before it is taken and once it is free again.
class PendingFile
{
public:
    PendingFile(int directory, TransferProgress *progress);
    PendingFile(const PendingFile &) = delete;
    PendingFile &operator=(const PendingFile &) = delete;
    ~PendingFile();

    std::error_code create();

    int fd() const { return m_fd.get(); }
    bool named() const { return !m_unnamed; }

    // Puts the bytes on the disk, once, telling the progress first. A file
    // that replaces another must be there first, or a crash could leave the
    // name on an empty file where the old one stood whole.
    std::error_code flush();

    // Gives the file the name `base`: a free name at once, a taken one, when
    // `replace` allows it, by an atomic rename once the bytes are flushed.
    // `check` runs just before the name is taken, after the flush; a name
    // found free is never replaced, even one taken a moment later.
    std::error_code publish(const QByteArray &base, Replace replace, const NameCheck &check);

private:
    int takeFreeName(const QByteArray &base);
    std::error_code linkUnderTemporaryName();
    std::error_code createNamed();
    // Tries fresh temporary names until `create` makes one, or fails for
    // another reason than the name being taken (errno).
    std::error_code underFreshName(const std::function<bool(const QByteArray &)> &create);
    QByteArray selfLink() const;
    void announceName(const QByteArray &name);
    void forgetName();
    void nameFreed();

    int m_directory;
    TransferProgress *m_progress;
    Fd m_fd;
    QByteArray m_name;
    bool m_unnamed = false;
    bool m_flushed = false;
};

} // namespace platform
