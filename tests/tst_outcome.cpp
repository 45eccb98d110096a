// What a transfer cut short leaves, and what the window says of it: a cancel
// while the flush is held, the transfer's process killed or signalled, and
// the temporaries of processes that died with their window, swept later.
#include "platform/fileops/temporaryrecord.h"
#include "transfer/failure.h"
#include "transfer/transferjob.h"
#include "window/mainwindow.h"
#include "window/progressdialog.h"

#include "fatstick.h"
#include "testdir.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr qint64 mib = qint64(1) << 20;
// Some seconds of writing to a stick.
constexpr qint64 bigSize = 64 * mib;

bool makeFile(const QByteArray &path, qint64 size)
{
    return TestDir::writeFile(path, pattern(size));
}

QByteArray hashOf(const QByteArray &path)
{
    return QCryptographicHash::hash(TestDir::readFile(path), QCryptographicHash::Sha1);
}

// This process's children, as the kernel lists them under each of its threads.
QList<pid_t> childProcesses()
{
    QList<pid_t> pids;
    for (const QByteArray &task : TestDir::entries("/proc/self/task")) {
        for (const QByteArray &pid : TestDir::readFile("/proc/self/task/" + task + "/children").split(' ')) {
            if (pid.toInt() > 0)
                pids.append(pid_t(pid.toInt()));
        }
    }
    return pids;
}

// The process a transfer started since `before` was taken runs in.
pid_t newChild(const QList<pid_t> &before)
{
    for (pid_t pid : childProcesses()) {
        if (!before.contains(pid))
            return pid;
    }
    return 0;
}

// strace attached to a running process, failing or holding its calls as
// `arguments` say; it ends when the process does.
class Strace
{
public:
    Strace(pid_t pid, const QStringList &arguments)
    {
        const QString program = QStandardPaths::findExecutable("strace");
        if (program.isEmpty()) {
            m_reason = "strace is not installed (./dev installs it)";
            return;
        }
        m_process.start(program, QStringList{"-o", "/dev/null", "-p", QString::number(pid)} + arguments);
        // strace says so once it has the process.
        m_attached = QTest::qWaitFor([&] {
            m_output += m_process.readAllStandardError();
            return m_output.contains("attached") || m_process.state() == QProcess::NotRunning;
        }, 10000) && m_output.contains("attached");
        if (!m_attached)
            m_reason = "strace did not attach: " + m_output;
    }
    ~Strace()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    bool attached() const { return m_attached; }
    QByteArray reason() const { return m_reason; }
    bool ended() const { return m_process.state() == QProcess::NotRunning; }

private:
    QProcess m_process;
    QByteArray m_output;
    QByteArray m_reason;
    bool m_attached = false;
};

// A transfer in a process of this test's own, as in a window that the
// kernel kills along with its transfer: run as `--copy SOURCE TARGET`, it
// prints the transfer's pid once bytes have moved, and waits.
int runCopy(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QList<pid_t> before = childProcesses();
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, argv[2], argv[3],
                              platform::Replace::Never);
    QObject::connect(&job, &transfer::TransferJob::progressed, &app, [&] {
        static bool told = false;
        if (!std::exchange(told, true))
            std::printf("%d\n", int(newChild(before))), std::fflush(stdout);
    });
    job.start();
    return app.exec();
}

} // namespace

class TestOutcome : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void cancelHeldAtTheFlush_data();
    void cancelHeldAtTheFlush();
    void killedMidway_data();
    void killedMidway();
    void flushFailsOnceNamed_data();
    void flushFailsOnceNamed();
    void stopSignalsCancel_data();
    void stopSignalsCancel();
    void leftoverSweptAtStart();
    void leftoverSweptWhenADriveAppears();
    void recordsSwept_data();
    void recordsSwept();

