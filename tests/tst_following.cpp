/*
 * Checks that a FileList and a DirList take in changes that another process makes to the directory
 * they show, within half a second. Most tests read a TestDir into a list, put the current row on a
 * name, run a shell command in that directory, then poll the shown names until they match. They
 * then check the path, the selection and that DirList emits no changed signal. The remaining tests
 * cover the shown directory being removed or replaced, the cost in reads of a large burst, a
 * directory that never goes quiet, and a list moved from one path to another.
 */
#include "navigation/dirlist.h"
#include "navigation/dirtreemodel.h"
#include "navigation/filelist.h"

#include "testdir.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// How long a change made by another program may take to show.
constexpr int promptly = 500; // milliseconds

// Runs a shell command as another process, to its end.
bool runElsewhere(const QByteArray &directory, const QString &command)
{
    QProcess shell;
    shell.setWorkingDirectory(QFile::decodeName(directory));
    shell.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    // This fails when the command runs past a minute, crashes or exits with any nonzero code, so a
    // failing shell command fails the test step that ran it.
    return shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit
        && shell.exitCode() == 0;
}

// The rows under the directory that the list shows.
QByteArrayList subdirectories(const DirList &list)
{
    const auto *tree = static_cast<const DirTreeModel *>(list.model());
    // The rows up to and including the tree's current row are the shown directory and what
    // precedes it, so mid(currentRow + 1) keeps only its subdirectories; with current row 2 of
    // five rows, the last two remain.
    return shownNames(&list).mid(tree->currentRow() + 1);
}

// A directory "shown" with a file and a subdirectory, both lists on it.
struct ShownDirectory
{
    ShownDirectory()
    {
        // Each step runs only if the one before succeeded, so both lists are read after the file
        // and subdirectory exist; ready stays false on any failure, for the test to check, since a
        // constructor cannot use QVERIFY.
        ready = dir.mkdir("shown") && dir.mkdir("shown/sub") && dir.write("shown/f", "x")
                && readPath(&files, path) && readPath(&dirs, path);
    }

    TestDir dir;
    // Members initialize in declaration order, so dir exists before path is taken from it; the
    // structured bindings in the tests also rely on this order of the five members.
    const QByteArray path = dir.file("shown");
    FileList files;
    DirList dirs;
    bool ready = false;
};

} // namespace

class TestFollowing : public QObject
{
    Q_OBJECT

private slots:
    void fileListFollowsAnotherProgram_data();
    void fileListFollowsAnotherProgram();
    void dirListFollowsSubdirectories_data();
    void dirListFollowsSubdirectories();
    void shownDirectoryRemoved();
    void shownDirectoryComesBack_data();
    void shownDirectoryComesBack();
    void burstCostsFewReads();
    void newNamesShowWhileADirectoryNeverRests();
    void followsTheDirectoryItStandsOn();
};

void TestFollowing::fileListFollowsAnotherProgram_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArrayList>("expected");
    QTest::addColumn<QByteArray>("selected");

    // The directory starts with the files b and keep, with keep current; an empty expected
    // selection means the current name is gone and nothing stays selected.
    QTest::newRow("created") << "touch a c" << QByteArrayList{"a", "b", "c", "keep"} << QByteArray("keep");
    QTest::newRow("removed") << "rm b" << QByteArrayList{"keep"} << QByteArray("keep");
    QTest::newRow("renamed") << "mv b z" << QByteArrayList{"keep", "z"} << QByteArray("keep");
    QTest::newRow("selected one removed") << "rm keep" << QByteArrayList{"b"} << QByteArray();
    QTest::newRow("selected one renamed") << "mv keep b2" << QByteArrayList{"b", "b2"} << QByteArray();
    // A rename over the selected name keeps the selection on that name, even though the file
    // behind it is new.
    QTest::newRow("replaced over the selected one") << "echo new > x && mv x keep"
                                                    << QByteArrayList{"b", "keep"} << QByteArray("keep");
    // A new subdirectory must leave the file list as it was.
    QTest::newRow("a subdirectory is no file") << "mkdir sub" << QByteArrayList{"b", "keep"}
                                               << QByteArray("keep");
}

