#include "platform/volumes.h"

#include "platform/fd.h"

#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// File systems that the kernel or the init system makes for itself and that
// never hold the user's files.
bool isPseudo(const QByteArray &type)
{
    static const QSet<QByteArray> pseudo = {
        "proc",     "sysfs",      "cgroup",      "cgroup2",    "devpts",     "devtmpfs",
        "mqueue",   "debugfs",    "tracefs",     "securityfs", "pstore",     "bpf",
        "configfs", "fusectl",    "hugetlbfs",   "autofs",     "binfmt_misc", "efivarfs",
        "rpc_pipefs", "nsfs",     "selinuxfs",   "nfsd",       "binder",
        "fuse.gvfsd-fuse", "fuse.portal",
    };
    return pseudo.contains(type);
}

bool isUnder(const QByteArray &path, const QByteArray &directory)
{
    return path == directory || path.startsWith(directory + '/');
}

// Mount points the system keeps for itself, and the packages that snap mounts
// one per version. /run holds runtime state, but removable media land in
// /run/media on some systems.
bool isSystemPlace(const QByteArray &mountPoint)
{
    for (const char *place : {"/proc", "/sys", "/dev", "/snap"}) {
        if (isUnder(mountPoint, place))
            return true;
    }
    return isUnder(mountPoint, "/run") && !mountPoint.startsWith("/run/media/");
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The mount table writes space, tab, newline and backslash as \ooo.
QByteArray unescapeOctal(const QByteArray &field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool octal = true;
            for (const char d : digits)
                octal = octal && d >= '0' && d <= '7';
            if (octal) {
                out.append(char(((digits[0] - '0') << 6) | ((digits[1] - '0') << 3) | (digits[2] - '0')));
                i += 3;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

// udev writes unsafe bytes of a label as \xNN.
QByteArray unescapeHex(const QByteArray &name)
{
    QByteArray out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name.at(i) == '\\' && i + 3 < name.size() && name.at(i + 1) == 'x') {
            const int high = hexDigit(name.at(i + 2));
            const int low = hexDigit(name.at(i + 3));
            if (high >= 0 && low >= 0) {
                out.append(char(high << 4 | low));
                i += 3;
                continue;
            }
        }
        out.append(name.at(i));
    }
    return out;
}

// Container layers and package images: plumbing, not places.
bool isImage(const QByteArray &type)
{
    return type == "overlay" || type == "squashfs" || type == "fuse.fuse-overlayfs"
        || type == "fuse.squashfuse";
}

bool isBootPlace(const QByteArray &mountPoint)
{
    return isUnder(mountPoint, "/boot");
}

// A mount whose root is a directory inside its file system shows again what
// another mount shows already. A btrfs subvolume has such a root too, but
// it is a file system of its own to the user: its root names the subvolume
// that the super options give.
bool isSubtreeBind(const QByteArray &root, const QByteArray &superOptions)
{
    if (root == "/")
        return false;
    for (const QByteArray &option : superOptions.split(',')) {
        if (option.startsWith("subvol="))
            return unescapeOctal(option.mid(7)) != root;
    }
    return true;
}

QByteArray resolved(const QByteArray &path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                      &std::free);
    return real ? QByteArray(real.get()) : path;
}

QByteArray readWhole(const char *path)
{
    Fd fd(::open(path, O_RDONLY | O_CLOEXEC));
    if (!fd)
        return {};
    QByteArray all;
    char buffer[16384];
    ssize_t n;
    while ((n = ::read(fd.get(), buffer, sizeof buffer)) > 0)
        all.append(buffer, n);
    return all;
}

// A file bind-mounted over another (as containers do for /etc/hosts) is no
// place to navigate to. The cached attributes are enough and a network file
// system is not asked again.
bool isDirectory(const QByteArray &path)
{
    struct statx st;
    if (::statx(AT_FDCWD, path.constData(),
                AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_TYPE, &st) != 0)
        return true;
    return S_ISDIR(st.stx_mode);
}

} // namespace

QList<Volume> parseMountInfo(const QByteArray &text, const QHash<QByteArray, QByteArray> &labels)
{
    QList<Volume> volumes;
    for (const QByteArray &line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional...] - type source super-options
        const qsizetype dash = fields.indexOf("-", 6);
        if (fields.size() < 7 || dash < 0 || dash + 2 >= fields.size())
            continue;
        const QByteArray mountPoint = unescapeOctal(fields.at(4));
        const QByteArray type = fields.at(dash + 1);
        if (isPseudo(type) || isSystemPlace(mountPoint))
            continue;
        // The root stays whatever it is, an overlay in a container included.
        if (mountPoint != "/"
            && (isImage(type) || isBootPlace(mountPoint)
                || isSubtreeBind(unescapeOctal(fields.at(3)), fields.value(dash + 3))))
            continue;
        const QByteArray source = unescapeOctal(fields.at(dash + 2));
        const QByteArray device = source.startsWith('/') ? resolved(source) : source;
        volumes.removeIf([&](const Volume &v) { return v.mountPoint == mountPoint; });
        volumes.append({mountPoint, labels.value(device)});
    }
    std::sort(volumes.begin(), volumes.end(),
              [](const Volume &a, const Volume &b) { return a.mountPoint < b.mountPoint; });
    return volumes;
}

QHash<QByteArray, QByteArray> readLabels(const QByteArray &byLabelDirectory)
{
    QHash<QByteArray, QByteArray> labels;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(byLabelDirectory.constData()), &::closedir);
    if (!dir)
        return labels;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        labels.insert(resolved(byLabelDirectory + '/' + name), unescapeHex(name));
    }
    return labels;
}

QList<Volume> mountedVolumes()
{
    QList<Volume> volumes =
        parseMountInfo(readWhole("/proc/self/mountinfo"), readLabels("/dev/disk/by-label"));
    volumes.removeIf([](const Volume &v) { return !isDirectory(v.mountPoint); });
    // In a chroot or a container the root may not be a mount of its own, yet
    // every path is still reached from it.
    if (std::none_of(volumes.cbegin(), volumes.cend(),
                     [](const Volume &v) { return v.mountPoint == "/"; }))
        volumes.prepend({"/", {}});
    return volumes;
}

int volumeHolding(const QList<Volume> &volumes, const QByteArray &path)
{
    int best = -1;
    for (int i = 0; i < volumes.size(); ++i) {
        const QByteArray &mountPoint = volumes.at(i).mountPoint;
        const bool holds = mountPoint == "/" ? path.startsWith('/') : isUnder(path, mountPoint);
        if (holds && (best < 0 || mountPoint.size() > volumes.at(best).mountPoint.size()))
            best = i;
    }
    return best;
}

} // namespace platform