private:
    // A copy of `source` onto `target`, in a process killed together with
    // its window's, so that its temporary and its record stay.
    // `meanwhile` runs while both are held, before they die.
    void leaveLeftover(const QByteArray &source, const QByteArray &target,
                       const std::function<void()> &meanwhile = {});
    QString sentence(ProgressDialog *dialog) const { return dialog->findChild<QLabel *>()->text(); }

    TestDir m_home;
    QByteArray m_bigHash;
    QByteArray m_records;
    std::unique_ptr<FatStick> m_stick;
};

void TestOutcome::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(makeFile(m_home.file("big"), bigSize));
    m_bigHash = hashOf(m_home.file("big"));
    // The records of this test's transfers, which the transfers inherit.
    qputenv("XDG_STATE_HOME", m_home.file("state"));
    m_records = m_home.file("state") + "/kelvarn";
    QCOMPARE(platform::recordDirectory(), m_records);
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_home.path())));
}

void TestOutcome::init()
{
    m_stick = std::make_unique<FatStick>();
}

void TestOutcome::cleanup()
{
    m_stick.reset();
}

void TestOutcome::cancelHeldAtTheFlush_data()
{
    QTest::addColumn<bool>("moving");
    QTest::addColumn<int>("held"); // which fsync is held: the copy's own, or its directory's
    QTest::addColumn<bool>("stops"); // whether the cancel comes in time to stop it

    QTest::newRow("a copy replacing a file, at its flush") << false << 1 << true;
    QTest::newRow("a move replacing a file, at its flush") << true << 1 << true;
    QTest::newRow("a copy replacing a file, once it took the name") << false << 2 << false;
    QTest::newRow("a move replacing a file, once it took the name") << true << 2 << false;
}

// A flush of the Replace is held for seconds, as on a slow stick, and the
// user cancels during it. Held before the copy takes the name, nothing is
// replaced and the window says nothing more (cancelled). Held after, the
// Replace goes through, and the window says that it is finishing, then that
// the Replace was done. Never "cancelled" with the old file gone, nor with a
// moved source removed.
void TestOutcome::cancelHeldAtTheFlush()
{
    QFETCH(bool, moving);
    QFETCH(int, held);
    QFETCH(bool, stops);
    REQUIRE_STICK(*m_stick);
    const QByteArray source = m_home.file("moving");
    QVERIFY(makeFile(source, bigSize));
    const QByteArray target = m_stick->path() + "/big";
    const QByteArray old = "OLD, kept by the cancel";
    QVERIFY(TestDir::writeFile(target, old));
    transfer::TransferJob job(moving ? transfer::TransferJob::Kind::Move : transfer::TransferJob::Kind::Copy,
                              source, target, platform::Replace::Allowed);
    QWidget window;
    window.show();
    QPointer<ProgressDialog> dialog = new ProgressDialog(&job, &window);
    QSignalSpy flushing(&job, &transfer::TransferJob::flushing);
    const QList<pid_t> before = childProcesses();
    job.start();
    const pid_t pid = newChild(before);
    QVERIFY(pid > 0);

    Strace strace(pid, {"-e", "trace=fsync", "-e",
                        QStringLiteral("inject=fsync:delay_enter=3000000:when=%1").arg(held)});
    if (!strace.attached())
        QSKIP(strace.reason().constData());
    QVERIFY2(flushing.isEmpty(), "the copy reached its flush before strace held it");
    QVERIFY(flushing.wait(60000));
    // The directory's flush comes once the copy has its name.
    if (held == 2)
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(QFile::decodeName(target)).size(), bigSize, 10000);
    QTRY_VERIFY(dialog && dialog->isVisible());
    QTest::keyClick(dialog, Qt::Key_Escape);
    if (!stops) {
        QTRY_COMPARE(dialog->findChild<QLabel *>("bytes")->text(),
                     QStringLiteral("Too late to cancel: finishing what was begun..."));
        QVERIFY(!job.isFinished());
    }

    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 30000);
    // Whatever the window said, the transfer's process has its last word
    // once it has ended.
    QTRY_VERIFY_WITH_TIMEOUT(!running(pid) && strace.ended(), 30000);
    QCOMPARE(TestDir::temporaries(m_stick->path()), QByteArrayList{});
    if (job.error() == std::errc::operation_canceled) {
        QCOMPARE(TestDir::readFile(target), old);
        QCOMPARE(hashOf(source), m_bigHash);
        QTRY_VERIFY(!dialog);
        QVERIFY(stops);
        return;
    }
    QVERIFY2(!job.error(), job.error().message().c_str());
    QCOMPARE(hashOf(target), m_bigHash);
    QCOMPARE(m_home.exists("moving"), !moving);
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(sentence(dialog), moving ? QStringLiteral("It was too late to cancel: \u2068moving\u2069 was moved, and the file it replaced is gone.")
                                      : QStringLiteral("It was too late to cancel: \u2068moving\u2069 was copied, and the file it replaced is gone."));
    QVERIFY(!stops);
}

