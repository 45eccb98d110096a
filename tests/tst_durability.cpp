// Which file systems a copy flushes before it is done: the devices a fake
// sysfs tree describes, and the machine's own tmpfs, FUSE and loop mounts.
#include "platform/fileops/durability.h"

#include "fatstick.h"
#include "testdir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <thread>

using platform::Durability;

namespace {

std::optional<Durability> durabilityOf(const QByteArray &directory)
{
    return offMainThread([&] { return platform::durabilityOf(directory); });
}

// Runs a tool to its end; why it failed, or nothing.
QString run(const QString &tool, const QStringList &arguments)
{
    const QString program =
        QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (program.isEmpty())
        return tool + " is not installed";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return tool + " failed: " + QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

// A sysfs tree in a temporary directory, laid out as the kernel lays out
// /sys: every block device under devices/ where its bus puts it, reached
// through relative links from dev/block/MAJ:MIN, class/block/<name> and,
// for a whole disk, block/<name>.
class FakeSysfs
{
public:
    bool isValid() const { return m_dir.isValid(); }
    QByteArray root() const { return m_dir.path(); }

    void disk(const QByteArray &path, const QByteArray &device, const QByteArray &removable = "0")
    {
        add(path, device);
        write(path + "/removable", removable);
        link("block/" + name(path), path);
    }
    void partition(const QByteArray &path, const QByteArray &device)
    {
        add(path, device);
        write(path + "/partition", path.right(1));
    }
    // A device's sysfs attribute, as the kernel shows it.
    void write(const QByteArray &path, const QByteArray &value)
    {
        const QByteArray file = m_dir.file("devices/" + path);
        QVERIFY(QDir().mkpath(QFileInfo(QFile::decodeName(file)).path()));
        QVERIFY(TestDir::writeFile(file, value + '\n'));
    }
    // A device-mapper, md or loop device made of `slave`.
    void slave(const QByteArray &holder, const QByteArray &slave)
    {
        link("devices/" + holder + "/slaves/" + name(slave), slave);
        link("devices/" + slave + "/holders/" + name(holder), holder);
    }

private:
    static QByteArray name(const QByteArray &path) { return path.mid(path.lastIndexOf('/') + 1); }

    void add(const QByteArray &path, const QByteArray &device)
    {
        QVERIFY(QDir().mkpath(QFile::decodeName(m_dir.file("devices/" + path))));
        write(path + "/dev", device);
        link("dev/block/" + device, path);
        link("class/block/" + name(path), path);
    }
    void link(const QByteArray &at, const QByteArray &devicePath)
    {
        const QByteArray from = m_dir.file(at);
        const QString directory = QFileInfo(QFile::decodeName(from)).path();
        QVERIFY(QDir().mkpath(directory));
        const QString to = QFile::decodeName(m_dir.file("devices/" + devicePath));
        const QByteArray target = QFile::encodeName(QDir(directory).relativeFilePath(to));
        QVERIFY(::symlink(target.constData(), from.constData()) == 0);
    }

    TestDir m_dir;
};

const QByteArray ahci = "pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda";
const QByteArray usbStick =
    "pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb";
const QByteArray usbDisk =
    "pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc";
const QByteArray cardReader =
    "platform/soc/1c0f000.cardreader/host8/target8:0:0/8:0:0:0/block/sdd";
const QByteArray sdCard =
    "pci0000:00/0000:00:1c.0/0000:02:00.0/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0";
// The same host type carries the eMMC soldered onto a laptop's board, and an
// old card whose type the kernel did not tell.
const QByteArray emmc =
    "pci0000:00/0000:00:1a.0/mmc_host/mmc1/mmc1:0001/block/mmcblk1";
const QByteArray untypedCard =
    "pci0000:00/0000:00:1c.1/0000:03:00.0/mmc_host/mmc2/mmc2:bbbb/block/mmcblk2";
const QByteArray nvme = "pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1";
// An NVMe disk in an enclosure on a Thunderbolt port: PCIe as far as the
// disk's path tells, below a bridge that the firmware marks external.
const QByteArray thunderboltBridge = "pci0000:00/0000:00:07.0/0000:05:00.0";
const QByteArray thunderboltNvme = thunderboltBridge + "/0000:06:00.0/nvme/nvme1/nvme1n1";

// The root file system, on the SATA disk, begins every mount table here.
const QByteArray rootMount = "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n";

QByteArray mountLine(int id, const QByteArray &device, const QByteArray &point,
                     const QByteArray &type, const QByteArray &source)
{
    return QByteArray::number(id) + " 21 " + device + " / " + point + " rw,relatime shared:"
           + QByteArray::number(id) + " - " + type + ' ' + source + " rw\n";
}

const QByteArray stickMount = mountLine(30, "8:17", "/media/stick", "vfat", "/dev/sdb1");

} // namespace

class TestDurability : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void classifiesByDevice_data();
    void classifiesByDevice();
    void pathNoMountHoldsIsFlushed_data();
    void pathNoMountHoldsIsFlushed();
    void classifiesThisMachine();
    void fuseIsFlushed();
    void sysfsRootNamesTheDevices();

private:
    FakeSysfs m_sysfs;
};

