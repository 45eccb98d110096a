// Speed of the file operations and of the file list, each against a baseline
// measured in the same run.
#include "benchutil.h"

#include "navigation/filelist.h"
#include "platform/fileops.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

void flushEverything()
{
    ::sync();
}

void copyAgainstCp(const QString &dir)
{
    const QString source = dir + "/source", target = dir + "/target";
    makeFile(source, gib);
    const auto clean = [&] {
        QFile::remove(target);
        flushEverything();
    };
    double ours = std::numeric_limits<double>::max(), cp = ours;
    for (int round = 0; round < 5; ++round) {
        ours = std::min(ours, bench::minimumSeconds(1, [&] {
            platform::copyFile(QFile::encodeName(source), QFile::encodeName(target));
        }, clean));
        cp = std::min(cp, bench::minimumSeconds(1, [&] {
            bench::runCommand("cp", {source, target});
        }, clean));
    }
    QFile::remove(target);
    QFile::remove(source);
    bench::report("copy-1gib-vs-cp", ours / cp, 1.00);
}

void moveAcrossAgainstCpAndSync(const QString &dir)
{
    QTemporaryDir mountPoint;
    if (::mount("tmpfs", QFile::encodeName(mountPoint.path()).constData(), "tmpfs", 0, "size=1200m") != 0) {
        std::printf("move-across-fs-vs-cp-sync skipped: mounting a tmpfs is not permitted\n");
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
        baseline = std::min(baseline, bench::minimumSeconds(1, [&] {
            bench::runCommand("sh", {"-c", "cp \"$1\" \"$2\" && sync \"$2\"", "sh", source, target});
        }, fresh));
        // mv also removes the source, which cp and sync do not; on a disk
        // mounted with online discard that removal alone is a good part of the time.
        mv = std::min(mv, bench::minimumSeconds(1, [&] {
            bench::runCommand("mv", {source, target});
        }, fresh));
    }
    QFile::remove(target);
    QFile::remove(source);
    ::umount2(QFile::encodeName(mountPoint.path()).constData(), MNT_DETACH);
    bench::report("move-across-fs-vs-cp-sync", ours / baseline, 1.10);
    bench::report("move-across-fs-vs-mv", ours / mv, 1.00);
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
    QApplication::processEvents();
    const double ours = bench::minimumSeconds(7, [&] {
        list.setPath(path);
        list.viewport()->repaint();
    }, [&] { list.setPath("/"); });
    const double baseline = bench::minimumSeconds(7, [&] { bench::readdirAndStat(path); });
    bench::report("filelist-100k-vs-readdir-fstatat", ours / baseline, 1.00);
}

} // namespace

int main(int argc, char *argv[])
{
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
    if (wanted("copy"))
        copyAgainstCp(work.path());
    if (wanted("move-across"))
        moveAcrossAgainstCpAndSync(work.path());
    if (wanted("move-within"))
        moveWithinAgainstSize(work.path());
    return 0;
}
