/*
 * Tests for the navigation chain. Each TestPane parents a drive list, a directory list and a file
 * list to one window, and connects their change signals to navigation's step functions. Each test
 * slot gets two fresh panes from init. It drives them by picking drives, reading paths or pressing
 * keys, then waits with the QTRY macros for the lists to settle. BoxCloser records and closes any
 * modal box that opens meanwhile, so a warning cannot stall the test.
 */
#include "navigation/chain.h"
#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "platform/paths.h"
#include "platform/devices/volumes.h"

#include "openbox.h"
#include "testdir.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/mount.h>
#include <unistd.h>

#include <memory>

namespace {

// One pane as the window builds it: three lists wired into the chain.
struct TestPane
{
    // The lists get the window as parent, so the window owns and deletes them. The Pane value
    // names them, for the step functions to act on.
    explicit TestPane(QWidget *window)
        : drive(new DriveList(window))
        , dir(new DirList(window))
        , file(new FileList(window))
        , pane{1, drive, dir, file}
    {
        // Each lambda captures this and reaches pane through it, so a TestPane must stay at one
        // address while its lists can emit; the tests hold it by unique_ptr. The list given as
        // context removes the connection when that list is deleted.
        QObject::connect(drive, &DriveList::changed, drive, [this] { navigation::driveStep(pane); });
        QObject::connect(dir, &DirList::changed, dir, [this] { navigation::directoryStep(pane); });
        QObject::connect(dir, &DirList::notAnswered, dir,
                         [this] { navigation::directoryNotAnswered(pane); });
    }

    // Reads column 0 of every model row as text, in model order. It returns an empty list when the
    // model has no rows, as for an unreadable directory.
    QStringList files() const
    {
        QStringList names;
        for (int row = 0; row < file->model()->rowCount(); ++row)
            names.append(file->model()->index(row, 0).data().toString());
        return names;
    }

    DriveList *drive;
    DirList *dir;
    FileList *file;
    navigation::Pane pane;
};

// What BoxCloser copies from a box before clicking it, so that the test can compare the values
// after the box has closed.
struct SeenBox
{
    QString caption;
    QString text;
    QMessageBox::StandardButtons buttons;
    int buttonCount;
    QMessageBox::Icon icon;
    QWidget *parent;
};

// Closes each modal box that opens while it lives and keeps what it showed.
class BoxCloser
{
public:
    BoxCloser()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { closeBox(); });
        // The 10 ms poll still fires while a modal box runs its own event loop, so a box is closed
        // even while the code that opened it waits on it.
        m_timer.start(10);
    }
    const QList<SeenBox> &seen() const { return m_seen; }

private:
    void closeBox()
    {
        // With no box open nothing is recorded, so a test with no warning sees an empty list.
        auto *box = openBox();
        if (!box)
            return;
        m_seen.append({box->windowTitle(), box->text(), box->standardButtons(),
                       int(box->buttons().size()), box->icon(), box->parentWidget()});
        // The box is recorded before the click, because the click ends its modal loop.
        box->button(QMessageBox::Ok)->click();
    }

    QTimer m_timer;
    QList<SeenBox> m_seen;
};

// findData gives -1 when no item holds the drive. QVERIFY2 then fails the test with the drive as
// message and returns from pick alone, so the caller goes on.
void pick(DriveList *list, const QByteArray &drive)
{
    const int index = list->findData(drive);
    QVERIFY2(index >= 0, drive);
    list->setCurrentIndex(index);
}

} // namespace

class TestNavigation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void bothPanesStartOnTheWorkingDirectory();
    void readyDriveMovesDirAndFileToItsRoot();
    void driveNotReadySaysSoOnceAndKeepsTheLists();
    void openingADirectoryMovesOnlyThatPanesFiles();
    void unreadableDirectoryLeavesAnEmptyFileList();
    void keyboardAloneNavigatesAPane();

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<TestPane> m_left;
    std::unique_ptr<TestPane> m_right;
};

