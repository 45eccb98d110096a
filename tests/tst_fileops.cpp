#include "platform/fileops.h"

#include "testdir.h"

#include <QCryptographicHash>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>

#include <functional>
#include <thread>

using platform::copyFile;
using platform::moveFile;
using platform::removeFile;

namespace {

QByteArrayList entries(const QByteArray &directory)
{
    return TestDir::entries(directory);
}

struct stat statOf(const QByteArray &path)
{
    struct stat st {};
    ::stat(path.constData(), &st);
    return st;
}

QByteArray pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return data;
}

bool punchHole(const QByteArray &path, off_t offset, off_t length)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0
                    && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace

class TestFileOps : public QObject
{
    Q_OBJECT

private slots:
    void copyKeepsBytesModeAndTime_data();
    void copyKeepsBytesModeAndTime();
    void copyReplacesExistingTarget();
    void copyRefusesWhatIsNotARegularFile_data();
    void copyRefusesWhatIsNotARegularFile();
    void copyFollowsSymbolicLink();
    void copyAndMoveLeaveTheSameFileAlone_data();
    void copyAndMoveLeaveTheSameFileAlone();
    void copyOntoDirectoryFails();
    void failedCopyLeavesTargetAsItWas_data();
    void failedCopyLeavesTargetAsItWas();
    void largeFileArrivesWhole_data();
    void largeFileArrivesWhole();
    void cancelLeavesNoTrace_data();
    void cancelLeavesNoTrace();
    void neverReplaceLeavesTargetAlone_data();
    void neverReplaceLeavesTargetAlone();
    void moveWithinFileSystemRenames();
    void moveAcrossFileSystems();
    void failedMoveKeepsSource_data();
    void failedMoveKeepsSource();
    void moveOfSymbolicLinkBringsItsFile();
    void moveKeepsSourceReplacedMeanwhile_data();
    void moveKeepsSourceReplacedMeanwhile();
    void eraseRemovesOneEntry();
    void eraseRefuses_data();
    void eraseRefuses();
};

void TestFileOps::copyKeepsBytesModeAndTime_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("plain") << QByteArray("report.txt");
    QTest::newRow("spaces") << QByteArray("a name with  spaces ");
    QTest::newRow("leading dash") << QByteArray("-rf");
    QTest::newRow("newline") << QByteArray("two\nlines");
    QTest::newRow("non-ascii") << QByteArray("r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac.txt");
    QTest::newRow("not utf-8") << QByteArray("bad\xff\xfe name");
    QTest::newRow("hidden") << QByteArray(".profile");
}

void TestFileOps::copyKeepsBytesModeAndTime()
{
    QFETCH(QByteArray, name);
    TestDir from, to;
    QVERIFY(from.write(name, "contents of " + name));
    QCOMPARE(::chmod(from.file(name).constData(), 0640), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
    QCOMPARE(::utimensat(AT_FDCWD, from.file(name).constData(), times, 0), 0);

    QVERIFY(!copyFile(from.file(name), to.file(name)));

    QCOMPARE(to.read(name), "contents of " + name);
    QCOMPARE(from.read(name), "contents of " + name);
    const struct stat st = statOf(to.file(name));
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    QCOMPARE(entries(to.path()), QByteArrayList{name});
}

void TestFileOps::copyReplacesExistingTarget()
{
    TestDir from, to;
    QVERIFY(from.write("f", "new"));
    QVERIFY(to.write("f", "the old contents, longer"));
    QVERIFY(to.write("other", "untouched"));
    const ino_t oldInode = statOf(to.file("f")).st_ino;

    QVERIFY(!copyFile(from.file("f"), to.file("f")));

    QCOMPARE(to.read("f"), QByteArray("new"));
    QVERIFY(statOf(to.file("f")).st_ino != oldInode); // a new file took the name
    QCOMPARE(entries(to.path()), (QByteArrayList{"f", "other"}));
}

void TestFileOps::copyRefusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::newRow("fifo") << QByteArray("fifo");
    QTest::newRow("socket") << QByteArray("socket");
    QTest::newRow("device") << QByteArray("device");
    QTest::newRow("directory") << QByteArray("directory");
    QTest::newRow("nothing selected") << QByteArray("nothing selected");
}

