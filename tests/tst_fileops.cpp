/*
 * Tests the platform copy, move and remove calls, and the call that reads file information,
 * against real files. The files sit in temporary directories, tmpfs mounts and a FAT stick. Each
 * call goes through a helper that hands it to offMainThread and returns its error code. Progress
 * objects derived from TransferProgress are called back while the call runs, and tests use them to
 * cancel, or to change the source or target at a chosen moment. Afterwards each test checks the
 * error code, the bytes, and the mode, time or inode, and lists the directories to show nothing
 * stray is left behind.
 */
#include "platform/fileops/fileops.h"
#include "platform/devices/fileinfo.h"

#include "fatstick.h"
#include "testdir.h"

#include <QCryptographicHash>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>

#include <functional>
#include <optional>
#include <thread>
#include <tuple>

using platform::TransferError;

// Lets std::error_code serve as a column type for QTest::addColumn and QFETCH, as
// moveKeepsSourceReplacedMeanwhile_data uses it.
Q_DECLARE_METATYPE(std::error_code)

// An error as QCOMPARE shows it: its category and message.
template<>
char *QTest::toString(const std::error_code &ec)
{
    // A default-constructed error code converts to false and prints as success.
    if (!ec)
        return qstrdup("success");
    // QTest deletes the string it is given, so the text is copied out with qstrdup rather than
    // pointing into the temporary std::string.
    return qstrdup((ec.category().name() + std::string(": ") + ec.message()).c_str());
}

namespace {

// Defaults match the plainest call: no progress object, replacing allowed, and no earlier FileInfo
// of the target.
std::error_code copyOnWorker(const QByteArray &source, const QByteArray &target,
                             platform::TransferProgress *progress = nullptr,
                             platform::Replace replace = platform::Replace::Allowed,
                             const platform::FileInfo *seen = nullptr)
{
    return offMainThread(
        [&] { return platform::copyFile(source, target, progress, replace, seen); });
}

// The same as copyOnWorker, for moveFile, with the same defaults.
std::error_code moveOnWorker(const QByteArray &source, const QByteArray &target,
                             platform::TransferProgress *progress = nullptr,
                             platform::Replace replace = platform::Replace::Allowed,
                             const platform::FileInfo *seen = nullptr)
{
    return offMainThread(
        [&] { return platform::moveFile(source, target, progress, replace, seen); });
}

std::error_code removeOnWorker(const QByteArray &path)
{
    // Returns the error code of removeFile; a false code means the entry is gone.
    return offMainThread([&] { return platform::removeFile(path); });
}

std::optional<platform::FileInfo> fileInfoOnWorker(const QByteArray &path)
{
    // Empty when platform::fileInfo gives no information for the path.
    return offMainThread([&] { return platform::fileInfo(path); });
}

QByteArrayList entries(const QByteArray &directory)
{
    return TestDir::entries(directory);
}

struct stat statOf(const QByteArray &path)
{
    // Zero-initialised, so a stat that fails hands back zero fields rather than indeterminate
    // ones.
    struct stat st {};
    ::stat(path.constData(), &st);
    return st;
}

// Frees the blocks of a range but keeps the file size, so the range reads as zeros yet takes no
// space. A false result lets cancelLeavesNoTrace skip on file systems that refuse.
bool punchHole(const QByteArray &path, off_t offset, off_t length)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0
                    && ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, offset, length) == 0;
    // True only when both the hole punch and the close succeeded.
    return ::close(fd) == 0 && ok;
}

// Writes `bytes` over the start of the file, as an editor that saves in
// place does; with `keepTime`, sets its modification time back to what it
// was, so that its size and time tell nothing.
bool rewriteInPlace(const QByteArray &path, const QByteArray &bytes, bool keepTime = true)
{
    // Taken before the file is opened, so the times restored are those it had before the write.
    const struct stat before = statOf(path);
    const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC);
    // futimens takes the access time first, then the modification time. The change time still
    // moves on, and only that tells the rewrite apart.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    // A short write counts as failure, as does a failed futimens when the time is to be kept.
    const bool ok = fd >= 0 && ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size()
                    && (!keepTime || ::futimens(fd, times) == 0);
    return ::close(fd) == 0 && ok;
}

// The clock that file systems take their times from, which moves on only
// every few milliseconds.
qint64 coarseNow()
{
    struct timespec now;
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    // Nanoseconds since the epoch, the same scale replaceOnlyWhatWasSeen gives st_ctim so the two
    // can be compared.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool appendTo(const QByteArray &path, const QByteArray &more)
{
    // Without O_CREAT a missing path fails instead of creating a file.
    const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    const bool ok = fd >= 0 && ::write(fd, more.constData(), size_t(more.size())) == more.size();
    return ::close(fd) == 0 && ok;
}

// Runs the test's hooks where the operation reports to it: on the
// operation's own thread, between two chunks, as the flush begins, as it
// passes the point after which a cancel no longer stops it, and once the
// target name is taken.
class Hooks : public platform::TransferProgress
{
public:
    // Forwards only the bytes done so far; the total is not passed on.
    void progressed(qint64 done, qint64) override
    {
        if (atProgress)
            atProgress(done);
    }
    void flushing() override
    {
        if (atFlush)
            atFlush();
    }
    // Counts every attempt to publish, so a test can check there was exactly one and whether the
    // flush came before it.
    bool startPublishing() override
    {
        ++publishingStarts;
        if (atStartPublishing)
            atStartPublishing();
        // Returns the base class's answer, so the hook only watches and never changes whether
        // publishing goes ahead.
        return TransferProgress::startPublishing();
    }
    void published(platform::Publication) override
    {
        // Tests use this flag to tell a failure after the copy took the target name from one
        // before.
        wasPublished = true;
        if (atPublish)
            atPublish();
    }
    std::function<void(qint64 done)> atProgress;
    std::function<void()> atFlush;
    std::function<void()> atStartPublishing;
    std::function<void()> atPublish;
    bool wasPublished = false;
    int publishingStarts = 0;
};

} // namespace

