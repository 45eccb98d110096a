#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "window/mainwindow.h"
#include "window/progressdialog.h"

#include "fatstick.h"
#include "openbox.h"
#include "testdir.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

constexpr qint64 mib = qint64(1) << 20;
// Long enough to be caught in the middle on the stick.
constexpr qint64 bigSize = 96 * mib;
// How long a stick that answers again may take to serve what waited for it
// (the held transfer's last chunk and its clean-up among the window's reads).
// Alone it takes a tenth of a second; beside other tests that write and
// flush gigabytes it has taken half a minute. The traces must go; how soon
// is the device's business.
constexpr int wakeMsecs = 60000;

// Closes each message box that opens while it lives, keeping its text.
class BoxCloser : public QObject
{
public:
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *box = openBox()) {
                seen.append(box->text());
                box->button(QMessageBox::Ok)->click();
            }
        });
        m_timer.start(10);
    }
    QStringList seen;

private:
    QTimer m_timer;
};

// Writes a new file into a directory every fifth of a second while it lives,
// and removes them all when it goes.
class BusyDirectory
{
public:
    explicit BusyDirectory(const TestDir &directory) : m_directory(directory)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            TestDir::writeFile(name(m_written++), "b");
        });
        m_timer.start(200);
    }
    ~BusyDirectory()
    {
        for (int i = 0; i < m_written; ++i)
            ::unlink(name(i).constData());
    }

private:
    QByteArray name(int i) const { return m_directory.file("busy" + QByteArray::number(i)); }

    const TestDir &m_directory;
    QTimer m_timer;
    int m_written = 0;
};

} // namespace

// A stick whose driver stops answering (its FUSE daemon stopped), as a hung
// stick, a dropped share or a sleeping server behaves. The window goes on:
// its clock ticks, a read of the stick fails in time, a transfer onto or
// from it can be left, and Exit ends the program at any moment.
class TestHungDevice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pickingTheStickSaysNotReadyInTime();
    void openingADirectoryOnItFailsInTime();
    void readingItsListAgainKeepsWhatItShows();
    void enteringALinkOntoItFailsInTime();
    void copyOntoItSaysWhyNothingWasCopied();
    void transferCanBeLeft_data();
    void transferCanBeLeft();
    void exitEndsAtAnyMoment_data();
    void exitEndsAtAnyMoment();

private:
    // The window on the home directory, with the stick's directory in the
    // right pane when `rightOnStick`, else in the left one.
    bool open(bool rightOnStick);
    // The step that waits on the stopped stick, or the transfer caught in
    // the middle once it is stopped.
    void startWaiting(const QByteArray &what);
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    template<class T>
    T *control(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QByteArrayList stickEntries() const { return TestDir::entries(m_stick->path()); }
    bool clockTicks();

    TestDir m_home;
    std::unique_ptr<FatStick> m_stick;
    std::unique_ptr<MainWindow> m_window;
};

void TestHungDevice::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_home.path())));
}

void TestHungDevice::init()
{
    m_stick = std::make_unique<FatStick>(256);
    REQUIRE_STICK(*m_stick);
    QVERIFY(TestDir::writeFile(m_home.file("big"), QByteArray(bigSize, 'b')));
    QVERIFY(m_home.mkdir("sub"));
}

void TestHungDevice::cleanup()
{
    if (m_stick)
        m_stick->resume();
    m_window.reset();
    m_stick.reset();
    ::unlink(m_home.file("big").constData());
    ::unlink(m_home.file("toFolder").constData());
    ::unlink(m_home.file("sub/big").constData());
    ::rmdir(m_home.file("sub").constData());
}

bool TestHungDevice::open(bool rightOnStick)
{
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    auto *dir = control<DirList>(rightOnStick ? "Dir2" : "Dir1");
    auto *file = control<FileList>(rightOnStick ? "File2" : "File1");
    return QTest::qWaitForWindowExposed(m_window.get()) && readPath(dir, m_stick->path())
           && QTest::qWaitFor([&] { return file->path() == m_stick->path(); });
}

bool TestHungDevice::clockTicks()
{
    auto *tid = control<QLabel>("tid");
    const QString before = tid->text();
    return QTest::qWaitFor([&] { return tid->text() != before; }, 2500);
}