void TestFileOps::copyRefusesWhatIsNotARegularFile()
{
    QFETCH(QByteArray, kind);
    TestDir from, to;
    QByteArray source = from.file("x");
    int sock = -1;
    if (kind == "fifo") {
        QCOMPARE(::mkfifo(source.constData(), 0644), 0);
    } else if (kind == "socket") {
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, source.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == "device") {
        source = "/dev/zero"; // reading it would never end
    } else if (kind == "directory") {
        QVERIFY(from.mkdir("x"));
    } else {
        source = from.path() + '/';
    }

    // A FIFO with no writer would block an open that waited for one.
    QVERIFY(copyFile(source, to.file("x")));
    QVERIFY(moveFile(source, to.file("x")));
    if (sock >= 0)
        ::close(sock);
    QCOMPARE(entries(to.path()), QByteArrayList());
    if (kind != "device" && kind != "nothing selected")
        QVERIFY(from.exists("x"));
}

void TestFileOps::copyFollowsSymbolicLink()
{
    TestDir from, to;
    QVERIFY(from.write("real", "the data"));
    QCOMPARE(::symlink("real", from.file("link").constData()), 0);

    QVERIFY(!copyFile(from.file("link"), to.file("link")));

    struct stat st;
    QCOMPARE(::lstat(to.file("link").constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(to.read("link"), QByteArray("the data"));
}

void TestFileOps::copyAndMoveLeaveTheSameFileAlone_data()
{
    QTest::addColumn<QByteArray>("how");
    QTest::newRow("same directory") << QByteArray("same");
    QTest::newRow("hard link") << QByteArray("hardlink");
    QTest::newRow("directory through a symbolic link") << QByteArray("dirlink");
    QTest::newRow("path spelt differently") << QByteArray("dotdot");
}

void TestFileOps::copyAndMoveLeaveTheSameFileAlone()
{
    QFETCH(QByteArray, how);
    TestDir dir;
    QVERIFY(dir.mkdir("a"));
    QVERIFY(dir.mkdir("b"));
    const QByteArray source = dir.file("a/f");
    QVERIFY(TestDir::writeFile(source, "precious"));
    QByteArray target = source;
    if (how == "hardlink") {
        QCOMPARE(::link(source.constData(), dir.file("b/f").constData()), 0);
        target = dir.file("b/f");
    } else if (how == "dirlink") {
        QCOMPARE(::symlink("a", dir.file("c").constData()), 0);
        target = dir.file("c/f");
    } else if (how == "dotdot") {
        target = dir.file("b/../a//f");
    }

    QVERIFY(copyFile(source, target));
    QCOMPARE(TestDir::readFile(source), QByteArray("precious"));
    QVERIFY(moveFile(source, target));
    QCOMPARE(TestDir::readFile(source), QByteArray("precious"));
    QCOMPARE(TestDir::readFile(target), QByteArray("precious"));
    QCOMPARE(entries(dir.file("a")), QByteArrayList{"f"});
}

void TestFileOps::copyOntoDirectoryFails()
{
    TestDir from, to;
    QVERIFY(from.write("d", "data"));
    QVERIFY(to.mkdir("d"));
    QVERIFY(to.write("d/inside", "kept"));

    QVERIFY(copyFile(from.file("d"), to.file("d")));
    QVERIFY(moveFile(from.file("d"), to.file("d")));

    QCOMPARE(to.read("d/inside"), QByteArray("kept"));
    QCOMPARE(entries(to.file("d")), QByteArrayList{"inside"});
    QCOMPARE(from.read("d"), QByteArray("data"));
}

void TestFileOps::failedCopyLeavesTargetAsItWas_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<bool>("targetExisted");
    QTest::newRow("disk full, new name") << QByteArray("full") << false;
    QTest::newRow("disk full, replacing") << QByteArray("full") << true;
    QTest::newRow("read-only, new name") << QByteArray("readonly") << false;
    QTest::newRow("read-only, replacing") << QByteArray("readonly") << true;
    QTest::newRow("directory gone") << QByteArray("gone") << false;
}

void TestFileOps::failedCopyLeavesTargetAsItWas()
{
    QFETCH(QByteArray, fault);
    QFETCH(bool, targetExisted);
    TestDir from;
    QVERIFY(from.write("big", pattern(1 << 20)));
    TestMount disk("size=512k");
    REQUIRE_MOUNT(disk);
    const QByteArray target = disk.path() + "/big";
    if (targetExisted)
        QVERIFY(TestDir::writeFile(target, "old file, whole"));
    if (fault == "readonly")
        QVERIFY(disk.makeReadOnly());

    const QByteArray into = fault == "gone" ? disk.path() + "/missing/big" : target;
    QVERIFY(copyFile(from.file("big"), into));

    QCOMPARE(entries(disk.path()), targetExisted ? QByteArrayList{"big"} : QByteArrayList());
    if (targetExisted)
        QCOMPARE(TestDir::readFile(target), QByteArray("old file, whole"));
    QCOMPARE(from.read("big"), pattern(1 << 20));
}

void TestFileOps::largeFileArrivesWhole_data()
{
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::newRow("same file system") << false;
    QTest::newRow("into a tmpfs") << true;
}

void TestFileOps::largeFileArrivesWhole()
{
    QFETCH(bool, acrossFileSystems);
    TestDir from, to;
    TestMount disk("size=128m");
    if (acrossFileSystems)
        REQUIRE_MOUNT(disk);
    const QByteArray directory = acrossFileSystems ? disk.path() : to.path();
    // Not a multiple of any buffer size, so a short last chunk is exercised.
    const QByteArray data = pattern(96 * 1024 * 1024 + 12345);
    QVERIFY(from.write("large", data));

    QVERIFY(!copyFile(from.file("large"), directory + "/large"));

    QCOMPARE(QCryptographicHash::hash(TestDir::readFile(directory + "/large"), QCryptographicHash::Sha256),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256));
}