// Each private slot is a test. A slot with a _data twin runs once per row that twin adds, fetching
// the row's columns with QFETCH.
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
    void fileAppearingAtTheNameIsFlushedForFirst_data();
    void fileAppearingAtTheNameIsFlushedForFirst();
    void moveWithinFileSystemRenames();
    void moveAcrossFileSystems();
    void failedMoveKeepsSource_data();
    void failedMoveKeepsSource();
    void moveOfSymbolicLinkBringsItsFile();
    void moveKeepsSourceReplacedMeanwhile_data();
    void moveKeepsSourceReplacedMeanwhile();
    void sourceChangedMeanwhileStays_data();
    void sourceChangedMeanwhileStays();
    void sparseSourceCutMeanwhileStays_data();
    void sparseSourceCutMeanwhileStays();
    void replaceOnlyWhatWasSeen_data();
    void replaceOnlyWhatWasSeen();
    void rewriteInPlaceOnAStickIsSeen_data();
    void rewriteInPlaceOnAStickIsSeen();
    void eraseRemovesOneEntry();
    void eraseRefuses_data();
    void eraseRefuses();
};

void TestFileOps::copyKeepsBytesModeAndTime_data()
{
    // Names that a shell or a text conversion could mangle. The copy must keep the name's bytes as
    // given, which the listing at the end checks.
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
    // Mode 0640 and a modification time with a nanosecond part are set so the copy can be checked
    // to carry both exactly; the access time at index 0 is not checked.
    QCOMPARE(::chmod(from.file(name).constData(), 0640), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1234567890, 123456789}};
    QCOMPARE(::utimensat(AT_FDCWD, from.file(name).constData(), times, 0), 0);

    QVERIFY(!copyOnWorker(from.file(name), to.file(name)));

    QCOMPARE(to.read(name), "contents of " + name);
    // The source is read back too, to show the copy left it unchanged.
    QCOMPARE(from.read(name), "contents of " + name);
    const struct stat st = statOf(to.file(name));
    // Masking with 07777 drops the file-type bits and keeps the permission, setuid, setgid and
    // sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    QCOMPARE(st.st_mtim.tv_sec, times[1].tv_sec);
    QCOMPARE(st.st_mtim.tv_nsec, times[1].tv_nsec);
    // The target directory holds only the one name, with no temporary file next to it.
    QCOMPARE(entries(to.path()), QByteArrayList{name});
}

void TestFileOps::copyReplacesExistingTarget()
{
    TestDir from, to;
    QVERIFY(from.write("f", "new"));
    QVERIFY(to.write("f", "the old contents, longer"));
    QVERIFY(to.write("other", "untouched"));
    // The old file's inode, to tell whether the copy wrote into that file or put a new file at the
    // name.
    const ino_t oldInode = statOf(to.file("f")).st_ino;

    QVERIFY(!copyOnWorker(from.file("f"), to.file("f")));

    QCOMPARE(to.read("f"), QByteArray("new"));
    QVERIFY(statOf(to.file("f")).st_ino != oldInode); // a new file took the name
    // The unrelated file stays, and no temporary remains.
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
        // Binding a Unix socket to the path creates a socket file at that name.
        sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Bounded by the size of sun_path, with the terminating NUL that qstrncpy always writes.
        qstrncpy(address.sun_path, source.constData(), sizeof address.sun_path);
        QCOMPARE(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    } else if (kind == "device") {
        source = "/dev/zero"; // reading it would never end
    } else if (kind == "directory") {
        QVERIFY(from.mkdir("x"));
    } else {
        // A path ending in a slash names the directory itself, as when no file was picked.
        source = from.path() + '/';
    }

    // A FIFO with no writer would block an open that waited for one.
    QVERIFY(copyOnWorker(source, to.file("x")));
    // A move must refuse too, leaving the source where it was.
    QVERIFY(moveOnWorker(source, to.file("x")));
    if (sock >= 0)
        ::close(sock);
    // Neither refused call may leave anything in the target directory.
    QCOMPARE(entries(to.path()), QByteArrayList());
    // /dev/zero and the bare directory path are not named x, so the check that x is still there
    // only applies to the other kinds.
    if (kind != "device" && kind != "nothing selected")
        QVERIFY(from.exists("x"));
}

void TestFileOps::copyFollowsSymbolicLink()
{
    TestDir from, to;
    QVERIFY(from.write("real", "the data"));
    // The relative link target resolves inside from, next to the link.
    QCOMPARE(::symlink("real", from.file("link").constData()), 0);

    QVERIFY(!copyOnWorker(from.file("link"), to.file("link")));

    struct stat st;
    // lstat does not follow links, so a link copied as a link would fail the S_ISREG check.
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
    // In the same-directory row the target stays byte-for-byte the source path.
    QByteArray target = source;
    if (how == "hardlink") {
        QCOMPARE(::link(source.constData(), dir.file("b/f").constData()), 0);
        target = dir.file("b/f");
    } else if (how == "dirlink") {
        QCOMPARE(::symlink("a", dir.file("c").constData()), 0);
        target = dir.file("c/f");
    } else if (how == "dotdot") {
        // Resolves to a/f by way of b, .. and a doubled slash.
        target = dir.file("b/../a//f");
    }

    // Each spelling names the source file itself, so both operations must report an error and
    // leave its bytes alone.
    QVERIFY(copyOnWorker(source, target));
    QCOMPARE(TestDir::readFile(source), QByteArray("precious"));
    QVERIFY(moveOnWorker(source, target));
    QCOMPARE(TestDir::readFile(source), QByteArray("precious"));
    QCOMPARE(TestDir::readFile(target), QByteArray("precious"));
    // Neither call may leave a temporary file in a.
    QCOMPARE(entries(dir.file("a")), QByteArrayList{"f"});
}

