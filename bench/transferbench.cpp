// Speed of the file operations and of the file list, each against a baseline
// measured in the same run, and how long the window's event loop waits
// while a copy runs.
#include "benchutil.h"
#include "slowstick.h"

#include "navigation/dirlist.h"
#include "navigation/filelist.h"
#include "platform/fileops/durability.h"
#include "platform/fileops/fileops.h"
#include "platform/fileops/transferlauncher.h"
#include "transfer/transferjob.h"
#include "window/mainwindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/mount.h>

namespace {

constexpr qint64 gib = qint64(1) << 30;

void makeFile(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s", qPrintable(path));
    QByteArray block(8 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char(i * 2654435761u >> 24);
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// A copy as the window runs it: on the job's worker, with its progress and
// cancel checks, this thread waiting in its event loop.
void copyAsJob(const QString &source, const QString &target)
{
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, QFile::encodeName(source),
                              QFile::encodeName(target), platform::Replace::Never);
    QEventLoop loop;
    QObject::connect(&job, &transfer::TransferJob::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    if (job.error())
        std::fprintf(stderr, "bench: the copy failed\n");
}

void flushEverything()
{
    ::sync();
}

// Copies `source` by us and by cp (with `cpOptions`) in turns, on the file
// system it is on, and reports the ratio of the fastest of each.
void copyAgainstCp(const QString &source, const char *figure, int rounds,
                   const QStringList &cpOptions = {})
{
    const QString target = source + "-copy";
    const auto clean = [&] {
        QFile::remove(target);
        flushEverything();
    };
    double ours = std::numeric_limits<double>::max(), cp = ours;
    for (int round = 0; round < rounds; ++round) {
        ours = std::min(ours, bench::minimumSeconds(1, [&] {
            copyAsJob(source, target);
        }, clean));
        cp = std::min(cp, bench::minimumSeconds(1, [&] {
            bench::runCommand("cp", cpOptions + QStringList{source, target});
        }, clean));
    }
    QFile::remove(target);
    QFile::remove(source);
    bench::report(figure, ours / cp, 1.00);
}

void moveAcrossAgainstCpSyncRm(const QString &dir)
{
    QTemporaryDir mountPoint;
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=1200m") != 0) {
        std::printf("move-across-fs-vs-cp-sync-rm skipped: mounting a tmpfs is not permitted\n");
        return;
    }
    const QString source = dir + "/source", target = mountPoint.path() + "/target";
    const auto fresh = [&] {
        QFile::remove(target);
        if (!QFile::exists(source))
            makeFile(source, gib);
        flushEverything();
    };
    double ours = std::numeric_limits<double>::max(), baseline = ours, mv = ours;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, bench::minimumSeconds(1, [&] {
            platform::moveFile(QFile::encodeName(source), QFile::encodeName(target));
        }, fresh));
        // The same durable work as a move: the copy, flushed, then the source gone.
        baseline = std::min(baseline, bench::minimumSeconds(1, [&] {
            bench::runCommand("sh", {"-c", "cp \"$1\" \"$2\" && sync \"$2\" && rm \"$1\"", "sh",
                                     source, target});
        }, fresh));
        mv = std::min(mv, bench::minimumSeconds(1, [&] {
            bench::runCommand("mv", {source, target});
        }, fresh));
    }
    QFile::remove(target);
    QFile::remove(source);
    ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
    bench::report("move-across-fs-vs-cp-sync-rm", ours / baseline, 1.05);
    bench::report("move-across-fs-vs-mv", ours / mv, 1.00);
}

// 200 MiB onto an ext4 loop device held to 20 MB/s and taken for a stick.
// Kelvarn's copy, as the window runs it, until it is done (and so flushed),
// against cp followed by sync -f; and how long a sync -f right after
// Kelvarn's copy is done still takes, against a second, the worst of the
// rounds.
void copyToSlowStick(const QString &dir)
{
    SlowStick stick(320, 20 << 20);
    if (!stick.isMounted()) {
        for (const char *figure : {"copy-to-slow-stick-vs-cp-sync", "unflushed-after-done"})
            std::printf("%s skipped: %s\n", figure, stick.reason().constData());
        return;
    }
    // The transfer's process, forked from this one, classifies the stick by
    // this tree, which the launcher does not know.
    platform::transferlauncher::stop();
    platform::setSysfsRoot(stick.sysfsRoot());
    const QString source = dir + "/for-the-stick", target = QFile::decodeName(stick.path()) + "/copy";
    makeFile(source, 200 << 20);
    const auto clean = [&] {
        QFile::remove(target);
        flushEverything();
    };
    double ours = std::numeric_limits<double>::max(), cpSync = ours, unflushed = 0;
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, bench::minimumSeconds(1, [&] { copyAsJob(source, target); }, clean));
        unflushed = std::max(unflushed, bench::minimumSeconds(1, [&] {
            bench::runCommand("sync", {"-f", target});
        }));
        cpSync = std::min(cpSync, bench::minimumSeconds(1, [&] {
            bench::runCommand("sh", {"-c", "cp \"$1\" \"$2\" && sync -f \"$2\"", "sh", source,
                                     target});
        }, clean));
    }
    platform::setSysfsRoot({});
    QFile::remove(target);
    QFile::remove(source);
    bench::report("copy-to-slow-stick-vs-cp-sync", ours / cpSync, 1.00);
    bench::report("unflushed-after-done", unflushed / 1.0, 0.05);
}

