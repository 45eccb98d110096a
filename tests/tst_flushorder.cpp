// The order in which a copy or move puts its file on the disk, read from the
// system calls of a real one: the test runs itself again in a mode that
// copies or moves one file, under strace, on real file systems.
#include "platform/blockingcall.h"
#include "platform/fileops/fileops.h"

#include "fatstick.h"
#include "testdir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>

#include <cstdio>
#include <memory>

namespace {

// Hides /proc from this process behind an empty tmpfs, in a mount namespace
// of its own: the mount table can no longer be read.
bool hideProc()
{
    return ::unshare(CLONE_NEWNS) == 0
           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount("tmpfs", "/proc", "tmpfs", 0, "size=4k") == 0;
}

// The mode the test runs itself in: `--run copy|move <source> <target>
// [without-proc]`, replacing what stands at the target.
int runOperation(const QByteArray &operation, const QByteArray &source, const QByteArray &target,
                 bool withoutProc)
{
    if (withoutProc && !hideProc()) {
        std::perror("hiding /proc");
        return 2;
    }
    platform::allowBlockingInThisProcess();
    const std::error_code error = operation == "move" ? platform::moveFile(source, target)
                                                      : platform::copyFile(source, target);
    if (error)
        std::fprintf(stderr, "%s\n", error.message().c_str());
    return error ? 1 : 0;
}

QByteArray realPath(const QByteArray &path)
{
    std::unique_ptr<char, decltype(&::free)> real(::realpath(path.constData(), nullptr), &::free);
    return real ? QByteArray(real.get()) : path;
}

// A descriptor's path as strace -y shows it, cut to begin at `directory`
// where it names that directory or a file in it. strace names the files of a
// process in a mount namespace of its own (hideProc's) from that namespace's
// root, not from the process's root: in a chroot, the chroot's own place
// comes first.
QByteArray fromDirectory(const QByteArray &shown, const QByteArray &directory)
{
    for (qsizetype at = shown.indexOf(directory); at >= 0; at = shown.indexOf(directory, at + 1)) {
        const QByteArray rest = shown.mid(at);
        if (rest == directory || rest.startsWith(directory + '/'))
            return rest;
    }
    return shown;
}

// What the calls that put a file on the disk did, in order, a run of the
// same step counted once:
//   "writeback"        sync_file_range on the new file
//   "flush"            fsync or fdatasync of the new file
//   "publish"          a link or rename that gave the new file the target name
//   "directory flush"  fsync of the target's directory
//   "source directory flush"  fsync of the source's directory, when another
//   "unlink source"    the source's name removed
// Failed calls did nothing and are left out.
QByteArrayList durabilitySteps(const QByteArray &trace, const QByteArray &source,
                               const QByteArray &target)
{
    const QByteArray directory = realPath(target.left(target.lastIndexOf('/')));
    const QByteArray sourceDirectory = realPath(source.left(source.lastIndexOf('/')));
    const QByteArray base = target.mid(target.lastIndexOf('/') + 1);
    static const QRegularExpression call("^(?:\\d+\\s+)?(\\w+)\\((.*)\\)\\s+=\\s+(-?\\d+)");
    static const QRegularExpression quoted("\"((?:[^\"\\\\]|\\\\.)*)\"");
    QByteArrayList steps;
    for (const QByteArray &line : trace.split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
        if (!match.hasMatch() || match.captured(3).toLongLong() < 0)
            continue;
        const QString name = match.captured(1), arguments = match.captured(2);
        QStringList strings;
        for (const auto &string : quoted.globalMatch(arguments))
            strings.append(string.captured(1));
        // strace -y shows the path of a descriptor in angle brackets.
        const QByteArray fdPath =
            fromDirectory(arguments.section('<', 1).section('>', 0, -2).toUtf8(), directory);
        QByteArray step;
        if (name == "sync_file_range")
            step = "writeback";
        else if ((name == "fsync" || name == "fdatasync") && fdPath == directory)
            step = "directory flush";
        else if ((name == "fsync" || name == "fdatasync") && fdPath == sourceDirectory)
            step = "source directory flush";
        else if ((name == "fsync" || name == "fdatasync") && fdPath.startsWith(directory + '/'))
            step = "flush";
        else if ((name.startsWith("link") || name.startsWith("rename")) && !strings.isEmpty()
                 && (strings.last() == base || strings.last().endsWith('/' + base)))
            step = "publish";
        else if (name.startsWith("unlink") && !strings.isEmpty() && strings.first() == source)
            step = "unlink source";
        if (!step.isEmpty() && (steps.isEmpty() || steps.last() != step))
            steps.append(step);
    }
    return steps;
}

enum class Target { FixedDisk, Stick };
// Where the source is: in a directory of its own on the fixed disk, or in
// another directory of the target's file system.
enum class Source { Apart, BesideTarget };

} // namespace

Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(Source)

class TestFlushOrder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void stepsComeInOrder_data();
    void stepsComeInOrder();

private:
    QString m_strace;
};

void TestFlushOrder::initTestCase()
{
    m_strace = QStandardPaths::findExecutable("strace");
}