void TestDurability::initTestCase()
{
    QVERIFY(m_sysfs.isValid());
    m_sysfs.disk(ahci, "8:0");
    m_sysfs.partition(ahci + "/sda2", "8:2");
    m_sysfs.partition(ahci + "/sda3", "8:3");
    m_sysfs.disk(usbStick, "8:16", "1");
    m_sysfs.partition(usbStick + "/sdb1", "8:17");
    // USB disks and many sticks do not set the removable flag; USB says it.
    m_sysfs.disk(usbDisk, "8:32");
    m_sysfs.partition(usbDisk + "/sdc1", "8:33");
    m_sysfs.write("pci0000:00/0000:00:14.0/usb2/2-2/removable", "unknown");
    m_sysfs.disk(cardReader, "8:48", "1");
    // The MMC driver never sets the removable flag.
    m_sysfs.disk(sdCard, "179:0");
    m_sysfs.partition(sdCard + "/mmcblk0p1", "179:1");
    m_sysfs.write(sdCard.left(sdCard.indexOf("/block/")) + "/type", "SD");
    m_sysfs.disk(emmc, "179:8");
    m_sysfs.partition(emmc + "/mmcblk1p2", "179:10");
    m_sysfs.write(emmc.left(emmc.indexOf("/block/")) + "/type", "MMC");
    m_sysfs.disk(untypedCard, "179:16");
    m_sysfs.disk(nvme, "259:0");
    m_sysfs.partition(nvme + "/nvme0n1p1", "259:1");
    m_sysfs.partition(nvme + "/nvme0n1p2", "259:2");
    m_sysfs.disk(thunderboltNvme, "259:3");
    m_sysfs.write(thunderboltBridge + "/removable", "removable");
    m_sysfs.write(thunderboltBridge + "/0000:06:00.0/removable", "removable");

    m_sysfs.disk("virtual/block/loop0", "7:0");
    m_sysfs.write("virtual/block/loop0/loop/backing_file", "/media/stick/disk.img");
    m_sysfs.partition("virtual/block/loop0/loop0p1", "259:4");
    m_sysfs.disk("virtual/block/loop1", "7:1");
    m_sysfs.write("virtual/block/loop1/loop/backing_file", "/home/me/disk.img");
    m_sysfs.disk("virtual/block/loop2", "7:2");
    m_sysfs.write("virtual/block/loop2/loop/backing_file", "/mnt/loop/disk.img");
    m_sysfs.disk("virtual/block/dm-0", "254:0");
    m_sysfs.write("virtual/block/dm-0/dm/name", "luks-stick");
    m_sysfs.slave("virtual/block/dm-0", usbDisk + "/sdc1");
    m_sysfs.disk("virtual/block/md0", "9:0");
    m_sysfs.slave("virtual/block/md0", ahci + "/sda3");
    m_sysfs.slave("virtual/block/md0", nvme + "/nvme0n1p2");
}

