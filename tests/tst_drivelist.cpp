/*
 * Checks the drive list in two layers: the parsing helpers parseMountInfo, readLabels and
 * volumeHolding get literal mount-table text, link directories and volume lists so their filtering
 * and lookups can be checked exactly, while a live DriveList is checked against the real mount
 * table, with tmpfs and bind mounts made where the process may mount. Live tests wait for the
 * list's read signal through settled before looking at its items, whose item data is each mount
 * point as bytes. The changed signal must fire only when another drive is picked, never when
 * mounts come and go.
 */
#include "navigation/drivelist.h"
#include "platform/paths.h"
#include "platform/devices/volumes.h"

#include "testdir.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <sys/mount.h>
#include <unistd.h>

using platform::Volume;

namespace {

// Mount points in the order parseMountInfo returns them; the label test lists stick before photos
// yet expects photos first, so results come sorted and the order is part of each comparison.
QByteArrayList mountPoints(const QList<Volume> &volumes)
{
    QByteArrayList points;
    for (const Volume &volume : volumes)
        points.append(volume.mountPoint);
    return points;
}

// Item data, the mount point as bytes, rather than the display text, so escaped or labelled names
// still compare exactly.
QByteArrayList drives(const DriveList &list)
{
    QByteArrayList points;
    for (int i = 0; i < list.count(); ++i)
        points.append(list.itemData(i).toByteArray());
    return points;
}

// Changes the working directory for as long as it lives.
class WorkingDirectory
{
public:
    // Saves the current directory before changing it, so the destructor can go back whether or not
    // chdir succeeded; isValid reports whether it did.
    explicit WorkingDirectory(const QByteArray &path) : m_saved(platform::currentDirectory())
    {
        m_ok = ::chdir(path.constData()) == 0;
    }
    ~WorkingDirectory()
    {
        // Runs however the test ends, including an early return from a failed check, so later
        // tests start in the saved directory.
        if (::chdir(m_saved.constData()) != 0)
            qWarning("cannot return to %s", m_saved.constData());
    }
    bool isValid() const { return m_ok; }

private:
    QByteArray m_saved;
    bool m_ok = false;
};

// A root line in mountinfo form: mount id, parent id, device, root within the file system, mount
// point, options, optional fields, the dash, type, source and super options. Most table rows start
// with it.
const QByteArray sda = "28 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n";

// Waits until the list shows its next reading of the mount table.
bool settled(DriveList &list)
{
    // The spy exists before the wait, so only a read that ends after this call counts; waits up to
    // seven seconds and returns false if none comes.
    QSignalSpy read(&list, &DriveList::read);
    return read.wait(7000);
}

} // namespace

class TestDriveList : public QObject
{
    Q_OBJECT

private slots:
    void mountTableKeepsOnlyUserFileSystems_data();
    void mountTableKeepsOnlyUserFileSystems();
    void labelsComeFromTheLabelDirectory();
    void volumeHoldingIsTheDeepestMountPoint_data();
    void volumeHoldingIsTheDeepestMountPoint();

    void listsNoPseudoFileSystems();
    void bindMountOfASubtreeIsNoDrive();
    void startsOnTheFileSystemOfTheWorkingDirectory();
    void followsMountsWithoutBeingOpened();
    void mountPointKeepsItsBytes();
    void driveThatWentAwayStaysCurrent();
    void pickingAnotherDriveRaisesChanged();
};

