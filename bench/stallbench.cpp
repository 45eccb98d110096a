// How long Kelvarn's window leaves its event loop waiting while a pane opens
// a directory on a device that does not answer, and while a pane lists a
// directory of 100,000 files: the longest gap between the ticks of a 10 ms
// timer in the window, against 100 ms, a wait that a user notices.
#include "benchutil.h"
#include "stoppedprocess.h"

#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "window/mainwindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QStandardPaths>
#include <QWidget>

#include <signal.h>

#include <memory>
#include <utility>

namespace {

// The longest wait between the ticks of a 10 ms timer on this thread, from
// start() until longest() is asked, the wait still going on included.
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceTick.restart());
        });
    }
    void start()
    {
        m_longest = 0;
        m_ticker.start(10);
        m_sinceTick.start();
    }
    qint64 longest() const { return std::max(m_longest, m_sinceTick.elapsed()); }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

// Kelvarn's window as the program opens it in `directory`, shown, once all
// its lists have read.
class Window
{
public:
    explicit Window(const QByteArray &directory)
    {
        QDir::setCurrent(QFile::decodeName(directory));
        m_window = std::make_unique<MainWindow>();
        bench::Emitted firstReads;
        for (const char *name : {"Drive1", "Drive2"})
            firstReads.add(m_window->findChild<DriveList *>(name), &DriveList::read);
        for (const char *name : {"Dir1", "Dir2"})
            firstReads.add(m_window->findChild<DirList *>(name), &DirList::readEnded);
        for (const char *name : {"File1", "File2"})
            firstReads.add(m_window->findChild<FileList *>(name), &FileList::readEnded);
        m_window->show();
        if (!firstReads.wait())
            qFatal("bench: the window's lists did not read %s", directory.constData());
        QApplication::processEvents();
    }

    DirList *dir2() const { return m_window->findChild<DirList *>("Dir2"); }
    FileList *file2() const { return m_window->findChild<FileList *>("File2"); }

private:
    std::unique_ptr<MainWindow> m_window;
};

// Whether a widget was painted since it was last asked.
class PaintSeen : public QObject
{
public:
    explicit PaintSeen(QWidget *widget) { widget->installEventFilter(this); }
    bool take() { return std::exchange(m_painted, false); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            m_painted = true;
        return false;
    }

private:
    bool m_painted = false;
};

// A FAT image mounted through FUSE by a daemon that this process runs and
// can stop, which makes a device that no longer answers. The daemon is
// resumed and the image unmounted when this goes.
class FuseStick
{
public:
    explicit FuseStick(const QByteArray &directory)
        : m_image(directory + "/stick.img")
        , m_path(directory + "/stick")
    {
        const QString fusefat = QStandardPaths::findExecutable(QStringLiteral("fusefat"));
        QString mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"));
        if (mkfs.isEmpty())
            mkfs = QStandardPaths::findExecutable(QStringLiteral("mkfs.fat"), {"/usr/sbin", "/sbin"});
        if (fusefat.isEmpty() || mkfs.isEmpty()) {
            m_reason = "fusefat and mkfs.fat are not installed (./dev installs them)";
            return;
        }
        QFile image(QFile::decodeName(m_image));
        if (::mkdir(m_path.constData(), 0755) != 0 || !image.open(QIODevice::WriteOnly)
            || !image.resize(qint64(64) << 20)) {
            m_reason = "no image could be made";
            return;
        }
        image.close();
        bench::runCommand(mkfs, {QFile::decodeName(m_image)});
        m_daemon.setStandardOutputFile(QProcess::nullDevice());
        m_daemon.setStandardErrorFile(QProcess::nullDevice());
        m_daemon.start(fusefat, {"-f", "-o", "rw+", QFile::decodeName(m_image), QFile::decodeName(m_path)});
        m_mounted = bench::waitUntil([&] { return isMountPoint() || m_daemon.state() == QProcess::NotRunning; },
                                     10000)
                    && isMountPoint();
        if (!m_mounted)
            m_reason = "fusefat could not mount the image (needs FUSE)";
    }
    ~FuseStick()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        resume();
        bench::runCommand(QStringLiteral("fusermount"), {"-u", "-z", QFile::decodeName(m_path)});
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
    }
    FuseStick(const FuseStick &) = delete;
    FuseStick &operator=(const FuseStick &) = delete;

    bool isMounted() const { return m_mounted; }
    const char *reason() const { return m_reason; }
    QByteArray path() const { return m_path; }
    bool stop() { return stopProcess(pid_t(m_daemon.processId())); }
    void resume() { ::kill(pid_t(m_daemon.processId()), SIGCONT); }