void TestDurability::classifiesByDevice_data()
{
    QTest::addColumn<QByteArray>("mounts");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Durability>("expected");

    const auto flush = Durability::FlushBeforeDone;
    const auto cached = Durability::Cached;
    // Devices a person unplugs.
    QTest::newRow("USB stick partition")
        << stickMount << QByteArray("/media/stick/photos") << flush;
    QTest::newRow("USB disk without the removable flag")
        << mountLine(30, "8:33", "/media/backup", "ext4", "/dev/sdc1")
        << QByteArray("/media/backup") << flush;
    QTest::newRow("SD card")
        << mountLine(30, "179:1", "/media/card", "exfat", "/dev/mmcblk0p1")
        << QByteArray("/media/card/DCIM") << flush;
    QTest::newRow("MMC card of no known type")
        << mountLine(30, "179:16", "/media/card", "vfat", "/dev/mmcblk2")
        << QByteArray("/media/card") << flush;
    QTest::newRow("removable flag on an unknown bus")
        << mountLine(30, "8:48", "/media/cf", "vfat", "/dev/sdd")
        << QByteArray("/media/cf") << flush;
    QTest::newRow("NVMe disk on a Thunderbolt port")
        << mountLine(30, "259:3", "/media/tb", "ext4", "/dev/nvme1n1")
        << QByteArray("/media/tb") << flush;
    // Fixed disks.
    QTest::newRow("SATA disk") << QByteArray() << QByteArray("/home/me") << cached;
    QTest::newRow("NVMe disk")
        << mountLine(30, "259:1", "/data", "xfs", "/dev/nvme0n1p1")
        << QByteArray("/data/films") << cached;
    QTest::newRow("eMMC")
        << mountLine(30, "179:10", "/home", "ext4", "/dev/mmcblk1p2")
        << QByteArray("/home/me") << cached;
    // Layers over block devices.
    QTest::newRow("loop on a USB stick")
        << stickMount + mountLine(31, "7:0", "/mnt/image", "ext4", "/dev/loop0")
        << QByteArray("/mnt/image/etc") << flush;
    QTest::newRow("partition of a loop device on a USB stick")
        << stickMount + mountLine(31, "259:4", "/mnt/part", "ext4", "/dev/loop0p1")
        << QByteArray("/mnt/part") << flush;
    QTest::newRow("loop on the SATA disk")
        << mountLine(31, "7:1", "/mnt/image", "ext4", "/dev/loop1")
        << QByteArray("/mnt/image") << cached;
    QTest::newRow("loop backed by a file on itself")
        << mountLine(31, "7:2", "/mnt/loop", "ext4", "/dev/loop2")
        << QByteArray("/mnt/loop") << cached;
    QTest::newRow("dm-crypt on a USB disk")
        << mountLine(30, "254:0", "/media/secret", "ext4", "/dev/mapper/luks-stick")
        << QByteArray("/media/secret") << flush;
    QTest::newRow("md on fixed disks")
        << mountLine(30, "9:0", "/srv", "ext4", "/dev/md0")
        << QByteArray("/srv") << cached;
    // btrfs shows a device number that no block device has.
    QTest::newRow("btrfs on a USB stick")
        << mountLine(30, "0:52", "/media/stick", "btrfs", "/dev/sdb1")
        << QByteArray("/media/stick") << flush;
    QTest::newRow("btrfs on dm-crypt on a USB disk")
        << mountLine(30, "0:53", "/media/secret", "btrfs", "/dev/mapper/luks-stick")
        << QByteArray("/media/secret/home") << flush;
    // File systems without a block device.
    QTest::newRow("tmpfs")
        << mountLine(30, "0:30", "/run/user/1000", "tmpfs", "tmpfs")
        << QByteArray("/run/user/1000/x") << cached;
    QTest::newRow("FUSE")
        << mountLine(30, "0:55", "/home/me/vault", "fuse.gocryptfs", "/home/me/.vault")
        << QByteArray("/home/me/vault") << flush;
    QTest::newRow("NFS")
        << mountLine(30, "0:60", "/net/home", "nfs4", "server:/export/home")
        << QByteArray("/net/home/me") << flush;
    // Finding the mount that holds the path.
    QTest::newRow("mount point with a space")
        << mountLine(30, "8:17", "/media/me/MY\\040STICK", "vfat", "/dev/sdb1")
        << QByteArray("/media/me/MY STICK/a") << flush;
    QTest::newRow("a name that only begins like the stick's mount point")
        << stickMount << QByteArray("/media/sticker") << cached;
    QTest::newRow("a stick mounted over")
        << stickMount + mountLine(31, "0:30", "/media/stick", "tmpfs", "tmpfs")
        << QByteArray("/media/stick/photos") << cached;
}