void TestOutcome::killedMidway_data()
{
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QByteArray>("where"); // the target's directory: "stick" or "disk"
    QTest::addColumn<QStringList>("strace"); // how the process dies: empty for a SIGKILL mid-copy

    QTest::newRow("a copy onto a stick, killed mid-copy") << false << QByteArray("stick") << QStringList{};
    QTest::newRow("a move onto a stick, killed at its flush")
        << true << QByteArray("stick")
        << QStringList{"-e", "trace=fsync", "-e", "inject=fsync:signal=KILL:when=1"};
    QTest::newRow("a replace in a directory, killed as it takes the name")
        << false << QByteArray("disk")
        << QStringList{"-e", "trace=rename,renameat,renameat2", "-e", "inject=rename,renameat,renameat2:signal=KILL"};
}

// Killed as the kernel's OOM killer would, the transfer leaves nothing once
// the window has handled its end, and the window names what happened: the
// copy stopped, which is no disk error.
void TestOutcome::killedMidway()
{
    QFETCH(bool, moving);
    QFETCH(QByteArray, where);
    QFETCH(QStringList, strace);
    REQUIRE_STICK(*m_stick);
    TestMount disk("size=160m");
    QByteArray source = m_home.file("big");
    QByteArray target = m_stick->path() + "/big";
    if (where == "disk") {
        // Read from the stick, so that the stick holds the transfer until
        // strace has it; replacing a file, so that its temporary has a name.
        REQUIRE_MOUNT(disk);
        source = m_stick->path() + "/big";
        QVERIFY(makeFile(source, bigSize));
        target = disk.path() + "/big";
        QVERIFY(TestDir::writeFile(target, "OLD"));
    }
    const QByteArray directory = directoryOf(target);
    const QByteArrayList entries = TestDir::entries(directory);
    // Under strace, the stick holds the transfer from its start until
    // strace has it and the dialog shows, which a fast machine might not
    // wait for otherwise.
    if (!strace.isEmpty())
        QVERIFY(m_stick->stop());
    transfer::TransferJob job(moving ? transfer::TransferJob::Kind::Move : transfer::TransferJob::Kind::Copy,
                              source, target, where == "disk" ? platform::Replace::Allowed : platform::Replace::Never);
    QWidget window;
    window.show();
    QPointer<ProgressDialog> dialog = new ProgressDialog(&job, &window);
    QSignalSpy progressed(&job, &transfer::TransferJob::progressed);
    const QList<pid_t> before = childProcesses();
    job.start();
    const pid_t pid = newChild(before);
    QVERIFY(pid > 0);

    std::optional<Strace> tracer;
    if (!strace.isEmpty()) {
        tracer.emplace(pid, strace);
        QTRY_VERIFY(dialog && dialog->isVisible());
        m_stick->resume();
        if (!tracer->attached())
            QSKIP(tracer->reason().constData());
    } else {
        QVERIFY(progressed.wait(60000));
        QTRY_VERIFY(!TestDir::temporaries(directory).isEmpty());
        QTRY_VERIFY(dialog && dialog->isVisible());
        QVERIFY(::kill(pid, SIGKILL) == 0);
    }
    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 60000);

    // Gone as the window has handled the end, not some time later.
    QCOMPARE(TestDir::entries(directory), entries);
    QCOMPARE(hashOf(source), m_bigHash);
    QVERIFY(job.error());
    QTRY_VERIFY(dialog && dialog->isVisible());
    QVERIFY2(QRegularExpression(QStringLiteral("^\u2068big\u2069 .*: the copy stopped unexpectedly\\.$"))
                 .match(sentence(dialog)).hasMatch(),
             qPrintable(sentence(dialog)));
    QTRY_COMPARE(TestDir::entries(m_records), QByteArrayList{});
}

