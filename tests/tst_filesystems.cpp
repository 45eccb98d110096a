// Copies and moves onto real file systems, each mounted by the test: tmpfs,
// FAT through FUSE (also answering as the kernel's FAT does), and the
// kernel's FAT, btrfs and XFS on loop devices. One test function per file
// system, so that each one that cannot be had here is reported on its own.
#include "platform/devices/fileinfo.h"
#include "platform/fileops/fileops.h"

#include "testdir.h"

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <acl/libacl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/syscall.h>
#include <sys/xattr.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <thread>

using platform::Replace;
using platform::TransferError;

// An error as QCOMPARE shows it: its category and message.
template<>
char *QTest::toString(const std::error_code &ec)
{
    if (!ec)
        return qstrdup("success");
    return qstrdup((ec.category().name() + std::string(": ") + ec.message()).c_str());
}

// No real file system refuses both copy_file_range and sendfile, so the FUSE
// rows refuse them here, as the kernel does for files it cannot splice, and
// the copy falls back to its read/write loop for real.
static bool refuseKernelCopies = false;

extern "C" ssize_t copy_file_range(int in, off64_t *inOffset, int out, off64_t *outOffset,
                                   size_t length, unsigned int flags)
{
    if (refuseKernelCopies) {
        errno = EINVAL;
        return -1;
    }
    return ::syscall(SYS_copy_file_range, in, inOffset, out, outOffset, length, flags);
}

extern "C" ssize_t sendfile(int out, int in, off_t *offset, size_t count) __THROW
{
    if (refuseKernelCopies) {
        errno = EINVAL;
        return -1;
    }
    return ::syscall(SYS_sendfile, out, in, offset, count);
}

// The kernel's vfat refuses a mode or an owner it cannot hold with EPERM,
// where FAT through FUSE says ENOSYS. No vfat can be mounted on every
// machine, so the rows of FAT as the kernel answers refuse them here.
static bool refuseModesAsVfat = false;

extern "C" int fchmod(int fd, mode_t mode) __THROW
{
    if (refuseModesAsVfat) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) __THROW
{
    if (refuseModesAsVfat) {
        errno = EPERM;
        return -1;
    }
    return int(::syscall(SYS_fchown, fd, owner, group));
}