void TestFileOps::copyOntoDirectoryFails()
{
    TestDir from, to;
    QVERIFY(from.write("d", "data"));
    QVERIFY(to.mkdir("d"));
    QVERIFY(to.write("d/inside", "kept"));

    // A file cannot replace a directory, whether copied or moved.
    QVERIFY(copyOnWorker(from.file("d"), to.file("d")));
    QVERIFY(moveOnWorker(from.file("d"), to.file("d")));

    // The directory's contents stay and no temporary is left inside it, and the source still holds
    // its data.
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
    // 1 MiB of data, twice the size of the 512 KiB tmpfs, so the full rows run out of space part
    // way.
    QVERIFY(from.write("big", pattern(1 << 20)));
    TestMount disk("size=512k");
    REQUIRE_MOUNT(disk);
    const QByteArray target = disk.path() + "/big";
    if (targetExisted)
        QVERIFY(TestDir::writeFile(target, "old file, whole"));
    if (fault == "readonly")
        QVERIFY(disk.makeReadOnly());

    // The gone row names a directory that does not exist on the disk.
    const QByteArray into = fault == "gone" ? disk.path() + "/missing/big" : target;
    QVERIFY(copyOnWorker(from.file("big"), into));

    // Only the old file may remain; a partly written copy must not stay under any name on the
    // disk.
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

    QVERIFY(!copyOnWorker(from.file("large"), directory + "/large"));

    // Compared by hash so that a failure prints two digests instead of 96 MiB of data.
    QCOMPARE(QCryptographicHash::hash(TestDir::readFile(directory + "/large"), QCryptographicHash::Sha256),
             QCryptographicHash::hash(data, QCryptographicHash::Sha256));
}

namespace {

// Cancels once `after` bytes have been reported, and remembers what it saw.
class CancelAfter : public platform::TransferProgress
{
public:
    explicit CancelAfter(qint64 after) : m_after(after) {}
    // Counts every report and keeps the latest total. Once done reaches m_after it asks to cancel,
    // and the tests expect the operation to stop at that very report.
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
    // 24 MiB. Larger than any single report in the non-sparse rows, since there the first report
    // must still leave work to cancel.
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
    // Through a function pointer the default arguments are gone, so every call below passes all
    // five.
    const auto op = move ? moveOnWorker : copyOnWorker;
    QCOMPARE(op(from.file("big"), directory + "/big", &progress, platform::Replace::Allowed, nullptr),
             std::make_error_code(std::errc::operation_canceled));

    // Without holes, the cancel threshold is 1 byte, so the first report cancels. With holes, the
    // first 4 MiB comes as two reports, both below 5 MiB. The hole's report then takes done to 20
    // MiB, past 5 MiB, so the third report cancels.
    QCOMPARE(progress.reports, sparse ? 3 : 1);
    // The total reported is the full 24 MiB, however early the cancel came.
    QCOMPARE(progress.total, qint64(data.size()));
    QCOMPARE(from.read("big"), data);
    // A cancel leaves no partial file and no temporary. When replacing, the old file keeps its
    // name and its bytes.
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
    const auto op = move ? moveOnWorker : copyOnWorker;

    // With Replace::Never an existing target gives file_exists, and neither file is touched.
    QCOMPARE(op(from.file("f"), to.file("f"), nullptr, platform::Replace::Never, nullptr),
             std::make_error_code(std::errc::file_exists));
    // A free name is still taken under Replace::Never.
    QVERIFY(!op(from.file("g"), to.file("g"), nullptr, platform::Replace::Never, nullptr));