void TestHungDevice::pickingTheStickSaysNotReadyInTime()
{
    QVERIFY(open(false));
    QVERIFY(readPath(control<DirList>("Dir1"), m_home.path()));
    auto *drive1 = control<DriveList>("Drive1");
    QTRY_VERIFY(drive1->findData(m_stick->path()) >= 0);
    QVERIFY(m_stick->stop());
    BoxCloser boxes;
    {
        // The directory the pane shows goes on changing meanwhile, which must
        // not hold the step off its limit.
        BusyDirectory busy(m_home);
        drive1->setCurrentIndex(drive1->findData(m_stick->path()));
        QVERIFY(clockTicks());
        QVERIFY(clockTicks());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.seen, QStringList{"Device Is Not Ready!"}, 8000);
    }

    // The lists show what they showed; the drive list keeps the pick.
    QCOMPARE(drive1->drive(), m_stick->path());
    QCOMPARE(control<DirList>("Dir1")->path(), m_home.path());
    QTRY_COMPARE(control<FileList>("File1")->path(), m_home.path());
    // A Copy from the other pane still lands in this one's directory.
    QVERIFY(readPath(control<DirList>("Dir2"), m_home.file("sub")));
    QVERIFY(TestDir::writeFile(m_home.file("sub/note"), "n"));
    QTRY_VERIFY(selectFile(control<FileList>("File2"), "note"));
    button("copy2")->click();
    QTRY_COMPARE(m_home.read("note"), QByteArray("n"));
    QTest::qWait(200);
    QCOMPARE(boxes.seen.size(), 1);
    ::unlink(m_home.file("note").constData());
    ::unlink(m_home.file("sub/note").constData());
}

void TestHungDevice::openingADirectoryOnItFailsInTime()
{
    QVERIFY(QDir().mkdir(QString::fromUtf8(m_stick->path() + "/folder")));
    QVERIFY(open(true));
    auto *dir2 = control<DirList>("Dir2");
    QTRY_COMPARE(dir2->model()->index(dir2->model()->rowCount() - 1, 0).data().toString(),
                 QStringLiteral("folder"));
    const int current = dir2->currentIndex().row();
    QVERIFY(m_stick->stop());
    QSignalSpy ended(dir2, &DirList::readEnded);
    BoxCloser boxes;

    dir2->setFocus();
    QTest::keyClick(dir2, Qt::Key_End);
    QTest::keyClick(dir2, Qt::Key_Return);
    QVERIFY(clockTicks());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 8000);

    // It says so, once, as the drive step does, and the lists stand as they
    // stood.
    QVERIFY2(!ended.first().at(0).toBool(), dir2->path().constData());
    QTRY_COMPARE(boxes.seen, QStringList{"Device Is Not Ready!"});
    QCOMPARE(dir2->path(), m_stick->path());
    QCOMPARE(dir2->currentIndex().row(), current);
    QCOMPARE(control<FileList>("File2")->path(), m_stick->path());
    QTest::qWait(500);
    QCOMPARE(boxes.seen.size(), 1);
}

void TestHungDevice::readingItsListAgainKeepsWhatItShows()
{
    QVERIFY(TestDir::writeFile(m_stick->path() + "/kept", "k"));
    QVERIFY(open(true));
    auto *file2 = control<FileList>("File2");
    QTRY_COMPARE(shownNames(file2), QByteArrayList{"kept"});
    QVERIFY(m_stick->stop());
    QSignalSpy ended(file2, &FileList::readEnded);

    file2->refresh();
    QVERIFY(clockTicks());
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 8000);

    QCOMPARE(ended.first().at(0).toBool(), false);
    QCOMPARE(shownNames(file2), QByteArrayList{"kept"});
    QCOMPARE(file2->path(), m_stick->path());
}

void TestHungDevice::enteringALinkOntoItFailsInTime()
{
    QVERIFY(QDir().mkdir(QString::fromUtf8(m_stick->path() + "/folder")));
    QCOMPARE(::symlink((m_stick->path() + "/folder").constData(), m_home.file("toFolder").constData()), 0);
    m_window = std::make_unique<MainWindow>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto *dir2 = control<DirList>("Dir2");
    QTRY_COMPARE(dir2->model()->index(dir2->model()->rowCount() - 1, 0).data().toString(),
                 QStringLiteral("toFolder"));
    const int current = dir2->currentIndex().row();
    QVERIFY(m_stick->stop());
    // What the kernel still knows of the stick is forgotten after a second;
    // then even setting up the watch of the directory entered waits on it.
    QTest::qWait(1500);
    QSignalSpy ended(dir2, &DirList::readEnded);
    BoxCloser boxes;

    {
        // The directory being left goes on changing meanwhile, which must
        // not hold the step off its limit.
        BusyDirectory busy(m_home);
        dir2->setFocus();
        QTest::keyClick(dir2, Qt::Key_End);
        QTest::keyClick(dir2, Qt::Key_Return);
        QVERIFY(clockTicks());
        QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 8000);
    }
    // The step failed; what follows are the reads of the busy directory the
    // list still shows.
    QVERIFY(!ended.first().at(0).toBool());
    QTRY_COMPARE(boxes.seen, QStringList{"Device Is Not Ready!"});
    QCOMPARE(dir2->path(), m_home.path());
    QCOMPARE(dir2->currentIndex().row(), current);
}

