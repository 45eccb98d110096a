#include "platform/fileops/durability.h"

#include "platform/blockingcall.h"
#include "platform/devices/mounttable.h"
#include "platform/paths.h"
#include "platform/readfile.h"

#include <QList>
#include <QMutex>
#include <QSet>

#include <libmount.h>

#include <dirent.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// The mount with the longest mount point that holds `path`; of two on the
// same point the later one, which hides the other.
const Mount *mountHolding(const QList<Mount> &mounts, const QByteArray &path)
{
    const Mount *best = nullptr;
    for (const Mount &mount : mounts) {
        const bool holds = isWithin(path, mount.point);
        if (holds && (!best || mount.point.size() >= best->point.size()))
            best = &mount;
    }
    return best;
}

// close() and fsync() are where these report that a write did not make it.
bool reportsErrorsLate(const QByteArray &type)
{
    static const QSet<QByteArray> network = {
        "ceph", "coda", "lustre", "orangefs", "beegfs", "gpfs", "ocfs2", "gfs2",
        // a host's directory shared into a virtual machine, as 9p is
        "virtiofs",
    };
    return mnt_fstype_is_netfs(type.constData()) || network.contains(type) || type == "fuse"
           || type == "fuseblk" || type.startsWith("fuse.");
}

// Whether `name` is `bus` followed by a number, as the kernel names a host.
bool isNumbered(const QByteArray &name, const QByteArray &bus)
{
    bool numbered = false;
    if (name.startsWith(bus))
        name.mid(bus.size()).toUInt(&numbered);
    return numbered;
}

// A directory along a device's sysfs path that is a bus a person plugs disks
// into: a USB root hub, an MMC/SD or Memory Stick host, a FireWire node or
// controller, anything of Thunderbolt's.
bool isPluggableBus(const QByteArray &name)
{
    for (const QByteArray bus : {"usb", "mmc", "memstick", "fw", "fw-host"}) {
        if (isNumbered(name, bus))
            return true;
    }
    return name.contains("firewire") || name.contains("ieee1394") || name.contains("thunderbolt");
}

QByteArray resolved(const QByteArray &path)
{
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.constData(), nullptr),
                                                      &std::free);
    return real ? QByteArray(real.get()) : QByteArray();
}

QByteArray attribute(const QByteArray &path)
{
    return readFile(path).trimmed();
}

// An MMC host also carries the eMMC soldered onto a board, which its card
// directory, the one under the host, types as "MMC" where an SD card says
// "SD". A card whose type cannot be read counts as plugged in.
bool isSolderedCard(const QByteArray &host, const QByteArray &card)
{
    return isNumbered(host.mid(host.lastIndexOf('/') + 1), "mmc") && attribute(card + "/type") == "MMC";
}

bool exists(const QByteArray &path)
{
    return ::access(path.constData(), F_OK) == 0;
}

QByteArrayList entries(const QByteArray &directory)
{
    QByteArrayList names;
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(directory.constData()), &::closedir);
    while (const dirent *entry = dir ? ::readdir(dir.get()) : nullptr) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    return names;
}

// Follows one file system down through its block devices. Each device is
// looked at once, so a loop device backed by a file on itself, or a sysfs
// tree that links in a circle, ends; and no deeper than a real stack goes.
class Classifier
{
public:
    Classifier(const QByteArray &mountInfo, const QByteArray &sysfsRoot)
        : m_mounts(parseMountTable(mountInfo)), m_sysfs(resolved(sysfsRoot))
    {
    }

    Durability ofPath(const QByteArray &path)
    {
        // In a chroot whose root is no mount of its own, the table lists
        // nothing that holds the root's files: that disk cannot be told.
        const Mount *mount = mountHolding(m_mounts, path);
        if (!mount)
            return Durability::FlushBeforeDone;
        if (reportsErrorsLate(mount->type))
            return Durability::FlushBeforeDone;
        return ofDevice(deviceOf(*mount));
    }

private:
    static constexpr int maxDepth = 16;