namespace {

constexpr qint64 mib = 1 << 20;

// FatAsVfat: FAT through FUSE, refusing modes and owners as the kernel's vfat does.
enum class Fs { Tmpfs, Fat, FatAsVfat, Vfat, Btrfs, Xfs };

// What each file system can hold. FAT holds neither holes, nor modes, owners,
// extended attributes or ACLs, and its times are coarse. FUSE reports a
// failed write only when flushed, so a copy onto it is flushed before it is
// done; the others here are on loop devices over a fixed disk, or in memory.
struct Traits
{
    bool holes;
    bool posix; // owners, permission bits and exact times
    bool xattrs;
    bool clones;
    bool flushedBeforeDone;
};

Traits traitsOf(Fs fs)
{
    switch (fs) {
    case Fs::Tmpfs:
        return {true, true, true, false, false};
    case Fs::Fat:
    case Fs::FatAsVfat:
        return {false, false, false, false, true};
    case Fs::Vfat:
        return {false, false, false, false, false};
    case Fs::Btrfs:
    case Fs::Xfs:
        break;
    }
    return {true, true, true, true, false};
}

QString run(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty()
        && QStandardPaths::findExecutable(program, {"/sbin", "/usr/sbin"}).isEmpty())
        return program + " is not installed";
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return program + " failed: " + QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

// A file system of the given kind, mounted on a temporary directory for as
// long as it lives; loop and FUSE file systems live in an image file.
class FileSystem
{
public:
    explicit FileSystem(Fs fs)
    {
        if (fs == Fs::Tmpfs) {
            m_tmpfs = std::make_unique<TestMount>("size=64m");
            if (!m_tmpfs->isMounted())
                m_whyNot = "mounting a tmpfs is not permitted here";
            return;
        }
        QVERIFY(m_point.isValid() && m_image.isValid());
        const QString image = QFile::decodeName(m_image.file("image"));
        const QString point = QFile::decodeName(m_point.path());
        if (!m_image.write("image", {})
            || ::truncate(m_image.file("image").constData(), fs == Fs::Xfs ? 320 * mib : 128 * mib)
                   != 0) {
            m_whyNot = "cannot make an image file";
            return;
        }
        switch (fs) {
        case Fs::Fat:
        case Fs::FatAsVfat:
            m_whyNot = run("mkfs.vfat", {image});
            if (m_whyNot.isEmpty())
                m_whyNot = run("fusefat", {"-o", "rw+", image, point});
            break;
        case Fs::Vfat:
            m_whyNot = run("mkfs.vfat", {image});
            break;
        case Fs::Btrfs:
            m_whyNot = run("mkfs.btrfs", {"-q", image});
            break;
        case Fs::Xfs:
            m_whyNot = run("mkfs.xfs", {"-q", image});
            break;
        case Fs::Tmpfs:
            break;
        }
        // mount(8) frees the loop device itself when the file system goes.
        if (m_whyNot.isEmpty() && fs != Fs::Fat && fs != Fs::FatAsVfat)
            m_whyNot = run("mount", {"-o", "loop", image, point});
        m_mounted = m_whyNot.isEmpty();
        // fusefat exits 0 even when it could not open /dev/fuse: only a new
        // device under the mount point shows that something was mounted.
        if (m_mounted && !isMountPoint(m_point.path())) {
            m_mounted = false;
            m_whyNot = "nothing was mounted (is /dev/fuse open to this user?)";
        }
    }
    ~FileSystem()
    {
        if (m_mounted)
            ::umount2(m_point.path().constData(), MNT_DETACH);
    }
    FileSystem(const FileSystem &) = delete;
    FileSystem &operator=(const FileSystem &) = delete;

    QString whyNot() const { return m_whyNot; }
    QByteArray path() const { return m_tmpfs ? m_tmpfs->path() : m_point.path(); }

private:
    static bool isMountPoint(const QByteArray &path)
    {
        struct stat point, parent;
        return ::stat(path.constData(), &point) == 0
               && ::stat((path + "/..").constData(), &parent) == 0
               && point.st_dev != parent.st_dev;
    }