void TestFlushOrder::stepsComeInOrder_data()
{
    QTest::addColumn<QByteArray>("operation");
    QTest::addColumn<Target>("target");
    QTest::addColumn<Source>("from");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("withoutProc");
    QTest::addColumn<QByteArrayList>("expected");
    const Source apart = Source::Apart;

    // The old file stays whole under its name until the new one is whole on the disk.
    QTest::newRow("copy over a file on a fixed disk")
        << QByteArray("copy") << Target::FixedDisk << apart << true << false
        << QByteArrayList{"flush", "publish"};
    // The source goes only once the file and its name are on the disk; the
    // bytes follow the disk as they are written, so that the progress does.
    QTest::newRow("move across file systems")
        << QByteArray("move") << Target::FixedDisk << apart << false << false
        << QByteArrayList{"writeback", "flush", "publish", "directory flush", "unlink source"};
    // A stick is pulled as soon as the copy is done.
    QTest::newRow("copy onto a stick")
        << QByteArray("copy") << Target::Stick << apart << false << false
        << QByteArrayList{"writeback", "flush", "publish", "directory flush"};
    QTest::newRow("move onto a stick")
        << QByteArray("move") << Target::Stick << apart << false << false
        << QByteArrayList{"writeback", "flush", "publish", "directory flush", "unlink source"};
    // A fixed disk writes the copy back in its own time, as cp leaves it.
    QTest::newRow("copy to a new name on a fixed disk")
        << QByteArray("copy") << Target::FixedDisk << apart << false << false
        << QByteArrayList{"publish"};
    // A disk that cannot be told is taken for a stick.
    QTest::newRow("copy to a new name where the mount table cannot be read")
        << QByteArray("copy") << Target::FixedDisk << apart << false << true
        << QByteArrayList{"writeback", "flush", "publish", "directory flush"};
    // A rename is on a stick once both directories are: FAT has no journal.
    QTest::newRow("move within a stick")
        << QByteArray("move") << Target::Stick << Source::BesideTarget << false << false
        << QByteArrayList{"publish", "directory flush", "source directory flush"};
    QTest::newRow("move within a stick, replacing")
        << QByteArray("move") << Target::Stick << Source::BesideTarget << true << false
        << QByteArrayList{"publish", "directory flush", "source directory flush"};
    QTest::newRow("move within a fixed disk")
        << QByteArray("move") << Target::FixedDisk << Source::BesideTarget << false << false
        << QByteArrayList{"publish"};
}

void TestFlushOrder::stepsComeInOrder()
{
    QFETCH(QByteArray, operation);
    QFETCH(Target, target);
    QFETCH(Source, from);
    QFETCH(bool, replacing);
    QFETCH(bool, withoutProc);
    QFETCH(QByteArrayList, expected);
    if (m_strace.isEmpty())
        QSKIP("strace is not installed (./dev installs it)");
    TestDir elsewhere, work;
    TestMount disk("size=64m");
    REQUIRE_MOUNT(disk);
    std::unique_ptr<FatStick> stick;
    if (target == Target::Stick) {
        stick = std::make_unique<FatStick>(64);
        REQUIRE_STICK(*stick);
    }
    const QByteArray volume = stick ? stick->path() : disk.path();
    const QByteArray sourceDirectory =
        from == Source::Apart ? realPath(elsewhere.path()) : realPath(volume) + "/from";
    QVERIFY(from == Source::Apart || ::mkdir(sourceDirectory.constData(), 0755) == 0);
    const QByteArray source = sourceDirectory + "/source";
    const QByteArray to = volume + "/target";
    // Some chunks, so that a stick's writeback shows between them.
    QVERIFY(TestDir::writeFile(source, QByteArray(5 << 20, 'k')));
    if (replacing)
        QVERIFY(TestDir::writeFile(to, "the old file"));

    QStringList arguments{"-f", "-qq", "-y", "-s", "4096", "-o", QFile::decodeName(work.file("trace")),
                          "-e", "trace=fsync,fdatasync,sync_file_range,link,linkat,rename,"
                                "renameat,renameat2,unlink,unlinkat",
                          "-e", "signal=none", "--", QCoreApplication::applicationFilePath(),
                          "--run", QString::fromUtf8(operation), QFile::decodeName(source),
                          QFile::decodeName(to)};
    if (withoutProc)
        arguments.append("without-proc");
    QProcess strace;
    strace.setProcessChannelMode(QProcess::MergedChannels);
    strace.start(m_strace, arguments);
    QVERIFY(strace.waitForFinished(60000));
    QVERIFY2(strace.exitStatus() == QProcess::NormalExit && strace.exitCode() == 0,
             strace.readAll().constData());

    QCOMPARE(TestDir::readFile(to), QByteArray(5 << 20, 'k'));
    QCOMPARE(QFile::exists(QFile::decodeName(source)), operation == "copy");
    QCOMPARE(durabilitySteps(work.read("trace"), source, to), expected);
}

int main(int argc, char *argv[])
{
    if ((argc == 5 || argc == 6) && qstrcmp(argv[1], "--run") == 0)
        return runOperation(argv[2], argv[3], argv[4], argc == 6);
    QCoreApplication app(argc, argv);
    TestFlushOrder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_flushorder.moc"