    QCOMPARE(to.read("f"), QByteArray("old"));
    QCOMPARE(from.read("f"), QByteArray("new"));
    QCOMPARE(to.read("g"), QByteArray("free name"));
    QCOMPARE(entries(to.path()), (QByteArrayList{"f", "g"}));
}

void TestFileOps::fileAppearingAtTheNameIsFlushedForFirst_data()
{
    QTest::addColumn<bool>("asItPublishes"); // put there as the copy takes its name, not while it runs
    QTest::addColumn<bool>("cancelling");    // cancelled during the flush before it replaces
    QTest::newRow("put there while it runs, cancelled during the flush") << false << true;
    QTest::newRow("put there while it runs") << false << false;
    QTest::newRow("put there as it takes the name") << true << false;
}

// A copy allowed to replace, onto a disk that writes back in its own time,
// finds its name free as it starts, and another program puts a file there.
// Put there while the copy runs, the file is replaced only once the copy is
// flushed, and a cancel during that flush, slow as it may be, still stops
// it: the point after which a cancel no longer stops a copy comes once,
// after the flush. Put there once that point has passed for the free name,
// it stays, and the copy fails.
void TestFileOps::fileAppearingAtTheNameIsFlushedForFirst()
{
    QFETCH(bool, asItPublishes);
    QFETCH(bool, cancelling);
    TestDir from;
    TestMount disk("size=64m");
    REQUIRE_MOUNT(disk);
    const QByteArray data = pattern(6 * 1024 * 1024);
    QVERIFY(from.write("f", data));
    const QByteArray target = disk.path() + "/f";
    const QByteArray newcomer = "put there meanwhile";
    Hooks hooks;
    // put makes the newcomer appear only once. flushedFirst records whether the flush came before
    // any publishing, and cancelTook records what cancel() returned during the flush.
    bool put = false, flushed = false, flushedFirst = false, cancelTook = false;
    // std::exchange returns the old value and sets the flag, so the newcomer is written on the
    // first call only, however many reports come.
    auto putNewcomer = [&] {
        if (!std::exchange(put, true))
            TestDir::writeFile(target, newcomer);
    };
    // In the rows where the newcomer appears while the copy runs, it is written at the first
    // progress report.
    hooks.atProgress = [&](qint64) {
        if (!asItPublishes)
            putNewcomer();
    };
    // In the asItPublishes row the newcomer appears just as the copy tries to take the name,
    // before the flush hook can run.
    hooks.atStartPublishing = [&] {
        if (asItPublishes)
            putNewcomer();
    };
    hooks.atFlush = [&] {
        flushed = true;
        // Zero starts at flush time means the flush came before the attempt to publish.
        flushedFirst = hooks.publishingStarts == 0;
        if (cancelling)
            cancelTook = hooks.cancel();
    };

    const std::error_code result = copyOnWorker(from.file("f"), target, &hooks);

    QVERIFY(put);
    // Publishing is attempted exactly once in every row.
    QCOMPARE(hooks.publishingStarts, 1);
    // One entry only: the copy's temporary never remains next to the newcomer.
    QCOMPARE(entries(disk.path()), QByteArrayList{"f"});
    if (asItPublishes) {
        // A name taken between the start of publishing and the rename is not replaced, so the
        // result is file_exists and the flush hook never runs.
        QCOMPARE(result, std::make_error_code(std::errc::file_exists));
        QVERIFY(!flushed);
    } else {
        // The flush came first, and cancel() reported it took exactly when the row asked to
        // cancel.
        QVERIFY(flushedFirst);
        QCOMPARE(cancelTook, cancelling);
    }
    if (cancelling)
        QCOMPARE(result, std::make_error_code(std::errc::operation_canceled));
    // Whenever the copy did not publish, the newcomer keeps the name with its own bytes.
    if (asItPublishes || cancelling) {
        QCOMPARE(TestDir::readFile(target), newcomer);
        QVERIFY(!hooks.wasPublished);
    } else {
        // Otherwise the copy replaced the newcomer with the whole source.
        QCOMPARE(result, std::error_code());
        QCOMPARE(TestDir::readFile(target), data);
        QVERIFY(hooks.wasPublished);
    }
}

void TestFileOps::moveWithinFileSystemRenames()
{
    TestDir dir;
    QVERIFY(dir.mkdir("b"));
    QVERIFY(dir.write("f", "moving"));
    QVERIFY(dir.write("b/f", "replaced"));
    // The source's inode, to tell a rename from a copy and delete.
    const ino_t inode = statOf(dir.file("f")).st_ino;

    QVERIFY(!moveOnWorker(dir.file("f"), dir.file("b/f")));

    QVERIFY(!dir.exists("f"));
    QCOMPARE(dir.read("b/f"), QByteArray("moving"));
    // The same inode under the new name proves the file was renamed, not copied.
    QCOMPARE(statOf(dir.file("b/f")).st_ino, inode);
}

void TestFileOps::moveAcrossFileSystems()
{
    TestDir from;
    TestMount disk("size=4m");
    REQUIRE_MOUNT(disk);
    const QByteArray data = pattern(1 << 20);
    QVERIFY(from.write("f", data));
    // Mode 0600 is set so the copy onto the other file system can be checked to carry it.
    QCOMPARE(::chmod(from.file("f").constData(), 0600), 0);

    QVERIFY(!moveOnWorker(from.file("f"), disk.path() + "/f"));

    // The move removed the source once the copy was whole.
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
        // Only the first 1000 bytes, small enough for the 4 MiB target, so in these rows only a
        // read-only mount makes the move fail.
        QVERIFY(TestDir::writeFile(source, data.left(1000)));
        // readonly makes the target's mount read-only. readonly source makes the source's mount
        // read-only, so the copy can be made but the source cannot be unlinked.
        QVERIFY(fault == "readonly" ? other.makeReadOnly() : disk.makeReadOnly());
    }

    Hooks progress;
    // The move reports an error in every row.
    QVERIFY(moveOnWorker(source, target, &progress));

    // In the full row the source still holds the whole 1 MiB, in the others its 1000 bytes;
    // startsWith covers both.
    QVERIFY(TestDir::readFile(source).startsWith(data.left(1000)));
    // Only a copy that took its name says so, so that the caller can tell a
    // source that could not be removed from a file that was not moved.
    QCOMPARE(progress.wasPublished, fault == "readonly source");
    if (fault == "readonly source") {
        // The copy was made but the source cannot go: both stay, nothing is lost.
        QCOMPARE(TestDir::readFile(target), data.left(1000));
    } else {
        // Together with the empty listing below, shows that nothing took the target name on the
        // mount the file was headed for.
        QCOMPARE(TestDir::readFile(target), QByteArray("<missing>"));
        QVERIFY(entries(fault == "full" ? disk.path() : other.path()).isEmpty());
    }
}

void TestFileOps::moveOfSymbolicLinkBringsItsFile()
{
    TestDir from, to;
    QVERIFY(from.write("real", "pointed at"));
    QCOMPARE(::symlink("real", from.file("link").constData()), 0);

    // Moving a link copies the file it points to under the target name and removes the link only.
    QVERIFY(!moveOnWorker(from.file("link"), to.file("link")));

    QVERIFY(!from.exists("link"));
    QCOMPARE(from.read("real"), QByteArray("pointed at"));
    QCOMPARE(to.read("link"), QByteArray("pointed at"));
}