namespace {

// Cancels once `after` bytes have been reported, and remembers what it saw.
class CancelAfter : public platform::TransferProgress
{
public:
    explicit CancelAfter(qint64 after) : m_after(after) {}
    void progressed(qint64 done, qint64 total) override
    {
        ++reports;
        this->total = total;
        if (done >= m_after)
            cancel();
    }
    int reports = 0;
    qint64 total = 0;

private:
    qint64 m_after;
};

} // namespace

void TestFileOps::cancelLeavesNoTrace_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("sparse");
    QTest::newRow("copy to a new name") << false << false << false << false;
    QTest::newRow("copy over an old file") << false << false << true << false;
    QTest::newRow("copy into a tmpfs") << false << true << false << false;
    QTest::newRow("move into a tmpfs") << true << true << false << false;
    QTest::newRow("move over an old file in a tmpfs") << true << true << true << false;
    QTest::newRow("copy of a file with holes") << false << false << false << true;
}

void TestFileOps::cancelLeavesNoTrace()
{
    QFETCH(bool, move);
    QFETCH(bool, acrossFileSystems);
    QFETCH(bool, replacing);
    QFETCH(bool, sparse);
    TestDir from, to;
    TestMount disk("size=64m");
    if (acrossFileSystems)
        REQUIRE_MOUNT(disk);
    const QByteArray directory = acrossFileSystems ? disk.path() : to.path();
    QByteArray data = pattern(24 * 1024 * 1024);
    if (sparse) // data, then a hole, then data
        data.replace(4 << 20, 16 << 20, QByteArray(16 << 20, '\0'));
    QVERIFY(from.write("big", data));
    if (sparse && !punchHole(from.file("big"), 4 << 20, 16 << 20))
        QSKIP("the temporary directory's file system cannot hold holes");
    if (replacing)
        QVERIFY(TestDir::writeFile(directory + "/big", "the old file"));

    // With holes: two chunks of data, then the hole, reported as done, cancels.
    CancelAfter progress(sparse ? 5 << 20 : 1);
    const auto op = move ? moveFile : copyFile;
    QCOMPARE(op(from.file("big"), directory + "/big", &progress, platform::Replace::Allowed),
             std::make_error_code(std::errc::operation_canceled));

    QCOMPARE(progress.reports, sparse ? 3 : 1);
    QCOMPARE(progress.total, qint64(data.size()));
    QCOMPARE(from.read("big"), data);
    QCOMPARE(entries(directory), replacing ? QByteArrayList{"big"} : QByteArrayList{});
    if (replacing)
        QCOMPARE(TestDir::readFile(directory + "/big"), QByteArray("the old file"));
}