void TestFollowing::fileListFollowsAnotherProgram()
{
    QFETCH(QString, command);
    QFETCH(QByteArrayList, expected);
    QFETCH(QByteArray, selected);
    TestDir dir;
    QVERIFY(dir.write("b", "x") && dir.write("keep", "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    // Row 1 is "keep", the second of the two names.
    list.setCurrentIndex(list.model()->index(1, 0));
    QCOMPARE(list.selectedName(), QByteArray("keep"));

    QVERIFY(runElsewhere(dir.path(), command));

    QTRY_COMPARE_WITH_TIMEOUT(shownNames(&list), expected, promptly);
    QCOMPARE(list.selectedName(), selected);
    QCOMPARE(list.path(), dir.path());
}

void TestFollowing::dirListFollowsSubdirectories_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArrayList>("expected");

    QTest::newRow("made") << "mkdir a c" << QByteArrayList{"a", "b", "c", "keep"};
    QTest::newRow("removed") << "rmdir b" << QByteArrayList{"keep"};
    QTest::newRow("renamed") << "mv b z" << QByteArrayList{"keep", "z"};
    QTest::newRow("highlighted one removed") << "rmdir keep" << QByteArrayList{"b"};
}

void TestFollowing::dirListFollowsSubdirectories()
{
    QFETCH(QString, command);
    QFETCH(QByteArrayList, expected);
    TestDir dir;
    QVERIFY(dir.mkdir("b") && dir.mkdir("keep"));
    DirList list;
    QVERIFY(readPath(&list, dir.path()));
    QSignalSpy changed(&list, &DirList::changed);
    // The row is looked up by name because the directory and the rows before it come ahead of its
    // subdirectories.
    const int keep = int(shownNames(&list).indexOf("keep"));
    list.setCurrentIndex(list.model()->index(keep, 0));

    QVERIFY(runElsewhere(dir.path(), command));

    QTRY_COMPARE_WITH_TIMEOUT(subdirectories(list), expected, promptly);
    QCOMPARE(list.path(), dir.path());
    // Following changes inside the shown directory must not emit changed, since the list's path
    // stays the same.
    QCOMPARE(changed.count(), 0);
    // The highlight stays on the same name, or goes back to the directory shown.
    const QByteArray highlighted = list.currentIndex().data().toString().toUtf8();
    // The last path component is the name the shown directory's own row carries.
    const QByteArray shown = dir.path().mid(dir.path().lastIndexOf('/') + 1);
    QCOMPARE(highlighted, expected.contains("keep") ? QByteArray("keep") : shown);
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
}

void TestFollowing::shownDirectoryRemoved()
{
    ShownDirectory s;
    QVERIFY(s.ready);
    auto &[dir, shown, files, dirs, ready] = s;
    QSignalSpy changed(&dirs, &DirList::changed);
    // All rows but the last, which is the single subdirectory "sub"; once the directory is
    // removed, only these should remain.
    const QByteArrayList ancestors = shownNames(&dirs).mid(0, shownNames(&dirs).size() - 1);

    QVERIFY(runElsewhere(dir.path(), QStringLiteral("rm -r shown")));

    QTRY_COMPARE_WITH_TIMEOUT(files.model()->rowCount(), 0, promptly);
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(&dirs), ancestors, promptly);
    // Both lists keep the removed path rather than moving to a parent.
    QCOMPARE(files.path(), shown);
    QCOMPARE(dirs.path(), shown);
    QCOMPARE(changed.count(), 0);
}

void TestFollowing::shownDirectoryComesBack_data()
{
    // An empty value runs the whole change in one command, which may finish before the lists
    // notice the removal.
    QTest::addColumn<QString>("before"); // run, and shown as gone, first
    QTest::addColumn<QString>("command");

    QTest::newRow("removed, then made again")
        << "rm -r shown" << "mkdir shown shown/back && touch shown/again";
    QTest::newRow("removed and made again at once")
        << "" << "rm -r shown && mkdir shown shown/back && touch shown/again";
    // Emptying shown lets mv -T rename new over it, so the name now stands for a different
    // directory.
    QTest::newRow("swapped for another directory")
        << "" << "rm -r shown/* && mkdir new new/back && touch new/again && mv -T new shown";
}

void TestFollowing::shownDirectoryComesBack()
{
    QFETCH(QString, before);
    QFETCH(QString, command);
    ShownDirectory s;
    QVERIFY(s.ready);
    auto &[dir, shown, files, dirs, ready] = s;

    if (!before.isEmpty()) {
        QVERIFY(runElsewhere(dir.path(), before));
        QTRY_COMPARE_WITH_TIMEOUT(files.model()->rowCount(), 0, promptly);
        QTRY_COMPARE_WITH_TIMEOUT(subdirectories(dirs), QByteArrayList(), promptly);
    }
    QVERIFY(runElsewhere(dir.path(), command));

    // Both lists follow the directory of that name, wherever it came from,
    // and go on following it.
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(&files), QByteArrayList{"again"}, promptly);
    QTRY_COMPARE_WITH_TIMEOUT(subdirectories(dirs), QByteArrayList{"back"}, promptly);
    // Runs inside the new directory, so the lists must be watching it and not the one that was
    // removed.
    QVERIFY(runElsewhere(shown, QStringLiteral("touch more && mkdir further")));
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(&files), (QByteArrayList{"again", "more"}), promptly);
    QTRY_COMPARE_WITH_TIMEOUT(subdirectories(dirs), (QByteArrayList{"back", "further"}), promptly);
}