    std::unique_ptr<TestMount> m_tmpfs;
    TestDir m_image;
    TestDir m_point;
    QString m_whyNot;
    bool m_mounted = false;
};

QByteArray pattern(qsizetype size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed;
    for (char &c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return data;
}

// An 8 MiB file with 3 MiB of data, a hole, 100 KiB of data and a hole at
// its end, where the file system can hold holes.
bool writeSparse(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray first = pattern(3 * mib, 1), second = pattern(100 << 10, 2);
    bool ok = ::pwrite(fd, first.constData(), size_t(first.size()), 0) == first.size()
              && ::pwrite(fd, second.constData(), size_t(second.size()), 5 * mib) == second.size()
              && (::ftruncate(fd, 8 * mib) == 0 // FAT through FUSE extends only by writing
                  || ::pwrite(fd, "", 1, 8 * mib - 1) == 1);
    return ::close(fd) == 0 && ok;
}

struct stat statOf(const QByteArray &path)
{
    struct stat st {};
    ::stat(path.constData(), &st);
    return st;
}

QByteArray xattr(const QByteArray &path, const char *name)
{
    char value[256];
    const ssize_t n = ::getxattr(path.constData(), name, value, sizeof value);
    return n < 0 ? QByteArray() : QByteArray(value, n);
}

QByteArray aclText(const QByteArray &path)
{
    const acl_t acl = ::acl_get_file(path.constData(), ACL_TYPE_ACCESS);
    if (!acl)
        return {};
    char *text = ::acl_to_any_text(acl, nullptr, ',', 0);
    const QByteArray result(text);
    ::acl_free(text);
    ::acl_free(acl);
    return result;
}

// Gives the source what a move should bring along, each piece where this
// process may set it; what it could not set is simply absent on the source.
void dressSource(const QByteArray &path)
{
    [[maybe_unused]] const int owned = ::chown(path.constData(), 1000, 1000);
    ::setxattr(path.constData(), "user.xdg.comment", "kept", 4, 0);
    ::setxattr(path.constData(), "trusted.kelvarn", "root only", 9, 0);
    if (const acl_t acl = ::acl_from_text("u::rwx,u:1234:r--,g::r-x,m::r-x,o::---")) {
        ::acl_set_file(path.constData(), ACL_TYPE_ACCESS, acl);
        ::acl_free(acl);
    }
    // The set-gid bit after the owner: a change of owner clears it.
    ::chmod(path.constData(), 02750);
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
    ::utimensat(AT_FDCWD, path.constData(), times, 0);
}

// True when the file's first extent is shared with another file: a clone.
bool firstExtentShared(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A fiemap with room for one extent after it.
    alignas(struct fiemap) char buffer[sizeof(struct fiemap) + sizeof(struct fiemap_extent)] = {};
    auto *map = reinterpret_cast<struct fiemap *>(buffer);
    map->fm_length = FIEMAP_MAX_OFFSET;
    map->fm_flags = FIEMAP_FLAG_SYNC;
    map->fm_extent_count = 1;
    const bool ok = ::ioctl(fd, FS_IOC_FIEMAP, map) == 0 && map->fm_mapped_extents == 1;
    ::close(fd);
    return ok && (map->fm_extents[0].fe_flags & FIEMAP_EXTENT_SHARED);
}

// Remembers the last progress, and runs `hook` once, at the first report.
class Watch : public platform::TransferProgress
{
public:
    void progressed(qint64 done, qint64 total) override
    {
        lastDone = done;
        lastTotal = total;
        if (hook)
            std::exchange(hook, nullptr)();
    }
    void flushing() override { flushed = true; }
    void published(platform::Publication) override { wasPublished = true; }
    std::function<void()> hook;
    bool flushed = false;
    bool wasPublished = false;
    qint64 lastDone = -1;
    qint64 lastTotal = -1;
};

enum class Op {
    CopyNew,
    CopyOver,
    CopyWithin,
    Move,
    MoveWithinNeverReplacing,
    CopyOntoNameTakenMeanwhile,
    CopyNeverOntoNameTakenMeanwhile,
    MoveOfSourceGrownMeanwhile,
    CopyOverFileReplacedSinceSeen,
};

} // namespace

Q_DECLARE_METATYPE(Op)

class TestFileSystems : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase();
    void tmpfs_data() { operations(); }
    void tmpfs() { check(Fs::Tmpfs); }
    void fat_data() { operations(); }
    void fat() { check(Fs::Fat); }
    void fatAsVfat_data() { operations(); }
    void fatAsVfat() { check(Fs::FatAsVfat); }
    void vfat_data() { operations(); }
    void vfat() { check(Fs::Vfat); }
    void btrfs_data() { operations(); }
    void btrfs() { check(Fs::Btrfs); }
    void xfs_data() { operations(); }
    void xfs() { check(Fs::Xfs); }

private:
    void operations();
    void check(Fs fs);
    FileSystem *mounted(Fs fs);

    std::map<Fs, std::unique_ptr<FileSystem>> m_mounted;
    int m_row = 0;
};

void TestFileSystems::cleanupTestCase()
{
    m_mounted.clear();
}

// Each file system is made once, at its first row.
FileSystem *TestFileSystems::mounted(Fs fs)
{
    auto &slot = m_mounted[fs];
    if (!slot)
        slot = std::make_unique<FileSystem>(fs);
    return slot.get();
}