void TestFileOps::neverReplaceLeavesTargetAlone_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

void TestFileOps::neverReplaceLeavesTargetAlone()
{
    QFETCH(bool, move);
    TestDir from, to;
    QVERIFY(from.write("f", "new"));
    QVERIFY(to.write("f", "old"));
    QVERIFY(from.write("g", "free name"));
    const auto op = move ? moveFile : copyFile;

    QCOMPARE(op(from.file("f"), to.file("f"), nullptr, platform::Replace::Never),
             std::make_error_code(std::errc::file_exists));
    QVERIFY(!op(from.file("g"), to.file("g"), nullptr, platform::Replace::Never));

    QCOMPARE(to.read("f"), QByteArray("old"));
    QCOMPARE(from.read("f"), QByteArray("new"));
    QCOMPARE(to.read("g"), QByteArray("free name"));
    QCOMPARE(entries(to.path()), (QByteArrayList{"f", "g"}));
}

void TestFileOps::moveWithinFileSystemRenames()
{
    TestDir dir;
    QVERIFY(dir.mkdir("b"));
    QVERIFY(dir.write("f", "moving"));
    QVERIFY(dir.write("b/f", "replaced"));
    const ino_t inode = statOf(dir.file("f")).st_ino;

    QVERIFY(!moveFile(dir.file("f"), dir.file("b/f")));

    QVERIFY(!dir.exists("f"));
    QCOMPARE(dir.read("b/f"), QByteArray("moving"));
    QCOMPARE(statOf(dir.file("b/f")).st_ino, inode);
}

void TestFileOps::moveAcrossFileSystems()
{
    TestDir from;
    TestMount disk("size=4m");
    REQUIRE_MOUNT(disk);
    const QByteArray data = pattern(1 << 20);
    QVERIFY(from.write("f", data));
    QCOMPARE(::chmod(from.file("f").constData(), 0600), 0);

    QVERIFY(!moveFile(from.file("f"), disk.path() + "/f"));

    QVERIFY(!from.exists("f"));
    QCOMPARE(TestDir::readFile(disk.path() + "/f"), data);
    QCOMPARE(statOf(disk.path() + "/f").st_mode & 07777, mode_t(0600));
}

void TestFileOps::failedMoveKeepsSource_data()
{
    QTest::addColumn<QByteArray>("fault");
    QTest::newRow("disk full") << QByteArray("full");
    QTest::newRow("read-only target") << QByteArray("readonly");
    QTest::newRow("read-only source") << QByteArray("readonly source");
}