// 300 MiB moved, as the window runs it, onto an ext4 loop device held to
// 20 MB/s and counted as a fixed disk (the machine's own sysfs tree): the
// largest gap, while the move runs, between the bytes its progress shows and
// the bytes the device has written, as a share of the file. The device's
// count, from its statistics in sysfs, is read each time the progress moves
// and every 20 ms between.
void moveToSlowDiskProgressLag(const QString &dir)
{
    constexpr qint64 size = qint64(300) << 20;
    SlowStick disk(420, 20 << 20);
    if (!disk.isMounted()) {
        std::printf("move-to-slow-disk-progress-lag skipped: %s\n", disk.reason().constData());
        return;
    }
    if (platform::durabilityOf(disk.path()) != platform::Durability::Cached) {
        std::printf("move-to-slow-disk-progress-lag skipped: the loop device's image is on a "
                    "disk that is flushed before done here\n");
        return;
    }
    const QString source = dir + "/for-the-slow-disk";
    makeFile(source, size);
    flushEverything();
    transfer::TransferJob job(transfer::TransferJob::Kind::Move, QFile::encodeName(source),
                              disk.path() + "/moved", platform::Replace::Never);
    const qint64 start = disk.bytesWritten();
    qint64 shown = 0, gap = 0;
    const auto sample = [&] {
        gap = std::max(gap, std::abs(shown - (disk.bytesWritten() - start)));
    };
    QObject::connect(&job, &transfer::TransferJob::progressed, [&](qint64 done, qint64) {
        shown = done;
        sample();
    });
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, sample);
    QEventLoop loop;
    QObject::connect(&job, &transfer::TransferJob::finished, &loop, &QEventLoop::quit);
    ticker.start(20);
    job.start();
    loop.exec();
    if (job.error())
        std::fprintf(stderr, "bench: the move failed\n");
    QFile::remove(source);
    bench::report("move-to-slow-disk-progress-lag", double(gap) / double(size), 0.05);
}

// A 4 GiB file that holds 16 MiB of data, in 1 MiB pieces spread over it,
// like a virtual machine's disk image.
void makeSparseFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s", qPrintable(path));
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < 16; ++i) {
        file.seek(i * (4 * gib / 16));
        file.write(block);
    }
    file.resize(4 * gib);
}

// Runs a command quietly; false when it cannot be run or fails.
bool succeeds(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Within btrfs or XFS a copy is a clone, as cp makes with --reflink=always:
// both share the 1 GiB file's extents, and neither reads its bytes.
void cloneAgainstCpReflink(const QString &dir, const QString &type, const char *figure)
{
    const QString image = dir + "/" + type + ".img", point = dir + "/" + type;
    QDir(dir).mkdir(type);
    QFile(image).open(QIODevice::WriteOnly);
    QFile(image).resize(3 * gib);
    if (!succeeds("mkfs." + type, {"-q", image}) || !succeeds("mount", {"-o", "loop", image, point})) {
        std::printf("%s skipped: cannot mount a %s image on a loop device here\n", figure,
                    qPrintable(type));
        QFile::remove(image);
        return;
    }
    makeFile(point + "/source", gib);
    copyAgainstCp(point + "/source", figure, 21, {"--reflink=always"});
    ::umount2(QFile::encodeName(point).constData(), 0);
    QFile::remove(image);
}

// A move within one file system is a rename: a 1 GiB file moves as fast as a 1 MiB one.
void moveWithinAgainstSize(const QString &dir)
{
    QDir(dir).mkdir("a");
    QDir(dir).mkdir("b");
    const auto timeMoves = [&](qint64 size) {
        const QByteArray a = QFile::encodeName(dir + "/a/f"), b = QFile::encodeName(dir + "/b/f");
        makeFile(dir + "/a/f", size);
        flushEverything();
        const double seconds = bench::minimumSeconds(200, [&] {
            platform::moveFile(a, b);
            platform::moveFile(b, a);
        });
        QFile::remove(dir + "/a/f");
        return seconds;
    };
    const double small = timeMoves(1 << 20);
    const double large = timeMoves(gib);
    bench::report("move-same-fs-1gib-vs-1mib", large / small, 1.50);
}

// The longest wait between the ticks of a 10 ms timer in the window while its
// Copy button copies 1 GiB, against 100 ms, a wait that a user notices. The
// figure is the median of three rounds, which a busy machine disturbs least.
void stallDuringCopy(const QString &dir)
{
    QDir(dir).mkpath("from");
    QDir(dir).mkpath("to");
    makeFile(dir + "/from/source", gib);
    QList<qint64> longestGaps;
    for (int round = 0; round < 3; ++round) {
        QFile::remove(dir + "/to/source");
        flushEverything();
        QDir::setCurrent(dir + "/from");
        MainWindow window;
        auto *file1 = window.findChild<FileList *>("File1");
        auto *file2 = window.findChild<FileList *>("File2");
        // The lists read on workers: File1 lists the source once its first
        // read answers, File2 the target once it has followed Dir2 there.
        window.findChild<DirList *>("Dir2")->setPath(QFile::encodeName(dir + "/to"));
        if (!bench::waitUntil([&] {
                return file1->model()->rowCount() == 1 && file2->path() == QFile::encodeName(dir + "/to");
            }))
            qFatal("bench: the window's lists did not read the source and the target");
        file1->setCurrentIndex(file1->model()->index(0, 0));
        window.show();
        QApplication::processEvents();

        QEventLoop loop;
        QObject::connect(window.findChild<FileList *>("File2")->model(),
                         &QAbstractItemModel::modelReset, &loop, &QEventLoop::quit);
        QElapsedTimer sinceTick;
        qint64 longest = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, sinceTick.restart());
        });
        ticker.start(10);
        sinceTick.start();
        window.findChild<QPushButton *>("copy1")->click();
        loop.exec();
        longestGaps.append(std::max(longest, sinceTick.elapsed()));
    }
    QFile::remove(dir + "/to/source");
    QFile::remove(dir + "/from/source");
    std::sort(longestGaps.begin(), longestGaps.end());
    bench::report("event-loop-stall-during-copy", double(longestGaps.at(1)) / 100.0, 0.50);
}