void TestFileSystems::operations()
{
    QTest::addColumn<Op>("op");
    QTest::newRow("copy to a new name") << Op::CopyNew;
    QTest::newRow("copy over an existing file") << Op::CopyOver;
    QTest::newRow("copy within the file system") << Op::CopyWithin;
    QTest::newRow("move from another file system") << Op::Move;
    QTest::newRow("move within the file system, never replacing") << Op::MoveWithinNeverReplacing;
    QTest::newRow("copy to a name taken meanwhile") << Op::CopyOntoNameTakenMeanwhile;
    QTest::newRow("copy, never replacing, to a name taken meanwhile")
        << Op::CopyNeverOntoNameTakenMeanwhile;
    QTest::newRow("move from another file system, the source grown meanwhile")
        << Op::MoveOfSourceGrownMeanwhile;
    QTest::newRow("copy over a file replaced since it was seen") << Op::CopyOverFileReplacedSinceSeen;
}

void TestFileSystems::check(Fs fs)
{
    QFETCH(Op, op);
    FileSystem sourceDisk(Fs::Tmpfs);
    if (!sourceDisk.whyNot().isEmpty())
        QSKIP(qPrintable(sourceDisk.whyNot()));
    FileSystem *target = mounted(fs);
    if (!target->whyNot().isEmpty())
        QSKIP(qPrintable(target->whyNot()));
    const Traits traits = traitsOf(fs);
    refuseKernelCopies = fs == Fs::Fat;
    refuseModesAsVfat = fs == Fs::FatAsVfat;
    const auto restore = qScopeGuard([] { refuseKernelCopies = refuseModesAsVfat = false; });

    const QByteArray directory = target->path() + "/row" + QByteArray::number(++m_row);
    QCOMPARE(::mkdir(directory.constData(), 0755), 0);
    const QByteArray source =
        (op == Op::CopyWithin || op == Op::MoveWithinNeverReplacing ? directory : sourceDisk.path())
        + "/source file.img";
    const QByteArray targetName = directory + "/target file.img";
    QVERIFY(writeSparse(source));
    dressSource(source);
    const QByteArray bytes = TestDir::readFile(source);
    const struct stat from = statOf(source);
    const QByteArray comment = xattr(source, "user.xdg.comment");
    const QByteArray trusted = xattr(source, "trusted.kelvarn");
    const QByteArray acl = aclText(source);
    std::optional<platform::FileInfo> seen;
    if (op == Op::CopyOver || op == Op::CopyOverFileReplacedSinceSeen) {
        QVERIFY(TestDir::writeFile(targetName, "the old file"));
        seen = offMainThread([&] { return platform::fileInfo(targetName); });
        QVERIFY(seen);
    }

    Watch progress;
    const QByteArray intruder = "appeared while the copy ran";
    const QByteArray grown = pattern(mib, 3);
    if (op == Op::CopyOntoNameTakenMeanwhile || op == Op::CopyNeverOntoNameTakenMeanwhile)
        progress.hook = [&] { TestDir::writeFile(targetName, intruder); };
    if (op == Op::CopyOverFileReplacedSinceSeen)
        progress.hook = [&] {
            TestDir::writeFile(directory + "/intruder", intruder);
            ::rename((directory + "/intruder").constData(), targetName.constData());
        };
    if (op == Op::MoveOfSourceGrownMeanwhile)
        progress.hook = [&] {
            const int fd = ::open(source.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
            [[maybe_unused]] const ssize_t written =
                ::write(fd, grown.constData(), size_t(grown.size()));
            ::close(fd);
        };
    const Replace replace = op == Op::CopyNeverOntoNameTakenMeanwhile
                                    || op == Op::MoveWithinNeverReplacing
                                ? Replace::Never
                                : Replace::Allowed;
    const bool move = op == Op::Move || op == Op::MoveWithinNeverReplacing
                      || op == Op::MoveOfSourceGrownMeanwhile;
    const platform::FileInfo *shown = seen ? &*seen : nullptr;
    const std::error_code result = offMainThread([&] {
        return move ? platform::moveFile(source, targetName, &progress, replace, shown)
                    : platform::copyFile(source, targetName, &progress, replace, shown);
    });

    QByteArrayList expected{"target file.img"};
    if (op == Op::CopyWithin)
        expected.prepend("source file.img");
    if (op == Op::MoveOfSourceGrownMeanwhile)
        expected.clear();
    QCOMPARE(TestDir::entries(directory), expected); // no temporary left behind
    if (op == Op::CopyNeverOntoNameTakenMeanwhile || op == Op::CopyOverFileReplacedSinceSeen) {
        QCOMPARE(result, op == Op::CopyNeverOntoNameTakenMeanwhile
                             ? std::make_error_code(std::errc::file_exists)
                             : make_error_code(TransferError::TargetChanged));
        QVERIFY(!progress.wasPublished);
        QCOMPARE(TestDir::readFile(targetName), intruder);
        return;
    }
    if (op == Op::MoveOfSourceGrownMeanwhile) {
        QCOMPARE(result, make_error_code(TransferError::SourceChanged));
        QVERIFY(!progress.wasPublished);
        QVERIFY(TestDir::readFile(source) == bytes + grown);
        return;
    }
    QCOMPARE(result, std::error_code());
    QVERIFY(progress.wasPublished);
    QVERIFY(TestDir::readFile(targetName) == bytes);
    if (move)
        QVERIFY(!QFile::exists(QFile::decodeName(source)));
    // A copy is flushed before it replaces a file, even one that appeared
    // while it ran, and before a move removes its source; a copy to a free
    // name only where it must be flushed before it is done; a rename never.
    QCOMPARE(progress.flushed,
             op == Op::Move || op == Op::CopyOver || op == Op::CopyOntoNameTakenMeanwhile
                 || (traits.flushedBeforeDone && op != Op::MoveWithinNeverReplacing));
    if (progress.lastDone >= 0) {
        QCOMPARE(progress.lastDone, qint64(from.st_size));
        QCOMPARE(progress.lastTotal, qint64(from.st_size));
    }

    const struct stat to = statOf(targetName);
    if (traits.holes)
        QVERIFY2(to.st_blocks * 512 <= from.st_blocks * 512 + mib,
                 qPrintable(QString("%1 bytes allocated for a source of %2")
                                .arg(to.st_blocks * 512).arg(from.st_blocks * 512)));
    if (traits.clones && op == Op::CopyWithin)
        QVERIFY(firstExtentShared(targetName));
    // FAT keeps the modification time to two seconds, and no access time.
    if (traits.posix) {
        QCOMPARE(to.st_mtim.tv_sec, from.st_mtim.tv_sec);
        QCOMPARE(to.st_mtim.tv_nsec, from.st_mtim.tv_nsec);
        // Reading the source may stamp its access time once more.
        QVERIFY(qAbs(to.st_atim.tv_sec - from.st_atim.tv_sec) <= 2);
    } else {
        QVERIFY2(qAbs(to.st_mtim.tv_sec - from.st_mtim.tv_sec) <= 2,
                 qPrintable(QString("%1 for %2").arg(to.st_mtim.tv_sec).arg(from.st_mtim.tv_sec)));
    }
    if (!traits.posix)
        return;
    if (!move) {
        // A copy belongs to whoever made it, so it has no set-id bits.
        QCOMPARE(to.st_mode & 07777, from.st_mode & 0777);
        QCOMPARE(to.st_uid, ::geteuid());
        return;
    }
    QCOMPARE(to.st_uid, from.st_uid);
    QCOMPARE(to.st_gid, from.st_gid);
    QCOMPARE(to.st_mode & 07777, from.st_mode & 07777);
    if (traits.xattrs) {
        QCOMPARE(xattr(targetName, "user.xdg.comment"), comment);
        QCOMPARE(xattr(targetName, "trusted.kelvarn"), trusted);
        QCOMPARE(aclText(targetName), acl);
    }
}

QTEST_GUILESS_MAIN(TestFileSystems)
#include "tst_filesystems.moc"