void TestFileOps::moveKeepsSourceReplacedMeanwhile_data()
{
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<QByteArray>("when");
    QTest::addColumn<std::error_code>("expected");
    // The error most rows expect when the file copied is no longer the one under the source name.
    const std::error_code changed = make_error_code(TransferError::SourceChanged);
    const std::error_code busy = std::make_error_code(std::errc::device_or_resource_busy);
    QTest::newRow("file, replaced while copying")
        << false << QByteArray("replaced") << QByteArray("copying") << changed;
    QTest::newRow("file, replaced once copied")
        << false << QByteArray("replaced") << QByteArray("published") << changed;
    QTest::newRow("symbolic link to a file, its file replaced while copying")
        << true << QByteArray("replaced") << QByteArray("copying") << changed;
    QTest::newRow("symbolic link to a file, its file replaced once copied")
        << true << QByteArray("replaced") << QByteArray("published") << changed;
    // Retargeting leaves the copied file unchanged under its own name; only the link now points
    // elsewhere. The expected error here is device_or_resource_busy rather than SourceChanged.
    QTest::newRow("symbolic link turned to another file once copied")
        << true << QByteArray("retargeted") << QByteArray("published") << busy;
}

// Another program puts a new file under the source name while the bytes move
// to another file system: that file is not the one copied, so it stays. The
// file copied lost its name, which changes it: a copy not yet published is
// dropped, one already published stays.
void TestFileOps::moveKeepsSourceReplacedMeanwhile()
{
    QFETCH(bool, throughLink);
    QFETCH(QByteArray, change);
    QFETCH(QByteArray, when);
    QFETCH(std::error_code, expected);
    TestDir from;
    TestMount disk("size=4m");
    REQUIRE_MOUNT(disk);
    QVERIFY(from.write("real", "the copied file"));
    QVERIFY(from.write("newcomer", "written meanwhile"));
    const QByteArray source = from.file(throughLink ? "link" : "real");
    if (throughLink)
        QCOMPARE(::symlink("real", source.constData()), 0);
    // replaced renames newcomer over real, so the inode being copied loses its name. retargeted
    // makes a new link to newcomer and renames it over the link source, leaving real as it was.
    const auto replace = [&] {
        if (change == "replaced") {
            ::rename(from.file("newcomer").constData(), from.file("real").constData());
        } else {
            // The rename over the source link only happens if the new link was made.
            if (::symlink("newcomer", from.file("new link").constData()) == 0)
                ::rename(from.file("new link").constData(), source.constData());
        }
    };
    Hooks progress;
    bool replaced = false;
    // Runs the change once, at whichever callback the row chose.
    const auto once = [&] {
        if (!std::exchange(replaced, true))
            replace();
    };
    // copying acts at the first progress report; published acts once the copy has taken the target
    // name.
    if (when == "copying")
        progress.atProgress = [&](qint64) { once(); };
    else
        progress.atPublish = once;

    QCOMPARE(moveOnWorker(source, disk.path() + "/f", &progress), expected);

    QVERIFY(replaced);
    // In every row the source name now reads the newcomer's bytes, so the move must not have
    // removed what stands there.
    QCOMPARE(TestDir::readFile(source), QByteArray("written meanwhile"));
    QCOMPARE(progress.wasPublished, when == "published");
    // A copy published before the change stays with the original bytes; one not yet published
    // leaves nothing at the target.
    QCOMPARE(TestDir::readFile(disk.path() + "/f"),
             when == "published" ? QByteArray("the copied file") : QByteArray("<missing>"));
}

void TestFileOps::sourceChangedMeanwhileStays_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("acrossFileSystems");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<QByteArray>("when");
    // Within a file system a move renames a file; it copies what a link points to.
    const QList<std::tuple<const char *, bool, bool, bool, QByteArray>> rows{
        {"copy, appended while copying", false, false, false, "copying"},
        {"copy over a file, appended while flushing", false, false, true, "flushing"},
        {"copy into another tmpfs, appended while copying", false, true, false, "copying"},
        {"copy over a file in another tmpfs, appended while flushing", false, true, true, "flushing"},
        {"move of a link, appended while copying", true, false, false, "copying"},
        {"move of a link, appended while flushing", true, false, false, "flushing"},
        {"move into another tmpfs, appended while copying", true, true, false, "copying"},
        {"move into another tmpfs, appended while flushing", true, true, false, "flushing"},
        {"move over a file in another tmpfs, appended while flushing", true, true, true, "flushing"},
        {"move into another tmpfs, appended once the copy took its name", true, true, false, "published"},
    };
    for (const auto &[name, move, across, replacing, when] : rows)
        QTest::newRow(name) << move << across << replacing << when;
}