void TestDriveList::mountTableKeepsOnlyUserFileSystems_data()
{
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("pseudo file systems left out")
        << sda + "22 28 0:21 / /proc rw - proc proc rw\n"
                 "23 28 0:22 / /sys rw - sysfs sysfs rw\n"
                 "33 32 0:30 / /sys/fs/cgroup/cpu rw - cgroup cgroup rw,cpu\n"
                 "42 32 0:39 / /sys/fs/cgroup/unified rw - cgroup2 cgroup2 rw\n"
                 "27 24 0:25 / /dev/pts rw - devpts devpts rw\n"
                 "44 24 0:40 / /dev/mqueue rw - mqueue mqueue rw\n"
                 "45 1 0:41 / /mnt/trace rw - tracefs tracefs rw\n"
                 "46 1 0:42 / /home rw - ext4 /dev/sda2 rw\n"
        << QByteArrayList{"/", "/home"};
    QTest::newRow("system places left out, media kept")
        << sda + "26 24 0:24 / /dev/shm rw - tmpfs tmpfs rw\n"
                 "32 23 0:29 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
                 "50 1 0:50 / /run rw - tmpfs tmpfs rw\n"
                 "51 50 0:51 / /run/user/1000 rw - tmpfs tmpfs rw\n"
                 "52 50 8:17 / /run/media/ann/STICK rw - vfat /dev/sdb1 rw\n"
                 "53 1 8:18 / /media/ann/DISK rw - exfat /dev/sdb2 rw\n"
                 "54 1 0:52 / /tmp rw - tmpfs tmpfs rw\n"
        << QByteArrayList{"/", "/media/ann/DISK", "/run/media/ann/STICK", "/tmp"};
    // Mount points use octal escapes for space, tab and backslash, which must come back as those
    // bytes; the optional fields shared:7 master:2 before the dash must not shift the type and
    // source.
    QTest::newRow("escaped mount points and optional fields")
        << sda + "60 1 8:3 / /mnt/my\\040disk rw shared:7 master:2 - ext4 /dev/sda3 rw\n"
                 "61 1 8:4 / /mnt/tab\\011back\\134slash rw - ext4 /dev/sda4 rw\n"
        << QByteArrayList{"/", "/mnt/my disk", "/mnt/tab\tback\\slash"};
    // The second mount is stacked on the first at /data; one entry results, not two.
    QTest::newRow("a mount point mounted over is listed once")
        << sda + "70 1 8:5 / /data rw - ext4 /dev/sda5 rw\n"
                 "71 70 8:6 / /data rw - ext4 /dev/sda6 rw\n"
        << QByteArrayList{"/", "/data"};
    // Expected: subtree binds (/var/www, /mnt/tmpbind, /music), the overlay, the squashfs and
    // /boot with /boot/efi are dropped; /home, whose mount root matches its subvol option,
    // /mnt/ram and /bootstrap stay, the last showing that a name merely starting with /boot is
    // kept.
    QTest::newRow("plumbing left out, real file systems kept")
        << sda + "100 1 8:9 /srv/www /var/www rw - ext4 /dev/sda9 rw\n"
                 "101 1 0:60 /deep /mnt/tmpbind rw - tmpfs tmpfs rw\n"
                 "102 1 0:61 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw,lowerdir=/a\n"
                 "103 1 7:0 / /snapshots/core rw - squashfs /dev/loop0 ro\n"
                 "104 1 8:10 / /boot rw - ext4 /dev/sda10 rw\n"
                 "105 104 8:11 / /boot/efi rw - vfat /dev/sda11 rw\n"
                 "106 1 0:62 / /mnt/ram rw - tmpfs tmpfs rw\n"
                 "107 1 0:63 /@home /home rw - btrfs /dev/sdc1 rw,subvolid=256,subvol=/@home\n"
                 "108 1 0:63 /@home/ann/music /music rw - btrfs /dev/sdc1 rw,subvolid=256,subvol=/@home\n"
                 "109 1 0:64 / /bootstrap rw - ext4 /dev/sdd1 rw\n"
        << QByteArrayList{"/", "/bootstrap", "/home", "/mnt/ram"};
    // The root is kept though it is an overlay, while /work, the bind of a subtree, is dropped.
    QTest::newRow("the root is kept, even as an overlay or a bind mount")
        << QByteArray("28 1 0:40 / / rw - overlay overlay rw,lowerdir=/l\n"
                      "29 1 254:0 /var/lib/box /work rw - ext4 /dev/vda rw\n")
        << QByteArrayList{"/"};
    // Under /srv/box, itself kept, proc, dev, dev/shm and run are dropped like the host's own
    // places, but tmp is kept as /tmp is; the two entries under the home directory stay, being no
    // such places.
    QTest::newRow("another system's plumbing left out, its own places kept")
        << sda + "110 1 8:12 / /srv/box rw - ext4 /dev/sda12 rw\n"
                 "111 110 0:70 / /srv/box/proc rw - proc proc rw\n"
                 "112 110 0:5 / /srv/box/dev rw - devtmpfs udev rw\n"
                 "113 112 0:71 / /srv/box/dev/shm rw - tmpfs tmpfs rw\n"
                 "114 110 0:72 / /srv/box/run rw - tmpfs tmpfs rw\n"
                 "115 110 0:73 / /srv/box/tmp rw - tmpfs tmpfs rw\n"
                 "116 1 0:74 / /home/ann/dev rw - fuse.sshfs ann@host: rw\n"
                 "117 1 0:75 / /home/ann/run rw - tmpfs tmpfs rw\n"
        << QByteArrayList{"/", "/home/ann/dev", "/home/ann/run", "/srv/box", "/srv/box/tmp"};
    // The root is kept even when its mount root is a subtree of the device.
    QTest::newRow("root from a subtree")
        << QByteArray("28 1 254:0 /containers/one / rw - ext4 /dev/vda rw\n")
        << QByteArrayList{"/"};
    // An empty line, a line cut short, text with no fields and a line with no dash are each
    // skipped, and the root line before them survives.
    QTest::newRow("broken lines skipped")
        << sda + "\n80 1 8:7 / /half rw\ngarbage\n81 1 8:8 / /nodash rw ext4 /dev/x rw\n"
        << QByteArrayList{"/"};
}