void TestDurability::classifiesByDevice()
{
    QFETCH(QByteArray, mounts);
    QFETCH(QByteArray, path);
    QFETCH(Durability, expected);

    const QByteArray mountInfo = rootMount + mounts;
    const QByteArray root = m_sysfs.root();
    QCOMPARE(offMainThread([&] { return platform::durabilityOfPath(path, mountInfo, root); }),
             expected);
}

// A chroot whose root is no mount of its own sees a mount table without
// the root: its files are on a disk that cannot be told.
void TestDurability::pathNoMountHoldsIsFlushed_data()
{
    QTest::addColumn<QByteArray>("mountInfo");

    QTest::newRow("a chroot's table")
        << mountLine(40, "0:41", "/proc", "proc", "proc") + mountLine(41, "0:22", "/sys", "sysfs", "sysfs")
               + mountLine(42, "0:5", "/dev", "devtmpfs", "udev");
    QTest::newRow("a table without a line") << QByteArray("\n");
}

void TestDurability::pathNoMountHoldsIsFlushed()
{
    QFETCH(QByteArray, mountInfo);
    const QByteArray root = m_sysfs.root();
    QCOMPARE(offMainThread([&] { return platform::durabilityOfPath("/home/me", mountInfo, root); }),
             Durability::FlushBeforeDone);
}

// Whatever disk the temporary directory is on, it is classified; memory is never flushed.
void TestDurability::classifiesThisMachine()
{
    TestDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(durabilityOf(dir.path()).has_value());
    QVERIFY(!durabilityOf(dir.path() + "/missing").has_value());

    TestMount memory;
    REQUIRE_MOUNT(memory);
    const auto tmpfs = durabilityOf(memory.path());
    QVERIFY(tmpfs.has_value());
    QCOMPARE(*tmpfs, Durability::Cached);
}

void TestDurability::fuseIsFlushed()
{
    FatStick stick(64);
    REQUIRE_STICK(stick);
    const auto fuse = durabilityOf(stick.path());
    QVERIFY(fuse.has_value());
    QCOMPARE(*fuse, Durability::FlushBeforeDone);
}

// An ext4 image on a real loop device: with the machine's own /sys it is what
// the directory of its backing file is; in a tree that calls that loop
// device removable, it is flushed.
void TestDurability::sysfsRootNamesTheDevices()
{
    TestDir image, point;
    QVERIFY(image.isValid() && point.isValid());
    const QString file = QFile::decodeName(image.file("disk.img"));
    QVERIFY(image.write("disk.img", {}));
    QCOMPARE(::truncate(image.file("disk.img").constData(), 8 << 20), 0);
    QString whyNot = run("mkfs.ext4", {"-q", "-F", file});
    if (whyNot.isEmpty())
        whyNot = run("mount", {"-o", "loop", file, QFile::decodeName(point.path())});
    if (!whyNot.isEmpty())
        QSKIP(qPrintable("no loop device can be mounted here (needs root outside a user "
                         "namespace): " + whyNot));
    const auto unmount = qScopeGuard([&] { ::umount2(point.path().constData(), MNT_DETACH); });
    struct stat st;
    QCOMPARE(::stat(point.path().constData(), &st), 0);
    const QByteArray device = QByteArray::number(major(st.st_dev)) + ':'
                              + QByteArray::number(minor(st.st_dev));
    const QString loop =
        QFileInfo("/sys/dev/block/" + QString::fromLatin1(device)).canonicalFilePath();
    QVERIFY2(loop.contains("/loop"), qPrintable(loop));

    const auto backingDirectory = durabilityOf(image.path());
    QVERIFY(backingDirectory.has_value());
    QCOMPARE(durabilityOf(point.path()), backingDirectory);

    FakeSysfs stickTree;
    stickTree.disk("virtual/block/" + QFile::encodeName(QFileInfo(loop).fileName()), device, "1");
    platform::setSysfsRoot(stickTree.root());
    const auto realSysfs = qScopeGuard([] { platform::setSysfsRoot({}); });
    const auto stick = durabilityOf(point.path());
    QVERIFY(stick.has_value());
    QCOMPARE(*stick, Durability::FlushBeforeDone);
}

QTEST_GUILESS_MAIN(TestDurability)
#include "tst_durability.moc"