// A Copy onto a stick that has stopped answering: its look at the target
// gives up in time, and the window says why nothing was copied.
void TestHungDevice::copyOntoItSaysWhyNothingWasCopied()
{
    QVERIFY(open(true));
    QTRY_VERIFY(selectFile(control<FileList>("File1"), "big"));
    QVERIFY(m_stick->stop());
    BoxCloser boxes;

    button("copy1")->click();
    QVERIFY(!button("copy1")->isEnabled());
    QVERIFY(clockTicks());
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen,
                              QStringList{"\u2068big\u2069 was not copied: the drive did not answer in time."},
                              8000);
    QTRY_VERIFY(button("copy1")->isEnabled());
    m_stick->resume();
    QCOMPARE(stickEntries(), QByteArrayList{});
}

void TestHungDevice::startWaiting(const QByteArray &what)
{
    if (what == "opening a directory" || what == "picking the drive") {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        auto *drive2 = control<DriveList>("Drive2");
        QTRY_VERIFY(drive2->findData(m_stick->path()) >= 0);
        QVERIFY(m_stick->stop());
        if (what == "opening a directory")
            control<DirList>("Dir2")->setPath(m_stick->path());
        else
            drive2->setCurrentIndex(drive2->findData(m_stick->path()));
        return;
    }
    // A copy onto the stick from the home directory, or from the stick
    // into a directory under it.
    const bool onto = what == "copy onto";
    if (!onto)
        QVERIFY(TestDir::writeFile(m_stick->path() + "/big", QByteArray(bigSize, 'b')));
    QVERIFY(open(onto));
    if (!onto) {
        QVERIFY(readPath(control<DirList>("Dir2"), m_home.file("sub")));
        QTRY_COMPARE(control<FileList>("File2")->path(), m_home.file("sub"));
    }
    QTRY_VERIFY(selectFile(control<FileList>("File1"), "big"));
    button("copy1")->click();
    // Caught as soon as the bytes are on their way. Onto the stick, that is
    // once its partial file shows: held before, the transfer would make it
    // once the stick answers again, after a look that found nothing. The
    // dialog follows the transfer from its start, and shows once it has run
    // half a second.
    QTRY_VERIFY(m_window->findChild<ProgressDialog *>());
    if (onto)
        QTRY_VERIFY(!stickEntries().isEmpty());
    QVERIFY(m_stick->stop());
    QTRY_VERIFY(m_window->findChild<ProgressDialog *>()->isVisible());
}

void TestHungDevice::transferCanBeLeft_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::newRow("a copy onto the stick") << QByteArray("copy onto");
    QTest::newRow("a copy from the stick") << QByteArray("copy from");
}

void TestHungDevice::transferCanBeLeft()
{
    QFETCH(QByteArray, what);
    startWaiting(what);
    if (QTest::currentTestFailed())
        return;
    auto *dialog = m_window->findChild<ProgressDialog *>();
    QVERIFY(!button("copy1")->isEnabled());

    // Cancel gives the window back at once, the transfer still held.
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(button("copy1")->isEnabled(), 1500);
    QTRY_VERIFY(!m_window->findChild<ProgressDialog *>());
    QVERIFY(clockTicks());

    // Once the stick answers again, the transfer's traces go.
    m_stick->resume();
    if (what == "copy onto")
        QTRY_COMPARE_WITH_TIMEOUT(stickEntries(), QByteArrayList{}, wakeMsecs);
    else
        QTRY_COMPARE_WITH_TIMEOUT(TestDir::entries(m_home.file("sub")), QByteArrayList{}, wakeMsecs);
}

void TestHungDevice::exitEndsAtAnyMoment_data()
{
    QTest::addColumn<QByteArray>("what");
    QTest::newRow("opening a directory") << QByteArray("opening a directory");
    QTest::newRow("picking the drive") << QByteArray("picking the drive");
    QTest::newRow("a copy onto the stick") << QByteArray("copy onto");
    QTest::newRow("a copy from the stick") << QByteArray("copy from");
}

void TestHungDevice::exitEndsAtAnyMoment()
{
    QFETCH(QByteArray, what);
    startWaiting(what);
    if (QTest::currentTestFailed())
        return;

    // Exit ends the event loop and the window goes, never waiting for what
    // the kernel holds.
    QTimer::singleShot(100, button("Command1"), &QPushButton::click);
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(3000);
    QCOMPARE(QApplication::exec(), 0);
    // The window's closing asked the application to quit as well; that
    // request must not end the next wait of this test.
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QVERIFY(!m_window->isVisible());
    m_window.reset();

    m_stick->resume();
    QTRY_COMPARE_WITH_TIMEOUT(stickEntries(),
                              what == "copy from" ? QByteArrayList{"big"} : QByteArrayList{}, wakeMsecs);
    QTRY_COMPARE_WITH_TIMEOUT(TestDir::entries(m_home.file("sub")), QByteArrayList{}, wakeMsecs);
}

QTEST_MAIN(TestHungDevice)
#include "tst_hungdevice.moc"