// Another program appends to the source while it is copied. The copy would
// hold only part of the file, so it never takes a name, and a move never
// removes the source; a copy already published stays, a whole copy of what
// the file was.
void TestFileOps::sourceChangedMeanwhileStays()
{
    QFETCH(bool, move);
    QFETCH(bool, acrossFileSystems);
    QFETCH(bool, replacing);
    QFETCH(QByteArray, when);
    // Both on tmpfs, which cannot clone: the bytes move in chunks, with reports between them.
    TestMount disk("size=32m"), other("size=32m");
    REQUIRE_MOUNT(disk);
    REQUIRE_MOUNT(other);
    const QByteArray from = disk.path() + "/from";
    // Across file systems the target directory is the other mount's root; otherwise it is a to
    // directory beside from on the same mount.
    const QByteArray to = acrossFileSystems ? other.path() : disk.path() + "/to";
    QCOMPARE(::mkdir(from.constData(), 0755), 0);
    // The to directory only has to be made when it is on the same mount.
    QVERIFY(acrossFileSystems || ::mkdir(to.constData(), 0755) == 0);
    // 3 MiB of data, and 4096 bytes to append.
    const QByteArray data = pattern(3 << 20), more(4096, 'x');
    QVERIFY(TestDir::writeFile(from + "/f", data));
    QByteArray source = from + "/f";
    // A move within one file system goes through a link here, so it copies what the link points to
    // rather than renaming.
    if (move && !acrossFileSystems) {
        QCOMPARE(::symlink("f", (from + "/link").constData()), 0);
        source = from + "/link";
    }
    if (replacing)
        QVERIFY(TestDir::writeFile(to + "/f", "the old file"));

    bool appended = false;
    // Appends once, to the real file, never through the link.
    const auto append = [&] {
        if (!std::exchange(appended, true))
            appendTo(from + "/f", more);
    };
    Hooks progress;
    if (when == "copying")
        progress.atProgress = [&](qint64) { append(); };
    else if (when == "flushing")
        progress.atFlush = append;
    else
        progress.atPublish = append;
    const auto op = move ? moveOnWorker : copyOnWorker;
    QCOMPARE(op(source, to + "/f", &progress, platform::Replace::Allowed, nullptr),
             make_error_code(TransferError::SourceChanged));

    QVERIFY(appended);
    // The source holds the 3 MiB plus the 4096 bytes appended, so nothing was removed or cut.
    QCOMPARE(TestDir::readFile(source), data + more);
    QCOMPARE(entries(from),
             move && !acrossFileSystems ? (QByteArrayList{"f", "link"}) : QByteArrayList{"f"});
    QCOMPARE(progress.wasPublished, when == "published");
    // The target name holds a file only if one was there before, or if the copy was published
    // before the append.
    QCOMPARE(entries(to),
             replacing || when == "published" ? QByteArrayList{"f"} : QByteArrayList());
    if (when == "published")
        QCOMPARE(TestDir::readFile(to + "/f"), data);
    else if (replacing)
        QCOMPARE(TestDir::readFile(to + "/f"), QByteArray("the old file"));
}

void TestFileOps::sparseSourceCutMeanwhileStays_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<qint64>("cutAt"); // bytes reported done
    QTest::addColumn<qint64>("cutTo");
    // 6 MiB of data, a hole, 2 MiB of data at 12 MiB, and a hole to 16 MiB.
    // The hole before the second range is reported done at once, 12 MiB.
    constexpr qint64 mib = 1 << 20;
    // Cut at 2 MiB down to 5 MiB: the first range, 0 to 6 MiB, shrinks while it is still being
    // copied.
    QTest::newRow("copy, cut in the middle of a data range") << false << 2 * mib << 5 * mib;
    // Cut at 12 MiB down to 8 MiB: by then the hole up to 12 MiB is reported done, and the range
    // at 12 to 14 MiB no longer exists.
    QTest::newRow("copy, cut before a later range") << false << 12 * mib << 8 * mib;
    QTest::newRow("move, cut in the middle of a data range") << true << 2 * mib << 5 * mib;
    QTest::newRow("move, cut before a later range") << true << 12 * mib << 8 * mib;
}