// Runs before each test slot, so every test starts from two panes that nothing has moved.
void TestNavigation::init()
{
    m_window = std::make_unique<QWidget>();
    m_left = std::make_unique<TestPane>(m_window.get());
    m_right = std::make_unique<TestPane>(m_window.get());
}

// The panes go first and the window last, which deletes the lists it owns.
void TestNavigation::cleanup()
{
    m_left.reset();
    m_right.reset();
    m_window.reset();
}

void TestNavigation::bothPanesStartOnTheWorkingDirectory()
{
    // No step is run here: both panes must already stand on the process's working directory.
    const QByteArray cwd = platform::currentDirectory();
    for (const TestPane *pane : {m_left.get(), m_right.get()}) {
        QCOMPARE(pane->dir->path(), cwd);
        QCOMPARE(pane->file->path(), cwd);
        QTRY_VERIFY(!pane->drive->drive().isEmpty());
        // The selected drive is a prefix of that directory, e.g. "/" for "/home/x".
        QVERIFY(cwd.startsWith(pane->drive->drive()));
    }
}

void TestNavigation::readyDriveMovesDirAndFileToItsRoot()
{
    TestMount mount;
    REQUIRE_MOUNT(mount);
    QVERIFY(TestDir::writeFile(mount.path() + "/on-the-drive.txt", "x"));
    QCOMPARE(::mkdir((mount.path() + "/folder").constData(), 0755), 0);
    // Kept to show that a pick in the left pane leaves the right pane where it was.
    const QByteArray rightDir = m_right->dir->path();
    // The drive list follows the mount by itself.
    QTRY_VERIFY(m_left->drive->findData(mount.path()) >= 0);
    BoxCloser boxes;

    pick(m_left->drive, mount.path());

    QTRY_COMPARE(m_left->file->path(), mount.path());
    QCOMPARE(m_left->dir->path(), mount.path());
    QTRY_COMPARE(m_left->files(), QStringList{"on-the-drive.txt"});
    // A ready drive raises no box.
    QCOMPARE(boxes.seen().size(), 0);
    QCOMPARE(m_right->dir->path(), rightDir);
    QCOMPARE(m_right->file->path(), rightDir);
}

void TestNavigation::driveNotReadySaysSoOnceAndKeepsTheLists()
{
    TestDir dir;
    QVERIFY(dir.mkdir("before") && dir.write("before/kept.txt", "x") && dir.mkdir("stick"));
    const QByteArray stick = dir.file("stick");
    QVERIFY(readPath(m_left->dir, dir.file("before")));
    QVERIFY(waitForRead(m_left->file));

    // A real drive that goes away after the list was read: its file system is
    // detached and its mount point removed. Where mounting is not permitted,
    // the drive list is handed that vanished mount point instead.
    TestMount mount("size=256k", stick);
    if (mount.isMounted()) {
        QTRY_VERIFY(m_left->drive->findData(stick) >= 0);
        m_left->drive->setVolumeSource([stick] {
            return QList<platform::Volume>{{"/", {}}, {stick, {}}};
        });
        mount.unmount();
    } else {
        m_left->drive->setVolumeSource([stick] {
            return QList<platform::Volume>{{"/", {}}, {stick, {}}};
        });
    }
    // Both branches remove the mount point, so the listed drive has no directory behind it.
    QCOMPARE(::rmdir(stick.constData()), 0);
    QTRY_VERIFY(m_left->drive->findData(stick) >= 0);
    BoxCloser boxes;

    pick(m_left->drive, stick);

    // Exactly one box, though the dir and file lists both stand behind the drive list.
    QTRY_COMPARE(boxes.seen().size(), 1);
    const SeenBox box = boxes.seen().first();
    QCOMPARE(box.caption, QStringLiteral("KV"));
    QCOMPARE(box.text, QStringLiteral("Device Is Not Ready!"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.buttonCount, 1);
    // A warning: the user's pick did not happen.
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, m_window.get());

    // The drive list keeps the failed pick while the dir and file lists stay on "before".
    QCOMPARE(m_left->drive->drive(), stick);
    QCOMPARE(m_left->dir->path(), dir.file("before"));
    QCOMPARE(m_left->file->path(), dir.file("before"));
    QCOMPARE(m_left->files(), QStringList{"kept.txt"});
}