void TestDriveList::mountTableKeepsOnlyUserFileSystems()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArrayList, expected);
    // No labels are passed, so only the mount points are compared.
    QCOMPARE(mountPoints(platform::parseMountInfo(table, {})), expected);
}

void TestDriveList::labelsComeFromTheLabelDirectory()
{
    // Stand-ins for device nodes, and links to them named by label the way
    // udev writes them: unsafe bytes as \xNN.
    TestDir dir;
    QVERIFY(dir.mkdir("dev") && dir.mkdir("by-label") && dir.mkdir("mapper"));
    QVERIFY(dir.write("dev/sdb1", {}) && dir.write("dev/sdc1", {}));
    QCOMPARE(::symlink("../dev/sdb1", dir.file("by-label/MY\\x20STICK").constData()), 0);
    QCOMPARE(::symlink("../dev/sdc1", dir.file("by-label/photos").constData()), 0);
    // A source that is itself a link to the device, as /dev/mapper names are.
    QCOMPARE(::symlink("../dev/sdc1", dir.file("mapper/vault").constData()), 0);

    // Built from the links in the test's by-label directory; the MY STICK expectation shows \x20
    // in a link name becoming a space.
    const QHash<QByteArray, QByteArray> labels = platform::readLabels(dir.file("by-label"));
    const QByteArray table = sda + "90 1 8:17 / /media/stick rw - vfat " + dir.file("dev/sdb1")
                             + " rw\n91 1 8:33 / /media/photos rw - ext4 "
                             + dir.file("mapper/vault") + " rw\n";
    // The photos volume's source is the mapper link, not the device itself, yet it gets the label
    // photos, as checked below.
    const QList<Volume> volumes = platform::parseMountInfo(table, labels);

    QCOMPARE(volumes.size(), 3);
    // The root's source has no link in the label directory, so it has no label.
    QCOMPARE(volumes.at(0).label, QByteArray());
    QCOMPARE(volumes.at(1).mountPoint, QByteArray("/media/photos"));
    QCOMPARE(volumes.at(1).label, QByteArray("photos"));
    QCOMPARE(volumes.at(2).mountPoint, QByteArray("/media/stick"));
    QCOMPARE(volumes.at(2).label, QByteArray("MY STICK"));
}