void TestOutcome::flushFailsOnceNamed_data()
{
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QByteArray>("from"); // the source's directory: "stick" or "disk"
    QTest::addColumn<int>("failing");     // which fsync the disk fails
    QTest::addColumn<QString>("said");

    // The copy's own flush is the first, its directory's the second; a
    // rename has only its directories to flush.
    QTest::newRow("a copy onto a stick")
        << false << QByteArray("disk") << 2
        << QStringLiteral("\u2068small\u2069 was copied, but the disk did not confirm that it is written: the disk reported an error.");
    QTest::newRow("a move onto a stick")
        << true << QByteArray("disk") << 2
        << QStringLiteral("\u2068small\u2069 was copied, but the disk did not confirm that it is written: the disk reported an error.");
    QTest::newRow("a move within a stick")
        << true << QByteArray("stick") << 1
        << QStringLiteral("\u2068small\u2069 was moved, but the disk did not confirm that it is written: the disk reported an error.");
}

// The disk fails the flush that comes once the file has its name. The file
// stands under it, and a move's source is where that step left it: renamed
// away, or kept when the flush failed before it could be removed. The window
// says that, and never that an original could not be removed.
void TestOutcome::flushFailsOnceNamed()
{
    QFETCH(bool, moving);
    QFETCH(QByteArray, from);
    QFETCH(int, failing);
    QFETCH(QString, said);
    REQUIRE_STICK(*m_stick);
    const QByteArray bytes = pattern(mib + 5);
    const QByteArray source = (from == "stick" ? m_stick->path() : m_home.path()) + "/small";
    QVERIFY(TestDir::writeFile(source, bytes));
    QCOMPARE(::mkdir((m_stick->path() + "/into").constData(), 0755), 0);
    const QByteArray target = m_stick->path() + "/into/small";
    // The stick holds the transfer at its first step until strace has it.
    QVERIFY(m_stick->stop());
    transfer::TransferJob job(moving ? transfer::TransferJob::Kind::Move : transfer::TransferJob::Kind::Copy,
                              source, target, platform::Replace::Never);
    const QList<pid_t> before = childProcesses();
    job.start();
    const pid_t pid = newChild(before);
    QVERIFY(pid > 0);
    Strace strace(pid, {"-e", "trace=fsync", "-e",
                        QStringLiteral("inject=fsync:error=EIO:when=%1").arg(failing)});
    m_stick->resume();
    if (!strace.attached())
        QSKIP(strace.reason().constData());
    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 60000);

    QCOMPARE(job.error(), std::make_error_code(std::errc::io_error));
    QVERIFY(job.isPublished());
    QCOMPARE(TestDir::readFile(target), bytes);
    QCOMPARE(QFileInfo::exists(QFile::decodeName(source)), !(moving && from == "stick"));
    if (QFileInfo::exists(QFile::decodeName(source)))
        QCOMPARE(TestDir::readFile(source), bytes);
    QCOMPARE(transfer::failureSentence(job), said);
    QCOMPARE(TestDir::temporaries(directoryOf(target)), QByteArrayList{});
    QTRY_COMPARE(TestDir::entries(m_records), QByteArrayList{});
}