// Another program truncates a file with holes while its data ranges are
// copied: the copy would have the old size, with zeros where data was.
void TestFileOps::sparseSourceCutMeanwhileStays()
{
    QFETCH(bool, move);
    QFETCH(qint64, cutAt);
    QFETCH(qint64, cutTo);
    TestMount disk("size=32m"), other("size=32m");
    REQUIRE_MOUNT(disk);
    REQUIRE_MOUNT(other);
    const QByteArray source = disk.path() + "/sparse", target = other.path() + "/sparse";
    const QByteArray first = pattern(6 << 20), second(2 << 20, 'y');
    // Builds data at 0 to 6 MiB and 12 to 14 MiB, then extends the file to 16 MiB, so the gaps are
    // holes.
    const int fd = ::open(source.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(::pwrite(fd, first.constData(), size_t(first.size()), 0), first.size());
    QCOMPARE(::pwrite(fd, second.constData(), size_t(second.size()), 12 << 20), second.size());
    QCOMPARE(::ftruncate(fd, 16 << 20), 0);
    QCOMPARE(::close(fd), 0);
    // About 8 MiB of data is allocated against a 16 MiB size, so the file really has holes;
    // st_blocks counts 512-byte units.
    QVERIFY(statOf(source).st_blocks * 512 < (16 << 20));

    bool cut = false;
    Hooks progress;
    // Truncates at the first report at or past cutAt. cut stays false if truncate fails, so a
    // later report tries again.
    progress.atProgress = [&](qint64 done) {
        if (done >= cutAt && !cut)
            cut = ::truncate(source.constData(), cutTo) == 0;
    };
    const auto op = move ? moveOnWorker : copyOnWorker;
    QCOMPARE(op(source, target, &progress, platform::Replace::Allowed, nullptr),
             make_error_code(TransferError::SourceChanged));

    QVERIFY(cut);
    QVERIFY(!progress.wasPublished);
    QCOMPARE(entries(other.path()), QByteArrayList());
    // The source keeps the size it was cut to; a move must not have removed it.
    QCOMPARE(statOf(source).st_size, off_t(cutTo));
    // For a cut to 8 MiB the file reads 8 MiB, and its first 6 MiB equal all of first. For a cut
    // to 5 MiB the first 5 MiB of each are compared.
    QCOMPARE(TestDir::readFile(source).left(first.size()), first.left(cutTo));
}

void TestFileOps::replaceOnlyWhatWasSeen_data()
{
    QTest::addColumn<QByteArray>("op");
    QTest::addColumn<QByteArray>("change");
    QTest::addColumn<bool>("refused");
    const QList<std::tuple<const char *, QByteArray, QByteArray, bool>> rows{
        {"copy, another file put there", "copy", "replaced", true},
        {"copy, the file seen rewritten", "copy", "rewritten", true},
        {"copy, the file seen removed", "copy", "removed", false},
        {"copy, the file as it was seen", "copy", "none", false},
        {"move across file systems, another file put there", "move across", "replaced", true},
        {"move within a file system, another file put there", "move within", "replaced", true},
        {"move within a file system, the file as it was seen", "move within", "none", false},
        // The same size and modification time: only the change time, and
        // while the copy runs the watch, tell it.
        {"copy, the file seen rewritten in place", "copy", "rewritten in place", true},
        {"move across file systems, the file seen rewritten in place", "move across",
         "rewritten in place", true},
        {"move within a file system, the file seen rewritten in place", "move within",
         "rewritten in place", true},
        {"copy, the file seen rewritten in place before the copy began", "copy before",
         "rewritten in place", true},
    };
    for (const auto &[name, op, change, refused] : rows)
        QTest::newRow(name) << op << change << refused;
}

// The user was asked whether to replace the file at the target, and said
// yes; by the time the new file takes the name, another one may stand there.
// Only the file the user saw is replaced.
void TestFileOps::replaceOnlyWhatWasSeen()
{
    QFETCH(QByteArray, op);
    QFETCH(QByteArray, change);
    QFETCH(bool, refused);
    TestMount disk("size=32m"), other("size=32m");
    REQUIRE_MOUNT(disk);
    REQUIRE_MOUNT(other);
    const QByteArray data = pattern(3 << 20);
    const QByteArray source = disk.path() + "/f";
    // A rename sends no reports, so for a move within one file system, and for copy before, the
    // target is changed before the call.
    const bool before = op == "move within" || op == "copy before";
    // A move within one file system needs its target on the same mount; the other rows target the
    // other mount.
    const QByteArray directory = op == "move within" ? disk.path() + "/to" : other.path();
    const QByteArray target = directory + "/f", newcomer = directory + "/newcomer";
    QVERIFY(op != "move within" || ::mkdir(directory.constData(), 0755) == 0);
    QVERIFY(TestDir::writeFile(source, data));
    QVERIFY(TestDir::writeFile(target, "the file the user saw"));
    // The information the user is taken to have seen, passed to the call as seen.
    const std::optional<platform::FileInfo> seen = fileInfoOnWorker(target);
    QVERIFY(seen);

    ino_t newcomerInode = 0;
    const auto changeTarget = [&] {
        if (change == "replaced") {
            // The newcomer's inode is noted before the rename, so the check at the end proves that
            // very file stands at the target.
            TestDir::writeFile(newcomer, "put there meanwhile");
            newcomerInode = statOf(newcomer).st_ino;
            ::rename(newcomer.constData(), target.constData());
        } else if (change == "rewritten") {
            // A write of different length, so the size and times both change.
            TestDir::writeFile(target, "rewritten meanwhile, and longer");
        } else if (change == "removed") {
            ::unlink(target.constData());
        } else if (change == "rewritten in place") {
            rewriteInPlace(target, "REWRITTEN");
        }
    };
    // As a user takes a moment to answer the question, the clock moves on.
    const struct stat seenAt = statOf(target);
    // Waits until the coarse clock has moved past the change time seen, so a change made
    // afterwards gets a later change time, not the same tick.
    QTRY_VERIFY(coarseNow() > qint64(seenAt.st_ctim.tv_sec) * 1000000000 + seenAt.st_ctim.tv_nsec);
    // A rename has no reports: there the target changes before it starts.
    Hooks progress;
    bool changed = false;
    if (before)
        changeTarget();
    else
        progress.atProgress = [&](qint64) {
            if (!std::exchange(changed, true))
                changeTarget();
        };
    const auto call = op.startsWith("copy") ? copyOnWorker : moveOnWorker;
    const std::error_code result =
        call(source, target, &progress, platform::Replace::Allowed, &*seen);

    // The change happened in every row, either before the call or at its first report.
    QVERIFY(before || changed);
    // Only the target name is in the directory: a renamed newcomer and any temporary are gone.
    QCOMPARE(entries(directory), QByteArrayList{"f"});
    if (!refused) {
        QCOMPARE(result, std::error_code());
        QVERIFY(progress.wasPublished);
        QCOMPARE(TestDir::readFile(target), data);
        // A copy keeps the source; a move removes it.
        QCOMPARE(TestDir::readFile(source), op.startsWith("copy") ? data : QByteArray("<missing>"));
        return;
    }
    // Refused rows give TargetChanged, publish nothing and leave the source whole.
    QCOMPARE(result, make_error_code(TransferError::TargetChanged));
    QVERIFY(!progress.wasPublished);
    QCOMPARE(TestDir::readFile(source), data);
    if (change == "replaced") {
        QCOMPARE(TestDir::readFile(target), QByteArray("put there meanwhile"));
        QCOMPARE(statOf(target).st_ino, newcomerInode);
    } else if (change == "rewritten in place") {
        // "REWRITTEN" is 9 bytes, the length of "the file ", so writing it over "the file the user
        // saw" leaves "REWRITTENthe user saw".
        QCOMPARE(TestDir::readFile(target), QByteArray("REWRITTENthe user saw"));
        // Size and modification time are the same as seen, so only the change time, or the watch
        // while the copy runs, shows the rewrite.
        QCOMPARE(statOf(target).st_size, off_t(seen->size));
        QCOMPARE(qint64(statOf(target).st_mtim.tv_sec) * 1000000000 + statOf(target).st_mtim.tv_nsec,
                 seen->modifiedNsecs);
    } else {
        QCOMPARE(TestDir::readFile(target), QByteArray("rewritten meanwhile, and longer"));
    }
}

void TestFileOps::rewriteInPlaceOnAStickIsSeen_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<QByteArray>("rewritten"); // "source" or "target"
    QTest::addColumn<QByteArray>("when");
    const QList<std::tuple<const char *, bool, QByteArray, QByteArray>> rows{
        {"move from a stick, source rewritten while copying", true, "source", "copying"},
        {"move from a stick, source rewritten while flushing", true, "source", "flushing"},
        {"copy from a stick, source rewritten while copying", false, "source", "copying"},
        {"copy onto a stick, the file replaced rewritten while copying", false, "target", "copying"},
        {"move onto a stick, the file replaced rewritten while flushing", true, "target", "flushing"},
    };
    for (const auto &[name, move, rewritten, when] : rows)
        QTest::newRow(name) << move << rewritten << when;
}