void TestFileOps::failedMoveKeepsSource()
{
    QFETCH(QByteArray, fault);
    TestMount disk("size=512k");
    TestMount other("size=4m");
    REQUIRE_MOUNT(disk);
    REQUIRE_MOUNT(other);
    const QByteArray data = pattern(1 << 20);
    QByteArray source = disk.path() + "/f";
    QByteArray target = other.path() + "/f";
    if (fault == "full") {
        std::swap(source, target); // a 1 MiB file into a 512 KiB disk
        QVERIFY(TestDir::writeFile(source, data));
    } else {
        QVERIFY(TestDir::writeFile(source, data.left(1000)));
        QVERIFY(fault == "readonly" ? other.makeReadOnly() : disk.makeReadOnly());
    }

    QVERIFY(moveFile(source, target));

    QVERIFY(TestDir::readFile(source).startsWith(data.left(1000)));
    if (fault == "readonly source") {
        // The copy was made but the source cannot go: both stay, nothing is lost.
        QCOMPARE(TestDir::readFile(target), data.left(1000));
    } else {
        QCOMPARE(TestDir::readFile(target), QByteArray("<missing>"));
        QVERIFY(entries(fault == "full" ? disk.path() : other.path()).isEmpty());
    }
}

void TestFileOps::moveOfSymbolicLinkBringsItsFile()
{
    TestDir from, to;
    QVERIFY(from.write("real", "pointed at"));
    QCOMPARE(::symlink("real", from.file("link").constData()), 0);

    QVERIFY(!moveFile(from.file("link"), to.file("link")));

    QVERIFY(!from.exists("link"));
    QCOMPARE(from.read("real"), QByteArray("pointed at"));
    QCOMPARE(to.read("link"), QByteArray("pointed at"));
}

namespace {

// Runs `hook` once, at the first progress report.
class HookAtFirstReport : public platform::TransferProgress
{
public:
    explicit HookAtFirstReport(std::function<void()> hook) : m_hook(std::move(hook)) {}
    void progressed(qint64, qint64) override
    {
        if (m_hook)
            std::exchange(m_hook, nullptr)();
    }

private:
    std::function<void()> m_hook;
};

} // namespace

void TestFileOps::moveKeepsSourceReplacedMeanwhile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("file") << false;
    QTest::newRow("symbolic link to a file") << true;
}

// Another program puts a new file under the source name while the bytes move
// to another file system: that file is not the one copied, so it stays.
void TestFileOps::moveKeepsSourceReplacedMeanwhile()
{
    QFETCH(bool, throughLink);
    TestDir from;
    TestMount disk("size=4m");
    REQUIRE_MOUNT(disk);
    QVERIFY(from.write("real", "the copied file"));
    QVERIFY(from.write("newcomer", "written meanwhile"));
    const QByteArray source = from.file(throughLink ? "link" : "real");
    if (throughLink)
        QCOMPARE(::symlink("real", source.constData()), 0);
    HookAtFirstReport progress([&] {
        ::rename(from.file("newcomer").constData(), from.file("real").constData());
    });

    QVERIFY(moveFile(source, disk.path() + "/f", &progress));

    QCOMPARE(TestDir::readFile(source), QByteArray("written meanwhile"));
    QCOMPARE(TestDir::readFile(disk.path() + "/f"), QByteArray("the copied file"));
}

void TestFileOps::eraseRemovesOneEntry()
{
    TestDir dir;
    QVERIFY(dir.write("real", "stays"));
    QCOMPARE(::symlink("real", dir.file("link").constData()), 0);
    QVERIFY(dir.write("bad\xff", "goes"));
    QVERIFY(dir.write("bad\xef\xbf\xbd", "looks the same, stays"));

    QVERIFY(!removeFile(dir.file("link")));
    QVERIFY(!removeFile(dir.file("bad\xff")));

    QCOMPARE(entries(dir.path()), (QByteArrayList{"bad\xef\xbf\xbd", "real"}));
    QCOMPARE(dir.read("real"), QByteArray("stays"));
}

void TestFileOps::eraseRefuses_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("directory") << QByteArray("d");
    QTest::newRow("nothing selected") << QByteArray("");
    QTest::newRow("missing") << QByteArray("nothing here");
    QTest::newRow("embedded NUL") << QByteArray("f\0x", 3);
}

void TestFileOps::eraseRefuses()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.mkdir("d"));
    QVERIFY(dir.write("f", "kept"));

    QVERIFY(removeFile(dir.file(name)));

    QCOMPARE(entries(dir.path()), (QByteArrayList{"d", "f"}));
}

QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
