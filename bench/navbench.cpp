// Speed of the directory list and of a whole drive step, each against a plain
// readdir loop that stats every entry of the same directory, in the same run.
#include "benchutil.h"

#include "navigation/chain.h"
#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>

#include <sys/mount.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int rounds = 7;

// A tmpfs for the bench's own drive, so the figures do not depend on the
// disk under the temporary directory; a plain directory where mounting is
// not permitted.
class Scratch
{
public:
    Scratch() : m_path(QFile::encodeName(m_dir.path()))
    {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, "size=512m") == 0;
    }
    ~Scratch()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    QByteArray path() const { return m_path; }
    bool isMounted() const { return m_mounted; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    bool m_mounted = false;
};

void makeEntries(const QByteArray &directory, int count, bool directories)
{
    for (int i = 0; i < count; ++i) {
        // Mixed case, so the case-blind sort has work to do.
        const QByteArray name = directory + (i % 3 ? "/Entry-" : "/entry-") + QByteArray::number(i * 7919 % count);
        const int result = directories ? ::mkdir(name.constData(), 0755)
                                       : ::close(::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        if (result != 0)
            qFatal("cannot create %s", name.constData());
    }
}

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

void dirListOnTenThousandSubdirectories(const QByteArray &root)
{
    const QByteArray big = root + "/subdirs", small = root + "/elsewhere";
    ::mkdir(big.constData(), 0755);
    ::mkdir(small.constData(), 0755);
    makeEntries(big, 10000, true);

    DirList list;
    list.resize(300, 400);
    list.show();
    QApplication::processEvents();
    // The list is on screen: the write, its layout and its first paint are
    // all the time the window is held.
    const double r = ratio(
        [&] {
            list.setPath(big);
            QApplication::processEvents();
        },
        [&] {
            list.setPath(small);
            QApplication::processEvents();
        },
        big);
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
    const QByteArray elsewhere = QFile::encodeName(QDir::tempPath());
    makeEntries(drive.path(), 100000, false);

    QWidget window;
    auto *driveList = new DriveList(&window);
    auto *dirList = new DirList(&window);
    auto *fileList = new FileList(&window);
    const navigation::Pane pane{1, driveList, dirList, fileList};
    QObject::connect(dirList, &DirList::changed, dirList, [&] { navigation::directoryStep(pane); });
    driveList->reread();
    driveList->setCurrentIndex(driveList->findData(drive.path()));
    window.resize(600, 600);
    window.show();
    QApplication::processEvents();

    const double r = ratio(
        [&] {
            navigation::driveStep(pane);
            QApplication::processEvents();
        },
        [&] {
            dirList->setPath(elsewhere);
            QApplication::processEvents();
        },
        drive.path());
    if (fileList->model()->rowCount() != 100000 || dirList->path() != drive.path())
        qFatal("the drive step did not reach the drive's files");
    bench::report("drive-step-100k-files", r, 1.2);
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
    Scratch drive;
    driveStepOnHundredThousandFiles(drive);
    return 0;
}