void TestDriveList::volumeHoldingIsTheDeepestMountPoint_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("root itself") << QByteArray("/") << QByteArray("/");
    QTest::newRow("mount point itself") << QByteArray("/mnt") << QByteArray("/mnt");
    QTest::newRow("nested mount") << QByteArray("/mnt/a/x/y") << QByteArray("/mnt/a");
    QTest::newRow("name sharing a prefix") << QByteArray("/mnt/ab") << QByteArray("/mnt");
    QTest::newRow("elsewhere") << QByteArray("/home/ann") << QByteArray("/");
}

void TestDriveList::volumeHoldingIsTheDeepestMountPoint()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, expected);
    // Three nested mount points: /mnt/ab must map to /mnt, not /mnt/a, so a match needs whole path
    // components, not a shared prefix.
    const QList<Volume> volumes{{"/", {}}, {"/mnt", {}}, {"/mnt/a", {}}};
    const int index = platform::volumeHolding(volumes, path);
    QVERIFY(index >= 0);
    QCOMPARE(volumes.at(index).mountPoint, expected);
}

void TestDriveList::listsNoPseudoFileSystems()
{
    DriveList list;
    QVERIFY(settled(list));
    const QByteArrayList points = drives(list);
    QVERIFY(points.contains("/"));
    for (const QByteArray &point : points) {
        // Neither the places themselves nor anything below them; appending '/' keeps a name such
        // as /device from counting as under /dev.
        for (const char *place : {"/proc", "/sys", "/dev"})
            QVERIFY2(point != place && !point.startsWith(QByteArray(place) + '/'), point);
    }
}

void TestDriveList::bindMountOfASubtreeIsNoDrive()
{
    TestMount disk("size=64k");
    REQUIRE_MOUNT(disk);
    TestDir dir;
    QVERIFY(dir.mkdir("again") && dir.mkdir("whole"));
    QVERIFY(TestDir::writeFile(disk.path() + "/marker", "x"));
    QCOMPARE(::mkdir((disk.path() + "/sub").constData(), 0755), 0);
    // sub bound onto again is a subtree bind and must not be listed, while the whole file system
    // bound onto whole must be.
    QCOMPARE(::mount((disk.path() + "/sub").constData(), dir.file("again").constData(), nullptr,
                     MS_BIND, nullptr), 0);
    // The whole file system bound elsewhere is still a drive.
    QCOMPARE(::mount(disk.path().constData(), dir.file("whole").constData(), nullptr, MS_BIND,
                     nullptr), 0);
    // Declared after disk and dir, so it runs before they are destroyed, detaching both binds even
    // when a check fails.
    const auto unbind = qScopeGuard([&] {
        ::umount2(dir.file("again").constData(), MNT_DETACH);
        ::umount2(dir.file("whole").constData(), MNT_DETACH);
    });

    DriveList list;
    QVERIFY(settled(list));
    const QByteArrayList points = drives(list);
    QVERIFY(points.contains("/"));
    QVERIFY(points.contains(disk.path()));
    QVERIFY(points.contains(dir.file("whole")));
    QVERIFY(!points.contains(dir.file("again")));
}

void TestDriveList::startsOnTheFileSystemOfTheWorkingDirectory()
{
    TestMount mount;
    REQUIRE_MOUNT(mount);
    const QByteArray inside = mount.path() + "/deep/er";
    QCOMPARE(::mkdir((mount.path() + "/deep").constData(), 0755), 0);
    QCOMPARE(::mkdir(inside.constData(), 0755), 0);
    // The working directory is two levels inside the mount, so the first drive chosen must be the
    // deepest mount point holding it, not the root.
    WorkingDirectory cwd(inside);
    QVERIFY(cwd.isValid());

    DriveList list;
    QVERIFY(settled(list));
    QCOMPARE(list.drive(), mount.path());
}