void TestFollowing::burstCostsFewReads()
{
    constexpr int count = 100000;
    TestDir dir;
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    // Each model reset counts as one read of the directory.
    QSignalSpy reads(list.model(), &QAbstractItemModel::modelReset);

    QProcess burst;
    burst.setWorkingDirectory(QFile::decodeName(dir.path()));
    // seq prints f1 to f100000, and xargs spreads them over several touch processes.
    burst.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("seq -f f%g %1 | xargs touch").arg(count)});
    QElapsedTimer elapsed;
    elapsed.start();
    QVERIFY(burst.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(list.model()->rowCount(), count, 120000);
    QTRY_COMPARE(burst.state(), QProcess::NotRunning);
    QCOMPARE(burst.exitCode(), 0);

    // The reads follow the pauses of the burst (xargs starting the next touch,
    // the scheduler taking the writer off a core) and the quarter-second
    // limit, never its changes: on a loaded machine still well under one read
    // for a thousand changes.
    const int bound = count / 1000;
    qInfo("%d changes shown after %d reads in %lld ms", count, int(reads.count()),
          elapsed.elapsed());
    QVERIFY2(reads.count() <= bound, qPrintable(QStringLiteral("%1 reads, at most %2 expected")
                                                   .arg(reads.count())
                                                   .arg(bound)));
}

// A writer adds a file every 5 ms for 3 s, never leaving the directory quiet
// for long; the names it adds still show within half a second, each time
// one is looked for, while it writes.
void TestFollowing::newNamesShowWhileADirectoryNeverRests()
{
    using namespace std::chrono_literals;
    TestDir dir;
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    // Zero-padded to five digits, so 40 gives "00040".
    const auto name = [](int n) { return QByteArray::number(n).rightJustified(5, '0'); };
    std::atomic<int> written{0};
    std::atomic<bool> writing{true};
    std::thread writer([&] {
        // Real-time where allowed, so that a loaded machine does not pause
        // the writer and leave the directory quiet after all.
        const sched_param realTime{1};
        ::pthread_setschedparam(::pthread_self(), SCHED_FIFO, &realTime);
        const auto start = std::chrono::steady_clock::now();
        // At most 600 writes, one every 5 ms over 3 s, each timed from the start rather than from
        // the previous write.
        for (auto next = start; next < start + 3s; next += 5ms) {
            std::this_thread::sleep_until(next);
            // Using written + 1 makes each file's number equal the count after the increment, so
            // name(written) is always the newest file; a failed write ends the loop and clears
            // writing.
            if (!TestDir::writeFile(dir.file(name(written + 1)), {}))
                break;
            ++written;
        }
        writing = false;
    });
    // Joins the thread on every exit, including an early return from a failed check; a joinable
    // std::thread that is destroyed calls std::terminate.
    const auto joinWriter = qScopeGuard([&] { writer.join(); });

    for (const int after : {40, 150, 300}) {
        // Waits, within QTRY's default timeout, until the writer has written `after` files or has
        // stopped.
        QTRY_VERIFY(written >= after || !writing);
        QVERIFY2(writing, "the writer stopped early: the machine is too slow for this test");
        // This is the newest name at this moment; the writer goes on adding more after it.
        const QByteArray added = name(written);
        QTRY_VERIFY2_WITH_TIMEOUT(shownNames(&list).contains(added), added.constData(), promptly);
        // The name must show while the writer is still active, so the directory never went quiet
        // in the meantime.
        QVERIFY2(writing, "the writer stopped before its name showed");
    }
}

void TestFollowing::followsTheDirectoryItStandsOn()
{
    TestDir one, two;
    FileList list;
    QVERIFY(readPath(&list, one.path()));
    // The second read replaces the first, so a change made in one must not show.
    QVERIFY(readPath(&list, two.path()));

    QVERIFY(runElsewhere(one.path(), QStringLiteral("touch elsewhere")));
    QVERIFY(runElsewhere(two.path(), QStringLiteral("touch here")));

    // An exact comparison, so "elsewhere" showing as well would also fail.
    QTRY_COMPARE_WITH_TIMEOUT(shownNames(&list), QByteArrayList{"here"}, promptly);
}

QTEST_MAIN(TestFollowing)
#include "tst_following.moc"
