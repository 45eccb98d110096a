#include "platform/devices/direntries.h"
#include "platform/devices/reader.h"

#include "fatstick.h"
#include "testdir.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A read that answers with the thread it ran on, and counts its answers.
struct Answers
{
    QList<std::optional<int>> seen;
    void operator()(std::optional<int> value) { seen.append(value); }
};

using Names = std::optional<QByteArrayList>;

// Reads the names of one kind in `directory` on a worker, as the lists do.
void list(QObject *receiver, const QByteArray &directory, platform::EntryKind kind, QList<Names> &seen,
          int limitMsecs = platform::readLimitMsecs)
{
    platform::readLater<Names>(
        receiver, directory,
        [directory, kind]() -> Names {
            QByteArrayList names;
            if (platform::readEntries(directory, kind, names))
                return std::nullopt;
            return names;
        },
        [&seen](std::optional<Names> names) { seen.append(names ? *names : std::nullopt); },
        limitMsecs);
}

// A stick with a directory and a file, and a directory elsewhere with links
// onto both, one relative, and one that leads nowhere.
struct LinkedStick
{
    LinkedStick() : stick(64)
    {
        if (!stick.isMounted())
            return;
        ok = QDir().mkdir(QString::fromUtf8(stick.path() + "/folder"))
             && TestDir::writeFile(stick.path() + "/folder/inside", "i")
             && TestDir::writeFile(stick.path() + "/file", "f")
             && ::symlink((stick.path() + "/folder").constData(), home.file("toFolder").constData()) == 0
             && ::symlink(stick.path().constData(), home.file("toStick").constData()) == 0
             && ::symlink("toStick/file", home.file("toFile").constData()) == 0
             && ::symlink((stick.path() + "/nothing").constData(), home.file("dangling").constData()) == 0
             && home.mkdir("plain");
    }

    FatStick stick;
    TestDir home;
    bool ok = false;
};

} // namespace

// Reads run away from the main thread, one worker per device, and a device
// that does not answer fails its reads in time without holding more.
class TestReader : public QObject
{
    Q_OBJECT

private slots:
    void answersOnTheMainThread();
    void slowReadIsAnsweredWithNothingInTime();
    void hungDeviceHoldsOneWorkerAndNoOther();
    void firstReadOntoAHungStickLeavesTheRootAnswering();
    void newMountWhereAHungOneWasLazilyUnmountedAnswers();
    void linksAreFollowedOntoAnotherDevice();
    void linkOntoAHungDeviceHoldsOnlyThatDevice();
    void blockingCallOnTheMainThreadAborts();
};

void TestReader::answersOnTheMainThread()
{
    QObject receiver;
    std::atomic<bool> ranOnMain{true};
    bool answeredOnMain = false;
    std::optional<int> answer;
    platform::readLater<int>(
        &receiver, "/",
        [&] {
            ranOnMain = QThread::currentThread() == qApp->thread();
            return 42;
        },
        [&](std::optional<int> value) {
            answeredOnMain = QThread::currentThread() == qApp->thread();
            answer = value;
        });
    QTRY_VERIFY(answer);
    QCOMPARE(*answer, 42);
    QVERIFY(!ranOnMain);
    QVERIFY(answeredOnMain);
}

void TestReader::slowReadIsAnsweredWithNothingInTime()
{
    QObject receiver;
    std::atomic<bool> release{false};
    Answers answers;
    platform::readLater<int>(
        &receiver, "/nowhere/slow",
        [&] {
            while (!release)
                QThread::msleep(5);
            return 1;
        },
        [&](std::optional<int> value) { answers(value); }, 200);
    QTRY_COMPARE(answers.seen.size(), 1);
    QCOMPARE(answers.seen.first(), std::nullopt);

    // The late result goes nowhere.
    release = true;
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QTest::qWait(50);
    QCOMPARE(answers.seen.size(), 1);
}

void TestReader::hungDeviceHoldsOneWorkerAndNoOther()
{
    FatStick stick(64);
    REQUIRE_STICK(stick);
    QVERIFY(TestDir::writeFile(stick.path() + "/f", "x"));
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QVERIFY(stick.stop());

    const auto listing = [](const QByteArray &directory) {
        return [directory] {
            QList<QByteArray> names;
            return platform::readEntries(directory, platform::EntryKind::File, names) ? -1
                                                                                      : int(names.size());
        };
    };
    QObject receiver;
    Answers first, second, elsewhere;
    platform::readLater<int>(&receiver, stick.path(), listing(stick.path()),
                             [&](std::optional<int> v) { first(v); }, 500);
    platform::readLater<int>(&receiver, stick.path() + "/sub", listing(stick.path()),
                             [&](std::optional<int> v) { second(v); }, 500);
    TestDir home;
    QVERIFY(home.write("g", "x"));
    platform::readLater<int>(&receiver, home.path(), listing(home.path()),
                             [&](std::optional<int> v) { elsewhere(v); }, 500);

    // Another device answers meanwhile; both reads of the stopped one fail
    // in time, the second never started: one worker is held, not two.
    QTRY_COMPARE(elsewhere.seen, (QList<std::optional<int>>{1}));
    QTRY_COMPARE(first.seen, (QList<std::optional<int>>{std::nullopt}));
    QTRY_COMPARE(second.seen, (QList<std::optional<int>>{std::nullopt}));
    QCOMPARE(platform::runningWorkers(), 1);

    stick.resume();
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QCOMPARE(first.seen.size(), 1);
}