void TestNavigation::openingADirectoryMovesOnlyThatPanesFiles()
{
    TestDir dir;
    QVERIFY(dir.mkdir("sub") && dir.write("sub/inner.txt", "x") && dir.write("outer.txt", "x"));
    QVERIFY(readPath(m_left->dir, dir.path()));
    QVERIFY(readPath(m_right->dir, dir.path()));
    QTRY_COMPARE(m_right->files(), QStringList{"outer.txt"});
    QTRY_COMPARE(m_left->files(), QStringList{"outer.txt"});

    QVERIFY(readPath(m_right->dir, dir.file("sub")));
    QTRY_COMPARE(m_right->file->path(), dir.file("sub"));
    QCOMPARE(m_right->files(), QStringList{"inner.txt"});
    QCOMPARE(m_left->dir->path(), dir.path());
    QCOMPARE(m_left->file->path(), dir.path());
    QCOMPARE(m_left->files(), QStringList{"outer.txt"});
}

void TestNavigation::unreadableDirectoryLeavesAnEmptyFileList()
{
    // The directory list reached it, then it went before the file list could read it.
    TestDir dir;
    QVERIFY(dir.mkdir("brief") && dir.write("brief/old.txt", "x"));
    QVERIFY(readPath(m_left->dir, dir.file("brief")));
    QTRY_COMPARE(m_left->files(), QStringList{"old.txt"});
    // With following off, the file list can be moved to "/" on its own while the directory list
    // still stands on the removed "brief".
    m_left->file->setFollowing(false);
    QCOMPARE(::unlink(dir.file("brief/old.txt").constData()), 0);
    QCOMPARE(::rmdir(dir.file("brief").constData()), 0);
    m_left->file->setPath("/");
    QVERIFY(waitForRead(m_left->file));

    QSignalSpy ended(m_left->file, &FileList::readEnded);
    // Run by hand, so the file list is sent to a directory that is gone; readEnded shows that the
    // read has ended.
    navigation::directoryStep(m_left->pane);
    QVERIFY(ended.wait());
    QCOMPARE(m_left->file->path(), dir.file("brief"));
    QCOMPARE(m_left->files(), QStringList());
}

void TestNavigation::keyboardAloneNavigatesAPane()
{
    TestDir dir;
    QVERIFY(dir.write("top.txt", "x") && dir.mkdir("sub") && dir.write("sub/deep.txt", "x"));
    // Index 0 is "/", so Key_Down on the drive list selects the test directory.
    const QList<platform::Volume> volumes{{"/", {}}, {dir.path(), {}}};
    BoxCloser boxes;
    m_right->drive->setVolumeSource([volumes] { return volumes; });
    QTRY_COMPARE(m_right->drive->count(), 2);
    // Starts the pane on "/" before focus and key presses take over.
    m_right->drive->setCurrentIndex(0);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    m_right->drive->setFocus();
    QTest::keyClick(m_right->drive, Qt::Key_Down);
    QTRY_COMPARE(m_right->file->path(), dir.path());
    QCOMPARE(m_right->dir->path(), dir.path());
    QCOMPARE(m_right->files(), QStringList{"top.txt"});

    m_right->dir->setFocus();
    QTest::keyClick(m_right->dir, Qt::Key_Down);
    // Return here and Enter below are both checked as ways to open a directory.
    QTest::keyClick(m_right->dir, Qt::Key_Return);
    QTRY_COMPARE(m_right->file->path(), dir.file("sub"));
    QCOMPARE(m_right->dir->path(), dir.file("sub"));
    QCOMPARE(m_right->files(), QStringList{"deep.txt"});

    // Home goes to the first row, from which Enter leads back to "/".
    QTest::keyClick(m_right->dir, Qt::Key_Home);
    QTest::keyClick(m_right->dir, Qt::Key_Enter);
    QTRY_COMPARE(m_right->file->path(), QByteArray("/"));
    QCOMPARE(boxes.seen().size(), 0);
}

// Creates the application, runs each private slot between init and cleanup, and reports the
// results.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
