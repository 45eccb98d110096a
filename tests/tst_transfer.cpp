#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "transfer/transferjob.h"
#include "window/mainwindow.h"
#include "window/progressdialog.h"

#include "fatstick.h"
#include "openbox.h"
#include "testdir.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {

constexpr qint64 mib = qint64(1) << 20;
// Some seconds of writing to the stick, long enough for the clock to tick.
constexpr qint64 bigSize = 256 * mib;

// A file whose every mebibyte differs from the others.
bool makeFile(const QByteArray &path, qint64 size)
{
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(mib, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 2654435761u >> 24);
    for (qint64 written = 0; written < size; written += block.size()) {
        std::memcpy(block.data(), &written, sizeof written);
        if (file.write(block.constData(), std::min<qint64>(block.size(), size - written)) < 0)
            return false;
    }
    return true;
}

QByteArray hashOf(const QByteArray &path)
{
    QFile file(QFile::decodeName(path));
    QCryptographicHash hash(QCryptographicHash::Sha1);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return hash.result();
}

// Counts the times a progress dialog is shown.
class DialogWatch : public QObject
{
public:
    DialogWatch() { qApp->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<ProgressDialog *>(watched))
            ++shown;
        return false;
    }
};

} // namespace

// Copy and Move on a slow stick, as the window runs them: the bytes move on a
// worker while the window lives on, a dialog follows a long transfer, and a
// cancel leaves nothing behind.
class TestTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void jobReportsAtMostTenTimesASecond();
    void jobDestroyedMidwayLeavesNoTrace();
    void dialogFollowsAMove();
    void longCopyLeavesTheWindowAlive();
    void shortCopyShowsNoDialog();
    void cancelLeavesNoTrace_data();
    void cancelLeavesNoTrace();
    void failureSaidInTheDialog_data();
    void failureSaidInTheDialog();
    void inputMethodChangesNothingMeanwhile();
    void closingTheWindowEndsAtOnce();

private:
    // The window on the home directory, the right pane on the stick, `name`
    // selected on the left.
    bool open(const QByteArray &name);
    ProgressDialog *dialog() const { return m_window->findChild<ProgressDialog *>(); }
    QPushButton *button(const char *name) const
    {
        return m_window->findChild<QPushButton *>(QLatin1String(name));
    }
    QByteArrayList stickEntries() const { return TestDir::entries(m_stick->path()); }

    TestDir m_home;
    QByteArray m_bigHash;
    std::unique_ptr<FatStick> m_stick;
    std::unique_ptr<MainWindow> m_window;
    // The file lists read again, in order.
    QByteArrayList m_refreshed;
};

void TestTransfer::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(makeFile(m_home.file("big"), bigSize));
    QVERIFY(m_home.write("small", QByteArray(64 * 1024, 's')));
    m_bigHash = hashOf(m_home.file("big"));
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_home.path())));
}

void TestTransfer::init()
{
    m_stick = std::make_unique<FatStick>();
    m_refreshed.clear();
}

void TestTransfer::cleanup()
{
    m_window.reset();
    m_stick.reset();
}

bool TestTransfer::open(const QByteArray &name)
{
    m_window = std::make_unique<MainWindow>();
    auto *file1 = m_window->findChild<FileList *>("File1");
    auto *file2 = m_window->findChild<FileList *>("File2");
    if (!readPath(m_window->findChild<DirList *>("Dir2"), m_stick->path())
        || !QTest::qWaitFor([&] { return file2->path() == m_stick->path() && selectFile(file1, name); }))
        return false;
    connect(file1->model(), &QAbstractItemModel::modelReset, m_window.get(),
            [this] { m_refreshed.append("File1"); });
    connect(file2->model(), &QAbstractItemModel::modelReset, m_window.get(),
            [this] { m_refreshed.append("File2"); });
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get());
}

void TestTransfer::jobReportsAtMostTenTimesASecond()
{
    REQUIRE_STICK(*m_stick);
    const QByteArray target = m_stick->path() + "/big";
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, m_home.file("big"), target,
                              platform::Replace::Never);
    QSignalSpy progressed(&job, &transfer::TransferJob::progressed);
    QElapsedTimer clock;
    clock.start();
    job.start();
    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), 60000);

    QVERIFY(!job.error());
    QVERIFY(progressed.size() >= 2);
    const qint64 elapsed = clock.elapsed();
    QVERIFY2(progressed.size() <= elapsed / 100 + 1,
             qPrintable(QStringLiteral("%1 reports in %2 ms").arg(progressed.size()).arg(elapsed)));
    qint64 last = 0;
    for (const QList<QVariant> &report : progressed) {
        QVERIFY(report.at(0).toLongLong() > last);
        last = report.at(0).toLongLong();
        QCOMPARE(report.at(1).toLongLong(), bigSize);
    }
    QCOMPARE(hashOf(target), m_bigHash);
}