void TestOutcome::stopSignalsCancel_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM, as at a logout") << int(SIGTERM);
    QTest::newRow("SIGINT, as Ctrl+C in a terminal") << int(SIGINT);
    QTest::newRow("SIGHUP, as the terminal closes") << int(SIGHUP);
}

// The signals that end a session reach the transfer's process group: they
// cancel it, cleanly, and never kill it mid-write.
void TestOutcome::stopSignalsCancel()
{
    QFETCH(int, signal);
    REQUIRE_STICK(*m_stick);
    const QByteArray target = m_stick->path() + "/big";
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, m_home.file("big"), target,
                              platform::Replace::Never);
    QSignalSpy progressed(&job, &transfer::TransferJob::progressed);
    const QList<pid_t> before = childProcesses();
    job.start();
    const pid_t pid = newChild(before);
    QVERIFY(pid > 0);
    QVERIFY(progressed.wait(60000));

    // Its own group, which the window's is not.
    QCOMPARE(::getpgid(pid), pid);
    QVERIFY(::getpgid(0) != pid);
    QVERIFY(::kill(-pid, signal) == 0);
    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 60000);
    QCOMPARE(job.error(), std::make_error_code(std::errc::operation_canceled));
    QCOMPARE(TestDir::entries(m_stick->path()), QByteArrayList{});
    QTRY_COMPARE(TestDir::entries(m_records), QByteArrayList{});
}

void TestOutcome::leaveLeftover(const QByteArray &source, const QByteArray &target,
                                const std::function<void()> &meanwhile)
{
    QProcess copy;
    copy.start(QCoreApplication::applicationFilePath(),
               {"--copy", QString::fromUtf8(source), QString::fromUtf8(target)});
    QVERIFY(copy.waitForReadyRead(60000));
    const pid_t transfer = pid_t(copy.readLine().trimmed().toInt());
    QVERIFY(transfer > 0);
    // The window first, held so that it does nothing, then its transfer.
    QVERIFY(stopProcess(pid_t(copy.processId())));
    if (meanwhile) {
        QVERIFY(stopProcess(transfer));
        meanwhile();
    }
    QVERIFY(::kill(transfer, SIGKILL) == 0);
    copy.kill();
    QVERIFY(copy.waitForFinished(10000));
    QTRY_VERIFY(!running(transfer));
}

// Killed with the window that followed it, the transfer leaves its temporary;
// the next start removes it, and nothing that was not recorded.
void TestOutcome::leftoverSweptAtStart()
{
    REQUIRE_STICK(*m_stick);
    leaveLeftover(m_home.file("big"), m_stick->path() + "/big");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(TestDir::temporaries(m_stick->path()).size(), 1);
    QVERIFY(TestDir::writeFile(m_stick->path() + "/.kelvarn-unrecorded.part", "not ours to remove"));
    QCOMPARE(TestDir::entries(m_records).size(), 1);

    MainWindow window;
    QTRY_COMPARE(TestDir::entries(m_stick->path()), QByteArrayList{".kelvarn-unrecorded.part"});
    QTRY_COMPARE(TestDir::entries(m_records), QByteArrayList{});
}

// The same while the window runs, for a stick pulled as its transfer was
// killed: its temporary stays recorded while the stick is away, and goes
// once it is plugged in again. The stick is a second mount of one FAT file
// system, which keeps its device number as a plugged stick's block device does.
void TestOutcome::leftoverSweptWhenADriveAppears()
{
    REQUIRE_STICK(*m_stick);
    TestDir point;
    const auto plug = [&] {
        return ::mount(m_stick->path().constData(), point.path().constData(), nullptr, MS_BIND, nullptr) == 0;
    };
    const auto pull = [&] { ::umount2(point.path().constData(), MNT_DETACH); };
    if (!plug())
        QSKIP("bind mounts are not permitted here (needs root or CAP_SYS_ADMIN)");
    MainWindow window;
    leaveLeftover(m_home.file("big"), point.file("big"), pull);
    if (QTest::currentTestFailed()) {
        pull();
        return;
    }
    QCOMPARE(TestDir::temporaries(m_stick->path()).size(), 1);
    QCOMPARE(TestDir::entries(m_records).size(), 1);

    QVERIFY(plug());
    QTRY_COMPARE(TestDir::entries(m_stick->path()), QByteArrayList{});
    QTRY_COMPARE(TestDir::entries(m_records), QByteArrayList{});
    pull();
}