void TestDriveList::followsMountsWithoutBeingOpened()
{
    DriveList list;
    QVERIFY(settled(list));
    const QByteArray before = list.drive();
    QSignalSpy changed(&list, &DriveList::changed);

    // A stick plugged in shows, one pulled out goes, and the current drive
    // stays current throughout.
    auto mount = std::make_unique<TestMount>();
    // Held by a unique_ptr so reset can unmount it partway through the test.
    REQUIRE_MOUNT(*mount);
    const QByteArray point = mount->path();
    // QTRY_VERIFY, because the list picks up the new mount on a later reading of its own, with
    // nothing asked of it.
    QTRY_VERIFY(drives(list).contains(point));
    QCOMPARE(list.drive(), before);
    mount.reset();
    QTRY_VERIFY(!drives(list).contains(point));
    QCOMPARE(list.drive(), before);
    QCOMPARE(changed.count(), 0);
}

void TestDriveList::mountPointKeepsItsBytes()
{
    TestDir dir;
    // Every byte that the mount table escapes, and one that is not UTF-8.
    const QByteArray point = dir.file("a b\tc\\d\ne\xe9");
    QCOMPARE(::mkdir(point.constData(), 0755), 0);
    TestMount mount("size=64k", point);
    if (!mount.isMounted())
        QSKIP("mounting a tmpfs is not permitted here");

    DriveList list;
    QVERIFY(settled(list));
    QVERIFY(drives(list).contains(point));
    // findData with the raw bytes selects the item, since item data keeps every byte of the mount
    // point.
    list.setCurrentIndex(list.findData(point));
    QCOMPARE(list.drive(), point);
    // The text shows tab, backslash, newline and the non-UTF-8 byte as escapes, while the space
    // stays as it is; the directory part is decoded with QFile::decodeName.
    QCOMPARE(list.currentText(), QFile::decodeName(dir.path()) + QStringLiteral("/a b\\tc\\\\d\\ne\\xE9"));
}

void TestDriveList::driveThatWentAwayStaysCurrent()
{
    TestDir dir;
    QVERIFY(dir.mkdir("stick"));
    TestMount mount("size=64k", dir.file("stick"));
    if (!mount.isMounted())
        QSKIP("mounting a tmpfs is not permitted here");
    DriveList list;
    QVERIFY(settled(list));
    list.setCurrentIndex(list.findData(dir.file("stick")));
    QCOMPARE(list.drive(), dir.file("stick"));
    QSignalSpy changed(&list, &DriveList::changed);

    // Unmounted while current; the next reading must keep it listed and selected.
    mount.unmount();
    QVERIFY(settled(list));
    QCOMPARE(list.drive(), dir.file("stick"));
    QCOMPARE(changed.count(), 0);

    // Once another drive is picked, the next reading drops it.
    list.setCurrentIndex(list.findData(QByteArray("/")));
    // reread asks for a fresh reading now; the drive is no longer current, so this reading drops
    // it.
    list.reread();
    QVERIFY(settled(list));
    QVERIFY(!drives(list).contains(dir.file("stick")));
}

void TestDriveList::pickingAnotherDriveRaisesChanged()
{
    const QList<Volume> volumes{{"/", {}}, {"/media/one", "ONE"}, {"/media/two", {}}};
    DriveList list;
    // A fixed volume source replaces the mount table, so the items are exactly these three in this
    // order.
    list.setVolumeSource([volumes] { return volumes; });
    QVERIFY(settled(list));
    list.setCurrentIndex(0);
    QSignalSpy changed(&list, &DriveList::changed);

    // Down moves to the next item, which counts as picking it and raises changed once.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.drive(), QByteArray("/media/one"));
    // The mount point and the label are each wrapped in U+2068 and U+2069 directional isolates,
    // the label in brackets after two spaces, so right-to-left text in one cannot reorder the
    // other.
    QCOMPARE(list.currentText(), QStringLiteral("\u2068/media/one\u2069  [\u2068ONE\u2069]"));

    // Picking the drive that is already current is no change.
    list.setCurrentIndex(1);
    // Index 1 is already current, so the count stays at one.
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestDriveList)
#include "tst_drivelist.moc"