private:
    bool isMountPoint() const
    {
        struct stat point, parent;
        return ::stat(m_path.constData(), &point) == 0
               && ::stat((m_path + "/..").constData(), &parent) == 0 && point.st_dev != parent.st_dev;
    }

    QByteArray m_image;
    QByteArray m_path;
    QProcess m_daemon;
    bool m_mounted = false;
    const char *m_reason = "";
};

// A pane opens the stick's directory with its daemon stopped: from the
// opening until the directory list gives up, after its time limit. The
// median of three rounds; the stick answers again afterwards.
void stallOnDeadDevice(const QByteArray &root)
{
    FuseStick stick(root);
    if (!stick.isMounted()) {
        std::printf("event-loop-stall-dead-device skipped: %s\n", stick.reason());
        return;
    }
    Window window(root);
    DirList *dir = window.dir2();
    if (!stick.stop())
        qFatal("bench: the stick's daemon did not stop");
    QList<double> gaps;
    for (int round = 0; round < 3; ++round) {
        StallMeter meter;
        meter.start();
        dir->setPath(stick.path());
        if (!bench::waitFor(dir, &DirList::readEnded))
            qFatal("bench: the directory list never gave up on a device that does not answer");
        gaps.append(double(meter.longest()));
        if (dir->path() == stick.path())
            qFatal("bench: the directory list moved onto a device that does not answer");
    }
    stick.resume();
    bench::report("event-loop-stall-dead-device", bench::median(gaps) / 100.0, 0.16);
}

// A pane moves into a directory of 100,000 files: from the opening until
// its file list has painted them. The median of five rounds, each from a
// directory of ten files.
void stallListingHundredThousand(const QByteArray &root)
{
    const QByteArray many = root + "/many", few = root + "/few";
    ::mkdir(many.constData(), 0755);
    ::mkdir(few.constData(), 0755);
    bench::makeEntries(few, 10, false);
    bench::makeEntries(many, 100000, false);
    Window window(root);
    DirList *dir = window.dir2();
    FileList *files = window.file2();
    PaintSeen painted(files->viewport());
    const auto moveTo = [&](const QByteArray &path) {
        // What the list read is painted once the read has ended, on a later
        // pass of the event loop: a paint before that shows the old list.
        QObject context;
        QObject::connect(files, &FileList::readEnded, &context, [&] { painted.take(); });
        dir->setPath(path);
        if (!bench::waitForRead(files, path))
            qFatal("bench: the file list did not follow the directory list to %s", path.constData());
        if (!bench::waitUntil([&] { return painted.take(); }))
            qFatal("bench: the file list was not painted");
    };
    QList<double> gaps;
    for (int round = 0; round < 5; ++round) {
        moveTo(few);
        StallMeter meter;
        meter.start();
        moveTo(many);
        gaps.append(double(meter.longest()));
        if (files->model()->rowCount() != 100000)
            qFatal("bench: the file list does not show the 100,000 files");
    }
    bench::report("event-loop-stall-listing-100k", bench::median(gaps) / 100.0, 0.16);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&](const QString &name) { return only.isEmpty() || only.contains(name); };
    if (wanted("dead-device")) {
        bench::Scratch scratch("size=128m");
        stallOnDeadDevice(scratch.path());
    }
    if (wanted("listing")) {
        bench::Scratch scratch;
        stallListingHundredThousand(scratch.path());
    }
    return 0;
}