// Nothing here has read the mount table since the stick was mounted, as when
// the program starts in a directory on a stick that hangs.
void TestReader::firstReadOntoAHungStickLeavesTheRootAnswering()
{
    FatStick stick(64);
    REQUIRE_STICK(stick);
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QVERIFY(stick.stop());

    QObject receiver;
    QList<Names> onStick, onRoot;
    list(&receiver, stick.path(), platform::EntryKind::File, onStick);
    list(&receiver, "/", platform::EntryKind::Directory, onRoot);
    QTRY_COMPARE(onRoot.size(), 1);
    QVERIFY(onRoot.first());
    QVERIFY2(onRoot.first()->contains("tmp"), onRoot.first()->join(' ').constData());
    QVERIFY(onStick.isEmpty());

    stick.resume();
    QTRY_COMPARE(onStick, QList<Names>{QByteArrayList{}});
    QTRY_COMPARE(platform::runningWorkers(), 0);
}

// A stick that hangs is unmounted lazily, as a desktop does when it is
// pulled, and another is mounted at the same place: the kernel tells the
// two apart though their mount point is one.
void TestReader::newMountWhereAHungOneWasLazilyUnmountedAnswers()
{
    FatStick hung(64);
    REQUIRE_STICK(hung);
    QVERIFY(TestDir::writeFile(hung.path() + "/old", "o"));
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QVERIFY(hung.stop());
    QObject receiver;
    QList<Names> before, after;
    list(&receiver, hung.path(), platform::EntryKind::File, before, 300);
    QTRY_COMPARE(before, QList<Names>{std::nullopt});

    QCOMPARE(::umount2(hung.path().constData(), MNT_DETACH), 0);
    FatStick replacement(64, hung.path());
    REQUIRE_STICK(replacement);
    QVERIFY(TestDir::writeFile(replacement.path() + "/new", "n"));
    list(&receiver, replacement.path(), platform::EntryKind::File, after);
    QTRY_COMPARE_WITH_TIMEOUT(after.size(), 1, platform::readLimitMsecs + 1000);
    QCOMPARE(after.first(), Names(QByteArrayList{"new"}));

    hung.resume();
    QTRY_COMPARE(platform::runningWorkers(), 0);
}

void TestReader::linksAreFollowedOntoAnotherDevice()
{
    LinkedStick linked;
    REQUIRE_STICK(linked.stick);
    QVERIFY(linked.ok);
    QObject receiver;
    QList<Names> directories, files, through;
    list(&receiver, linked.home.path(), platform::EntryKind::Directory, directories);
    list(&receiver, linked.home.path(), platform::EntryKind::File, files);
    list(&receiver, linked.home.file("toStick/folder"), platform::EntryKind::File, through);

    QTRY_COMPARE(directories.size(), 1);
    QCOMPARE(directories.first(), Names(QByteArrayList{"plain", "toFolder", "toStick"}));
    QTRY_COMPARE(files.size(), 1);
    QCOMPARE(files.first(), Names(QByteArrayList{"dangling", "toFile"}));
    QTRY_COMPARE(through.size(), 1);
    QCOMPARE(through.first(), Names(QByteArrayList{"inside"}));
}

void TestReader::linkOntoAHungDeviceHoldsOnlyThatDevice()
{
    LinkedStick linked;
    REQUIRE_STICK(linked.stick);
    QVERIFY(linked.ok);
    QTRY_COMPARE(platform::runningWorkers(), 0);
    QVERIFY(linked.stick.stop());
    // What the kernel still knows of the stick is forgotten after a second.
    QTest::qWait(1500);

    // A read through a link waits on the stick's worker, and reads of the
    // directory that holds the links answer meanwhile, each within the wait
    // for another device, the links counted as directories.
    QObject receiver;
    QList<Names> through, first, second, files;
    list(&receiver, linked.home.file("toFolder"), platform::EntryKind::File, through, 500);
    QTest::qWait(100);
    list(&receiver, linked.home.path(), platform::EntryKind::Directory, first, 2500);
    list(&receiver, linked.home.path(), platform::EntryKind::Directory, second, 2500);
    list(&receiver, linked.home.path(), platform::EntryKind::File, files, 2500);
    const QByteArrayList all{"dangling", "plain", "toFile", "toFolder", "toStick"};
    QTRY_COMPARE_WITH_TIMEOUT(files.size(), 1, 4000);
    QCOMPARE(first, QList<Names>{all});
    QCOMPARE(second, QList<Names>{all});
    QCOMPARE(files, QList<Names>{QByteArrayList{}});
    QTRY_COMPARE(through, QList<Names>{std::nullopt});
    QCOMPARE(platform::runningWorkers(), 1);

    linked.stick.resume();
    QTRY_COMPARE(platform::runningWorkers(), 0);
}

void TestReader::blockingCallOnTheMainThreadAborts()
{
    QCOMPARE(qgetenv("KELVARN_CHECK_BLOCKING"), QByteArray("1"));
    int errors[2];
    QCOMPARE(::pipe(errors), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // As the program itself would abort: Qt's own message handler and
        // the signal's default action, not the test framework's.
        qInstallMessageHandler(nullptr);
        ::signal(SIGABRT, SIG_DFL);
        ::dup2(errors[1], STDOUT_FILENO);
        ::dup2(errors[1], STDERR_FILENO);
        QList<QByteArray> names;
        platform::readEntries("/", platform::EntryKind::File, names);
        ::_exit(0);
    }
    ::close(errors[1]);
    QByteArray said;
    char buffer[512];
    for (ssize_t n; (n = ::read(errors[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, n);
    ::close(errors[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);

    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT, qPrintable(QString::number(status)));
    QVERIFY2(said.contains("readEntries called on the main thread"), said.constData());
}

QTEST_GUILESS_MAIN(TestReader)
#include "tst_reader.moc"