void TestTransfer::jobDestroyedMidwayLeavesNoTrace()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(TestDir::writeFile(m_stick->path() + "/big", "old"));
    auto job = std::make_unique<transfer::TransferJob>(
        transfer::TransferJob::Kind::Move, m_home.file("big"), m_stick->path() + "/big",
        platform::Replace::Allowed);
    QSignalSpy progressed(job.get(), &transfer::TransferJob::progressed);
    job->start();
    QVERIFY(progressed.wait());

    // Nothing waits for the transfer: it stops and cleans up on its own.
    job.reset();
    QTRY_COMPARE(stickEntries(), QByteArrayList{"big"});
    QCOMPARE(TestDir::readFile(m_stick->path() + "/big"), QByteArray("old"));
    QCOMPARE(hashOf(m_home.file("big")), m_bigHash);
}

void TestTransfer::dialogFollowsAMove()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(makeFile(m_home.file("moved"), 128 * mib));
    transfer::TransferJob job(transfer::TransferJob::Kind::Move, m_home.file("moved"),
                              m_stick->path() + "/moved", platform::Replace::Never);
    QWidget window;
    window.show();
    QPointer<ProgressDialog> dialog = new ProgressDialog(&job, &window);
    QSignalSpy progressed(&job, &transfer::TransferJob::progressed);
    QSignalSpy flushing(&job, &transfer::TransferJob::flushing);
    job.start();

    // The stick is held from the first report until the dialog has shown
    // it, so that a fast machine cannot end the move before.
    QVERIFY2(progressed.wait(), job.isFinished() ? job.error().message().c_str() : "no report");
    QVERIFY(m_stick->stop());
    QTRY_VERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Moving \u2068moved\u2069"));
    auto *bytes = dialog->findChild<QLabel *>("bytes");
    QTRY_VERIFY2(bytes->text().endsWith(QStringLiteral(" of 128.00 MiB")), qPrintable(bytes->text()));
    QVERIFY(dialog->findChild<QProgressBar *>()->value() > 0);
    m_stick->resume();
    // The copy is written; before the source goes, it is flushed to the stick.
    QVERIFY(flushing.wait(60000));
    QVERIFY(dialog);
    QCOMPARE(bytes->text(), QStringLiteral("Writing the last bytes to the disk..."));
    QTRY_VERIFY(job.isFinished());
    QVERIFY(!job.error());
    QTRY_VERIFY(!dialog);
    QVERIFY(!m_home.exists("moved"));
}

void TestTransfer::longCopyLeavesTheWindowAlive()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(open("big"));
    auto *tid = m_window->findChild<QLabel *>("tid");
    const QString before = tid->text();
    QElapsedTimer clock;
    clock.start();

    QTest::mouseClick(button("copy1"), Qt::LeftButton);
    QVERIFY(m_refreshed.isEmpty());

    // Nothing else runs meanwhile: the window's controls but Exit are
    // disabled, so it takes no click and no key, and a command started from
    // code does nothing.
    QTest::mouseClick(button("erase1"), Qt::LeftButton);
    button("erase1")->setFocus();
    QTest::keyClick(button("erase1"), Qt::Key_Space);
    auto *file1 = m_window->findChild<FileList *>("File1");
    QTest::keyClick(file1, Qt::Key_End);
    QCOMPARE(file1->selectedName(), QByteArray("big"));
    button("erase1")->click();
    button("move1")->click();
    QVERIFY(m_home.exists("big"));
    QVERIFY(m_refreshed.isEmpty());

    QTRY_VERIFY(dialog() && dialog()->isVisible());
    QVERIFY(clock.elapsed() >= 450);
    QCOMPARE(dialog()->windowTitle(), QStringLiteral("Copying \u2068big\u2069"));
    // Not modal: Exit still works.
    QCOMPARE(dialog()->windowModality(), Qt::NonModal);
    QVERIFY(button("Command1")->isEnabled());
    QTest::mouseClick(button("erase1"), Qt::LeftButton);
    QVERIFY(m_home.exists("big"));

    // The clock keeps its writes, and the window shows them.
    int paints = 0;
    struct PaintCount : QObject
    {
        int *count;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter;
    counter.count = &paints;
    tid->installEventFilter(&counter);
    QTRY_VERIFY_WITH_TIMEOUT(tid->text() != before && paints > 0, 3000);
    QVERIFY2(m_refreshed.isEmpty(), "the copy ended before the clock ticked: too fast a stick");

    QTRY_COMPARE_WITH_TIMEOUT(m_refreshed, (QByteArrayList{"File1", "File2"}), 60000);
    QCOMPARE(hashOf(m_stick->path() + "/big"), m_bigHash);
    QCOMPARE(hashOf(m_home.file("big")), m_bigHash);
    QTRY_VERIFY(!dialog());
    QCOMPARE(shownNames(m_window->findChild<FileList *>("File2")), QByteArrayList{"big"});
}