void TestOutcome::recordsSwept_data()
{
    QTest::addColumn<QByteArray>("process"); // "gone", "running", or "reused": its pid taken by another
    QTest::addColumn<QByteArray>("file");    // what the record names: "temporary", "other", "link", "elsewhere"
    QTest::addColumn<bool>("removed");
    QTest::addColumn<bool>("recordStays");

    QTest::newRow("the process is gone") << QByteArray("gone") << QByteArray("temporary") << true << false;
    QTest::newRow("the process still runs") << QByteArray("running") << QByteArray("temporary") << false << true;
    QTest::newRow("its pid runs another process") << QByteArray("reused") << QByteArray("temporary") << true << false;
    QTest::newRow("a file that is no temporary") << QByteArray("gone") << QByteArray("other") << false << false;
    QTest::newRow("a link named as a temporary") << QByteArray("gone") << QByteArray("link") << false << false;
    QTest::newRow("a temporary on another device") << QByteArray("gone") << QByteArray("elsewhere") << false << true;
    QTest::newRow("no record at all") << QByteArray("gone") << QByteArray("garbage") << false << false;
}

// The records are outside input: one makes a sweep remove only a temporary
// on the device it names, whose process is gone.
void TestOutcome::recordsSwept()
{
    QFETCH(QByteArray, process);
    QFETCH(QByteArray, file);
    QFETCH(bool, removed);
    QFETCH(bool, recordStays);
    TestDir dir;
    const QByteArray name = file == "other" ? "precious.txt" : ".kelvarn-0abc123.part";
    const QByteArray path = dir.file(name);
    if (file == "link") {
        QVERIFY(dir.write("precious.txt", "keep"));
        QVERIFY(::symlink("precious.txt", path.constData()) == 0);
    } else {
        QVERIFY(dir.write(name, "partial"));
    }
    struct stat st;
    QVERIFY(::stat(dir.path().constData(), &st) == 0);

    qint64 pid = ::getpid();
    quint64 start = platform::processStartTime(pid).value_or(0);
    QVERIFY(start > 0);
    if (process == "gone") {
        QProcess gone;
        gone.start("true", {});
        QVERIFY(gone.waitForStarted());
        pid = gone.processId();
        QVERIFY(gone.waitForFinished());
    } else if (process == "reused") {
        ++start;
    }
    const quint64 device = file == "elsewhere" ? quint64(st.st_dev) + 1 : quint64(st.st_dev);
    const QByteArray record = m_home.file("record-" + QByteArray(QTest::currentDataTag()).replace(" ", "-"));
    QVERIFY(TestDir::writeFile(record, file == "garbage" ? QByteArray("pid 1\n") + path
                                   : "kelvarn temporary 1\npid " + QByteArray::number(pid) + "\nstart "
                                         + QByteArray::number(start) + "\ndevice " + QByteArray::number(device)
                                         + '\n' + path));

    offMainThread([&] {
        platform::sweepRecord(record);
        return true;
    });
    QCOMPARE(!dir.exists(name), removed);
    QVERIFY(dir.exists("precious.txt") || file != "link");
    if (file == "link")
        QCOMPARE(dir.read("precious.txt"), QByteArray("keep"));
    QCOMPARE(QFile::exists(QString::fromUtf8(record)), recordStays);
    QFile::remove(QString::fromUtf8(record));
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--copy") == 0)
        return runCopy(argc, argv);
    QApplication app(argc, argv);
    TestOutcome test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_outcome.moc"