    // btrfs shows a device number that no block device has; its source still
    // names the device, by its kernel name or its device-mapper name.
    QByteArray deviceOf(const Mount &mount) const
    {
        if (major(mount.device) != 0)
            return m_sysfs + "/dev/block/" + QByteArray::number(major(mount.device)) + ':'
                   + QByteArray::number(minor(mount.device));
        if (!mount.source.startsWith("/dev/"))
            return {};
        const QByteArray name = mount.source.mid(mount.source.lastIndexOf('/') + 1);
        if (!mount.source.startsWith("/dev/mapper/"))
            return m_sysfs + "/class/block/" + name;
        for (const QByteArray &device : entries(m_sysfs + "/block")) {
            if (attribute(m_sysfs + "/block/" + device + "/dm/name") == name)
                return m_sysfs + "/block/" + device;
        }
        return {};
    }

    Durability ofDevice(const QByteArray &link)
    {
        QByteArray device = resolved(link);
        if (m_sysfs.isEmpty() || device.isEmpty() || m_depth >= maxDepth || m_seen.contains(device))
            return Durability::Cached;
        m_seen.insert(device);
        if (exists(device + "/partition"))
            device = device.left(device.lastIndexOf('/'));
        if (isPluggedIn(device))
            return Durability::FlushBeforeDone;
        ++m_depth;
        const Durability below = ofLayersBelow(device);
        --m_depth;
        return below;
    }

    // The disks a device-mapper or md device is made of, or a loop device's backing file.
    Durability ofLayersBelow(const QByteArray &device)
    {
        for (const QByteArray &slave : entries(device + "/slaves")) {
            if (ofDevice(device + "/slaves/" + slave) == Durability::FlushBeforeDone)
                return Durability::FlushBeforeDone;
        }
        const QByteArray backingFile = attribute(device + "/loop/backing_file");
        return backingFile.isEmpty() ? Durability::Cached : ofPath(backingFile);
    }

    // A device and its parents up to the bus: a pluggable bus on the way, or
    // a removable flag, "1" on a disk and "removable" on a USB or PCI device
    // (a PCIe disk behind a Thunderbolt port is one).
    bool isPluggedIn(const QByteArray &device) const
    {
        const QByteArray top = m_sysfs + "/devices";
        QByteArray below;
        for (QByteArray at = device; at.startsWith(top + '/'); at.truncate(at.lastIndexOf('/'))) {
            const QByteArray removable = attribute(at + "/removable");
            if (removable == "1" || removable == "removable"
                || (isPluggableBus(at.mid(at.lastIndexOf('/') + 1)) && !isSolderedCard(at, below)))
                return true;
            below = at;
        }
        return false;
    }

    QList<Mount> m_mounts;
    QByteArray m_sysfs;
    QSet<QByteArray> m_seen;
    int m_depth = 0;
};

QMutex sysfsRootLock;
QByteArray sysfsRootPath = "/sys";

QByteArray sysfsRoot()
{
    QMutexLocker lock(&sysfsRootLock);
    return sysfsRootPath;
}

} // namespace

Durability durabilityOfPath(const QByteArray &path, const QByteArray &mountInfo,
                            const QByteArray &sysfsRoot)
{
    assertBlockingAllowed("durabilityOfPath");
    return Classifier(mountInfo, sysfsRoot).ofPath(path);
}

std::optional<Durability> durabilityOf(const QByteArray &directory)
{
    assertBlockingAllowed("durabilityOf");
    const QByteArray path = resolved(directory);
    const QByteArray mountInfo = readMountTable();
    if (path.isEmpty() || mountInfo.isEmpty())
        return std::nullopt;
    return durabilityOfPath(path, mountInfo, sysfsRoot());
}

void setSysfsRoot(const QByteArray &root)
{
    QMutexLocker lock(&sysfsRootLock);
    sysfsRootPath = root.isEmpty() ? QByteArray("/sys") : root;
}

} // namespace platform