void TestTransfer::shortCopyShowsNoDialog()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(open("small"));
    DialogWatch watch;

    QTest::mouseClick(button("copy1"), Qt::LeftButton);
    QTRY_COMPARE(m_refreshed, (QByteArrayList{"File1", "File2"}));
    QCOMPARE(TestDir::readFile(m_stick->path() + "/small"), QByteArray(64 * 1024, 's'));
    // Past the moment a dialog would show.
    QTest::qWait(700);
    QCOMPARE(watch.shown, 0);
    QVERIFY(!dialog());
}

void TestTransfer::cancelLeavesNoTrace_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("replacing"); // an old file of the name stands on the stick
    QTest::addColumn<QByteArray>("how");

    QTest::newRow("copy, Cancel") << QByteArray("copy1") << false << QByteArray("button");
    QTest::newRow("copy over an old file, Esc") << QByteArray("copy1") << true << QByteArray("esc");
    QTest::newRow("move, closing the dialog") << QByteArray("move1") << false << QByteArray("close");
    QTest::newRow("move over an old file, Cancel") << QByteArray("move1") << true << QByteArray("button");
}

void TestTransfer::cancelLeavesNoTrace()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, replacing);
    QFETCH(QByteArray, how);
    REQUIRE_STICK(*m_stick);
    const QByteArray old = "OLD signed final";
    if (replacing)
        QVERIFY(TestDir::writeFile(m_stick->path() + "/big", old));
    QVERIFY(open("big"));

    // The question comes first.
    QTimer answer;
    connect(&answer, &QTimer::timeout, this, [] {
        if (auto *box = openBox())
            box->findChild<QPushButton *>("replace")->click();
    });
    answer.start(10);
    QTest::mouseClick(button(command.constData()), Qt::LeftButton);

    QTRY_VERIFY(dialog() && dialog()->isVisible());
    answer.stop();
    QVERIFY(m_refreshed.isEmpty());
    if (how == "button")
        QTest::mouseClick(dialog()->findChild<QPushButton *>("cancel"), Qt::LeftButton);
    else if (how == "esc")
        QTest::keyClick(dialog(), Qt::Key_Escape);
    else
        dialog()->close();

    QTRY_COMPARE(m_refreshed, (QByteArrayList{"File1", "File2"}));
    QTRY_VERIFY(!dialog());
    QCOMPARE(stickEntries(), replacing ? QByteArrayList{"big"} : QByteArrayList{});
    if (replacing)
        QCOMPARE(TestDir::readFile(m_stick->path() + "/big"), old);
    QCOMPARE(TestDir::entries(m_home.path()), (QByteArrayList{"big", "small"}));
    QCOMPARE(hashOf(m_home.file("big")), m_bigHash);
}

void TestTransfer::failureSaidInTheDialog_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("said");
    // fusefat answers a full disk with EACCES, where the kernel's FAT says ENOSPC.
    QTest::newRow("a copy onto a stick that fills up")
        << QByteArray("copy1")
        << QStringLiteral("\u2068big\u2069 was not copied: (the disk is full|permission was denied).");
    QTest::newRow("a move from a read-only disk")
        << QByteArray("move1")
        << QStringLiteral("\u2068big\u2069 was copied, but the original could not be removed: the disk is read-only.");
}

