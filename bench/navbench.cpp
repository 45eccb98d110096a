// Speed of the directory list and of a whole drive step, each against a plain
// readdir loop that stats every entry of the same directory, in the same run;
// and how soon the drive list follows a mount. The lists read on workers:
// each timed run waits until the list has answered and shows what it read.
#include "benchutil.h"

#include "navigation/chain.h"
#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int rounds = 7;

using bench::Scratch;
using bench::makeEntries;

// The ratio of the shortest run of `ours` to the shortest of the baseline,
// the two taking turns so that both see the same machine.
double ratio(const std::function<void()> &ours, const std::function<void()> &prepare,
             const QByteArray &directory)
{
    double best = std::numeric_limits<double>::max(), baseline = best;
    for (int round = 0; round < rounds; ++round) {
        best = std::min(best, bench::minimumSeconds(1, ours, prepare));
        baseline = std::min(baseline, bench::minimumSeconds(1, [&] { bench::readdirAndStat(directory); }));
    }
    return best / baseline;
}

// Moves `list` to `path` and waits until it shows what it read there, laid
// out and painted.
void moveDirList(DirList &list, const QByteArray &path)
{
    list.setPath(path);
    if (!bench::waitForRead(&list, path))
        qFatal("the directory list did not read %s", path.constData());
    QApplication::processEvents();
}

void dirListOnTenThousandSubdirectories(const QByteArray &root)
{
    const QByteArray big = root + "/subdirs", small = root + "/elsewhere";
    ::mkdir(big.constData(), 0755);
    ::mkdir(small.constData(), 0755);
    makeEntries(big, 10000, true);

    DirList list;
    list.resize(300, 400);
    list.show();
    bench::waitFor(&list, &DirList::readEnded);
    QApplication::processEvents();
    // The list is on screen: from the move until it shows the subdirectories,
    // laid out and painted.
    const double r = ratio([&] { moveDirList(list, big); }, [&] { moveDirList(list, small); }, big);
    if (list.model()->rowCount() < 10000)
        qFatal("the directory list did not list the subdirectories");
    bench::report("dirlist-10k-subdirs", r, 1.0);
}

void driveStepOnHundredThousandFiles(const Scratch &drive)
{
    if (!drive.isMounted()) {
        std::printf("drive-step-100k-files skipped: mounting a tmpfs is not permitted\n");
        return;
    }
    // Another drive, as the step comes from, with a few files in a quiet
    // directory.
    QTemporaryDir other;
    const QByteArray elsewhere = QFile::encodeName(other.path());
    makeEntries(elsewhere, 10, false);
    makeEntries(drive.path(), 100000, false);

    QWidget window;
    auto *driveList = new DriveList(&window);
    auto *dirList = new DirList(&window);
    auto *fileList = new FileList(&window);
    const navigation::Pane pane{1, driveList, dirList, fileList};
    QObject::connect(dirList, &DirList::changed, dirList, [&] { navigation::directoryStep(pane); });
    // The lists' first reads, of the working directory and the mount table.
    bench::Emitted firstReads;
    firstReads.add(driveList, &DriveList::read);
    firstReads.add(dirList, &DirList::readEnded);
    firstReads.add(fileList, &FileList::readEnded);
    if (!firstReads.wait())
        qFatal("the lists did not read the working directory and the mount table");
    driveList->setCurrentIndex(driveList->findData(drive.path()));
    window.resize(600, 600);
    window.show();
    QApplication::processEvents();

    // Each step ends once the file list shows where the directory list went.
    const auto step = [&](const std::function<void()> &start, const QByteArray &to) {
        start();
        if (!bench::waitForRead(fileList, to))
            qFatal("the file list did not follow the directory list to %s", to.constData());
        QApplication::processEvents();
    };
    const double r = ratio([&] { step([&] { navigation::driveStep(pane); }, drive.path()); },
                           [&] { step([&] { dirList->setPath(elsewhere); }, elsewhere); },
                           drive.path());
    if (fileList->model()->rowCount() != 100000 || dirList->path() != drive.path())
        qFatal("the drive step did not reach the drive's files");
    bench::report("drive-step-100k-files", r, 1.2);
}