// FAT through FUSE keeps a file's size and times after another program
// rewrote it in place: only the kernel's watch on the file sees the change.
// A changed source is neither published nor removed; the file the user
// agreed to replace, changed since, is not replaced.
void TestFileOps::rewriteInPlaceOnAStickIsSeen()
{
    QFETCH(bool, move);
    QFETCH(QByteArray, rewritten);
    QFETCH(QByteArray, when);
    // A 64-sized FAT stick; the test is skipped through REQUIRE_STICK when it cannot be set up.
    FatStick stick(64);
    REQUIRE_STICK(stick);
    TestMount disk("size=32m");
    REQUIRE_MOUNT(disk);
    const bool fromStick = rewritten == "source";
    const QByteArray source = (fromStick ? stick.path() : disk.path()) + "/f";
    // The stick holds the changed file: the source in source rows, the file to be replaced in
    // target rows.
    const QByteArray targetDirectory = fromStick ? disk.path() : stick.path();
    const QByteArray target = targetDirectory + "/f";
    const QByteArray data = pattern(6 << 20), old = pattern(1 << 20).toUpper();
    QVERIFY(TestDir::writeFile(source, data));
    std::optional<platform::FileInfo> seen;
    // Only the target rows replace a file, so only they have a FileInfo of what was seen.
    if (!fromStick) {
        QVERIFY(TestDir::writeFile(target, old));
        seen = fileInfoOnWorker(target);
        QVERIFY(seen);
    }
    const QByteArray changed = fromStick ? source : target;
    // Bytes and attributes before the rewrite, for the checks at the end.
    const QByteArray before = TestDir::readFile(changed);
    const struct stat attributes = statOf(changed);

    bool done = false;
    const auto rewrite = [&] {
        if (!done)
            done = rewriteInPlace(changed, "REWRITE!", false);
    };
    Hooks progress;
    if (when == "copying")
        progress.atProgress = [&](qint64) { rewrite(); };
    else
        progress.atFlush = rewrite;
    const auto op = move ? moveOnWorker : copyOnWorker;
    const std::error_code result =
        op(source, target, &progress, platform::Replace::Allowed, seen ? &*seen : nullptr);

    QVERIFY(done);
    // The change is one that size and times do not show here.
    QCOMPARE(statOf(changed).st_size, attributes.st_size);
    QCOMPARE(statOf(changed).st_mtim.tv_sec, attributes.st_mtim.tv_sec);
    // A changed source gives SourceChanged, a changed target gives TargetChanged, and neither is
    // published.
    QCOMPARE(result, make_error_code(fromStick ? TransferError::SourceChanged
                                               : TransferError::TargetChanged));
    QVERIFY(!progress.wasPublished);
    // "REWRITE!" is 8 bytes and replaces the first 8 bytes of what the file held before.
    const QByteArray now = "REWRITE!" + before.mid(8);
    if (fromStick) {
        QCOMPARE(TestDir::readFile(source), now);
        // A changed source is not removed, and no copy or temporary stays at the target.
        QCOMPARE(entries(targetDirectory), QByteArrayList());
    } else {
        QCOMPARE(TestDir::readFile(source), data);
        QCOMPARE(entries(targetDirectory), QByteArrayList{"f"});
        // The file that changed after it was seen is not replaced and holds the rewritten bytes.
        QVERIFY(TestDir::readFile(target) == now);
    }
}

void TestFileOps::eraseRemovesOneEntry()
{
    TestDir dir;
    QVERIFY(dir.write("real", "stays"));
    QCOMPARE(::symlink("real", dir.file("link").constData()), 0);
    // Two names whose bytes differ though they may show alike; removal must go by bytes and take
    // only the one asked for.
    QVERIFY(dir.write("bad\xff", "goes"));
    QVERIFY(dir.write("bad\xef\xbf\xbd", "looks the same, stays"));

    // Removing the link removes the link entry, not the file it points to.
    QVERIFY(!removeOnWorker(dir.file("link")));
    QVERIFY(!removeOnWorker(dir.file("bad\xff")));

    // Only the link and the one byte-exact name are gone.
    QCOMPARE(entries(dir.path()), (QByteArrayList{"bad\xef\xbf\xbd", "real"}));
    QCOMPARE(dir.read("real"), QByteArray("stays"));
}

void TestFileOps::eraseRefuses_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("directory") << QByteArray("d");
    QTest::newRow("nothing selected") << QByteArray("");
    QTest::newRow("missing") << QByteArray("nothing here");
    // Three bytes with a NUL inside. A call that stopped at the NUL would see the name f and
    // remove the kept file, which the listing below would show.
    QTest::newRow("embedded NUL") << QByteArray("f\0x", 3);
}

void TestFileOps::eraseRefuses()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.mkdir("d"));
    QVERIFY(dir.write("f", "kept"));

    // Every row must fail, whether the entry is a directory, no name at all, missing, or a name
    // with a NUL.
    QVERIFY(removeOnWorker(dir.file(name)));

    // Both entries stay, so a refused removal touches nothing.
    QCOMPARE(entries(dir.path()), (QByteArrayList{"d", "f"}));
}

// Runs the tests without a GUI application; the moc include supplies the meta-object code for the
// Q_OBJECT class defined in this source file.
QTEST_GUILESS_MAIN(TestFileOps)
#include "tst_fileops.moc"