void TestTransfer::failureSaidInTheDialog()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, said);
    const bool moving = command == "move1";
    // A small stick the file does not fit on, or a read-only disk under the
    // source with the stick as the target.
    FatStick small(48);
    REQUIRE_STICK(small);
    TestMount readOnly("size=160m");
    if (moving) {
        REQUIRE_MOUNT(readOnly);
        QVERIFY(makeFile(readOnly.path() + "/big", 96 * mib));
        QVERIFY(readOnly.makeReadOnly());
    }
    m_window = std::make_unique<MainWindow>();
    auto *file1 = m_window->findChild<FileList *>("File1");
    auto *file2 = m_window->findChild<FileList *>("File2");
    // The file lists follow their directory lists on their own reads; the
    // home directory File1 starts on holds a "big" too.
    const QByteArray source = moving ? readOnly.path() : m_home.path();
    if (moving)
        QVERIFY(readPath(m_window->findChild<DirList *>("Dir1"), source));
    FatStick &stick = moving ? *m_stick : small;
    const QByteArray target = stick.path();
    QVERIFY(readPath(m_window->findChild<DirList *>("Dir2"), target));
    QTRY_COMPARE(file1->path(), source);
    QTRY_COMPARE(file2->path(), target);
    QTRY_VERIFY(selectFile(file1, "big"));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    connect(file1->model(), &QAbstractItemModel::modelReset, m_window.get(),
            [this] { m_refreshed.append("File1"); });
    connect(file2->model(), &QAbstractItemModel::modelReset, m_window.get(),
            [this] { m_refreshed.append("File2"); });

    // The stick is held from the transfer's start until the dialog shows:
    // on a fast machine the bytes could all be written within the dialog's
    // first half second, and a dialog never shown says nothing.
    QTest::mouseClick(button(command.constData()), Qt::LeftButton);
    QTRY_VERIFY(dialog());
    QVERIFY(stick.stop());
    QTRY_VERIFY(dialog()->isVisible());
    stick.resume();

    // The dialog stays and says what happened; the lists are read again as
    // after any command, and the window is free.
    QTRY_VERIFY_WITH_TIMEOUT(dialog()->findChild<QPushButton *>("close"), 60000);
    const QString shown = dialog()->findChild<QLabel *>()->text();
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(said)).match(shown).hasMatch(),
             qPrintable(shown));
    QTRY_COMPARE(m_refreshed, (QByteArrayList{"File1", "File2"}));
    QVERIFY(button("copy1")->isEnabled());
    QVERIFY(dialog()->isVisible());
    // Said once: in the dialog, with no box besides.
    QCOMPARE(openBox(), nullptr);
    QCOMPARE(TestDir::entries(target), moving ? QByteArrayList{"big"} : QByteArrayList{});

    QTest::mouseClick(dialog()->findChild<QPushButton *>("close"), Qt::LeftButton);
    QTRY_VERIFY(!dialog());
    m_window.reset();
}

void TestTransfer::inputMethodChangesNothingMeanwhile()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(open("big"));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto *file1 = m_window->findChild<FileList *>("File1");
    auto *drive1 = m_window->findChild<DriveList *>("Drive1");
    QTRY_VERIFY(drive1->count() > 1);
    QSignalSpy driveChanged(drive1, &DriveList::changed);
    file1->setFocus();
    QCOMPARE(QGuiApplication::focusObject(), file1);
    button("copy1")->click();
    QTRY_VERIFY(dialog());

    // An input method types into the focus, which a disabled list cannot
    // hold; text typed into a list would pick the entry it names.
    QVERIFY(QGuiApplication::focusObject() != file1);
    for (const QString &text : {QStringLiteral("s"), QStringLiteral("/")}) {
        QInputMethodEvent typed;
        typed.setCommitString(text);
        if (QObject *focus = QGuiApplication::focusObject())
            QApplication::sendEvent(focus, &typed);
    }
    QCOMPARE(file1->selectedName(), QByteArray("big"));
    QCOMPARE(driveChanged.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_refreshed, (QByteArrayList{"File1", "File2"}), 60000);
}

void TestTransfer::closingTheWindowEndsAtOnce()
{
    REQUIRE_STICK(*m_stick);
    QVERIFY(open("big"));
    QTest::mouseClick(button("copy1"), Qt::LeftButton);
    QTRY_VERIFY(dialog() && dialog()->isVisible());

    // The window closes and the program ends without waiting for the
    // transfer, which stops and takes its traces with it on its own.
    QTimer::singleShot(0, m_window.get(), [&] { m_window->close(); });
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(5000);
    QCOMPARE(QApplication::exec(), 0);
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QVERIFY(!m_window->isVisible());
    m_window.reset();

    QTRY_COMPARE(stickEntries(), QByteArrayList{});
    QCOMPARE(hashOf(m_home.file("big")), m_bigHash);
}

QTEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
