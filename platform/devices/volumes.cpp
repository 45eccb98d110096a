#include "platform/devices/volumes.h"

#include "platform/blockingcall.h"
#include "platform/devices/livemounttable.h"
#include "platform/devices/mounttable.h"
#include "platform/paths.h"


#include <libmount/libmount.h>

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
// never hold the user's files. libmount knows them; a tmpfs or a ramfs may
// well hold them, and a desktop's portal is plumbing that libmount misses.
bool isPseudo(const char *type)
{
    if (qstrcmp(type, "tmpfs") == 0 || qstrcmp(type, "ramfs") == 0)
        return false;
    return mnt_fstype_is_pseudofs(type) || qstrcmp(type, "fuse.portal") == 0;
}

// Mount points the system keeps for itself, and the packages that snap mounts
// one per version. /run holds runtime state, but removable media land in
// /run/media on some systems.
bool isSystemPlace(const QByteArray &mountPoint)
{
    for (const char *place : {"/proc", "/sys", "/dev", "/snap"}) {
        if (isWithin(mountPoint, place))
            return true;
    }
    return isWithin(mountPoint, "/run") && !mountPoint.startsWith("/run/media/");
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

// The mount table writes space, tab, newline and backslash as \ooo; libmount
// undoes it in every field but the options.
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
    return isWithin(mountPoint, "/boot");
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

// The roots of other systems on this machine (a chroot's, a container's):
// directories that have the kernel's own file systems mounted at their proc,
// sys or dev. What is mounted there and at their run is their plumbing.
QList<QByteArray> otherRoots(const QList<Mount> &mounts)
{
    static const struct { const char *place; const char *type; } kernelPlaces[] = {
        {"/proc", "proc"}, {"/sys", "sysfs"}, {"/dev", "devtmpfs"}};
    QList<QByteArray> roots;
    for (const Mount &mount : mounts) {
        for (const auto &kernel : kernelPlaces) {
            const qsizetype length = qsizetype(qstrlen(kernel.place));
            if (mount.type == kernel.type && mount.point.endsWith(kernel.place)
                && mount.point.size() > length && !roots.contains(mount.point.chopped(length)))
                roots.append(mount.point.chopped(length));
        }
    }
    return roots;
}

bool isOtherSystemsPlumbing(const QByteArray &mountPoint, const QList<QByteArray> &roots)
{
    for (const QByteArray &root : roots) {
        for (const char *place : {"/proc", "/sys", "/dev", "/run"}) {
            if (isWithin(mountPoint, root + place))
                return true;
        }
    }
    return false;
}

} // namespace

QList<Volume> parseMountInfo(const QByteArray &text, const QHash<QByteArray, QByteArray> &labels)
{
    return volumesOf(parseMountTable(text), labels);
}

QList<Volume> volumesOf(const QList<Mount> &mounts, const QHash<QByteArray, QByteArray> &labels)
{
    QList<Volume> volumes;
    const QList<QByteArray> roots = otherRoots(mounts);
    for (const Mount &mount : mounts) {
        // The root stays whatever it is, an overlay in a container included.
        if (mount.point != "/"
            && (isPseudo(mount.type.constData()) || isSystemPlace(mount.point)
                || isOtherSystemsPlumbing(mount.point, roots) || isImage(mount.type)
                || isBootPlace(mount.point) || isSubtreeBind(mount.root, mount.superOptions)))
            continue;
        const QByteArray device = mount.source.startsWith('/') ? resolved(mount.source) : mount.source;
        volumes.removeIf([&](const Volume &v) { return v.mountPoint == mount.point; });
        volumes.append({mount.point, labels.value(device)});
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
    assertBlockingAllowed("mountedVolumes");
    QList<Volume> volumes = volumesOf(liveMounts(), readLabels("/dev/disk/by-label"));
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
        const bool holds = isWithin(path, mountPoint);
        if (holds && (best < 0 || mountPoint.size() > volumes.at(best).mountPoint.size()))
            best = i;
    }
    return best;
}

} // namespace platform