// The time from a mount to the drive list listing it, which it learns from
// the kernel's mount table unasked, against 500 ms. Median of seven rounds.
void driveListFollowsMount()
{
    DriveList list;
    if (!bench::waitFor(&list, &DriveList::read))
        qFatal("the drive list did not read the mount table");
    QTemporaryDir point;
    const QByteArray path = QFile::encodeName(point.path());
    QList<double> seconds;
    for (int round = 0; round < 7; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (::mount("tmpfs", path.constData(), "tmpfs", 0, "size=1m") != 0) {
            std::printf("drive-list-follows-mount skipped: mounting a tmpfs is not permitted\n");
            return;
        }
        const bool listed = bench::waitUntil([&] { return list.findData(path) >= 0; }, 10000);
        seconds.append(double(timer.nsecsElapsed()) / 1e9);
        ::umount2(path.constData(), MNT_DETACH);
        if (!listed)
            qFatal("the drive list did not list a tmpfs mounted at %s", path.constData());
        if (!bench::waitUntil([&] { return list.findData(path) < 0; }, 10000))
            qFatal("the drive list kept a tmpfs that was unmounted");
    }
    bench::report("drive-list-follows-mount", bench::median(seconds) / 0.5, 1.0);
}

double monotonicSeconds()
{
    timespec now;
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Another process creates `count` files in `directory` and reports, through
// the pipe, the moment the last one exists. Only system calls in the child:
// it is a fork of a threaded program.
pid_t burstElsewhere(const QByteArray &directory, int count, int reportFd)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    char name[4096];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s/burst-%d", directory.constData(), i);
        const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0)
            ::_exit(1);
        ::close(fd);
    }
    const double done = monotonicSeconds();
    ::_exit(::write(reportFd, &done, sizeof done) == sizeof done ? 0 : 1);
}

// Another process creates 10,000 files in the directory a file list shows:
// the time from the last one's creation until the list has shown them all,
// against one plain read of the directory.
void refreshAfterExternalBurst(const QByteArray &root)
{
    constexpr int count = 10000;
    FileList list;
    list.resize(300, 400);
    list.show();
    double shownAt = 0;
    QObject::connect(list.model(), &QAbstractItemModel::modelReset, &list, [&] {
        if (list.model()->rowCount() == count && shownAt == 0) {
            QApplication::processEvents(); // laid out and painted
            shownAt = monotonicSeconds();
        }
    });

    double best = std::numeric_limits<double>::max(), baseline = best;
    for (int round = 0; round < rounds; ++round) {
        const QByteArray directory = root + "/burst" + QByteArray::number(round);
        ::mkdir(directory.constData(), 0755);
        list.setPath(directory);
        bench::waitForRead(&list, directory);
        QApplication::processEvents();
        shownAt = 0;
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            qFatal("no pipe");
        const pid_t child = burstElsewhere(directory, count, report[1]);
        ::close(report[1]);
        QElapsedTimer patience;
        patience.start();
        while (shownAt == 0 && patience.elapsed() < 60000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        double createdAt = 0;
        const bool reported = ::read(report[0], &createdAt, sizeof createdAt) == sizeof createdAt;
        ::close(report[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (shownAt == 0 || !reported || status != 0)
            qFatal("the file list did not show the burst");
        best = std::min(best, std::max(0.0, shownAt - createdAt));
        baseline = std::min(baseline, bench::minimumSeconds(3, [&] { bench::readdirAndStat(directory); }));
    }
    bench::report("refresh-after-external-burst", best / baseline, 3.0);
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    {
        Scratch scratch;
        dirListOnTenThousandSubdirectories(scratch.path());
    }
    {
        Scratch scratch;
        refreshAfterExternalBurst(scratch.path());
    }
    {
        Scratch drive;
        driveStepOnHundredThousandFiles(drive);
    }
    driveListFollowsMount();
    return 0;
}