void fileListAgainstReaddir(const QString &dir)
{
    const QString listed = dir + "/many";
    QDir(dir).mkdir("many");
    for (int i = 0; i < 100000; ++i) {
        QFile file(listed + QStringLiteral("/File %1.txt").arg(i * 7919 % 100000));
        file.open(QIODevice::WriteOnly);
    }
    const QByteArray path = QFile::encodeName(listed);
    FileList list;
    list.resize(400, 300);
    list.show();
    bench::waitFor(&list, &FileList::readEnded);
    QApplication::processEvents();
    // Each run ends once the list shows what its read found, painted.
    const auto moveTo = [&](const QByteArray &where) {
        list.setPath(where);
        if (!bench::waitForRead(&list, where))
            qFatal("bench: the file list did not read %s", where.constData());
    };
    const double ours = bench::minimumSeconds(7, [&] {
        moveTo(path);
        list.viewport()->repaint();
    }, [&] { moveTo("/"); });
    const double baseline = bench::minimumSeconds(7, [&] { bench::readdirAndStat(path); });
    bench::report("filelist-100k-vs-readdir-fstatat", ours / baseline, 1.00);
}

} // namespace

int main(int argc, char *argv[])
{
    // As the program does: transfers start from the launcher.
    platform::transferlauncher::serveIfAsked(argc, argv);
    platform::transferlauncher::start();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Under the build folder, on the disk the user's files would be on, not in a tmpfs.
    QTemporaryDir work(QDir::currentPath() + "/bench-XXXXXX");
    if (!work.isValid())
        qFatal("cannot make a working directory");
    const QStringList only = app.arguments().mid(1);
    const auto wanted = [&](const QString &name) { return only.isEmpty() || only.contains(name); };
    if (wanted("filelist"))
        fileListAgainstReaddir(work.path());
    if (wanted("copy")) {
        makeFile(work.path() + "/dense", gib);
        copyAgainstCp(work.path() + "/dense", "copy-1gib-vs-cp", 5);
    }
    if (wanted("copy-sparse")) {
        makeSparseFile(work.path() + "/sparse");
        copyAgainstCp(work.path() + "/sparse", "copy-sparse-4gib-vs-cp", 7);
    }
    if (wanted("clone")) {
        cloneAgainstCpReflink(work.path(), "btrfs", "clone-copy-1gib-vs-cp-reflink");
        cloneAgainstCpReflink(work.path(), "xfs", "clone-copy-1gib-vs-cp-reflink-xfs");
    }
    if (wanted("stall"))
        stallDuringCopy(work.path());
    if (wanted("stick"))
        copyToSlowStick(work.path());
    if (wanted("move-across"))
        moveAcrossAgainstCpSyncRm(work.path());
    if (wanted("move-within"))
        moveWithinAgainstSize(work.path());
    if (wanted("move-to-slow-disk"))
        moveToSlowDiskProgressLag(work.path());
    return 0;
}
