// Start-up to the window first shown (painted), and peak memory, of
// Kelvarn's window against a minimal Qt Widgets program with the same
// sixteen controls. Both run as separate processes, offscreen, in a directory
// of a few hundred files, alternating round by round; each figure is the
// best of its rounds.
#include "benchutil.h"
#include "windowshown.h"

#include "window/language.h"
#include "window/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <limits>

namespace {

constexpr int rounds = 15;

// The child side: Kelvarn's window exactly as the program opens it.
int showWindow(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const Language language;
    MainWindow window;
    new bench::QuitWhenShown(&window);
    window.show();
    const int status = app.exec();
    bench::printPeakMemory();
    std::printf("size=%d %d\n", window.width(), window.height());
    return status;
}

struct Run
{
    double seconds;
    qint64 peakKib;
    QStringList size; // the window's width and height, in pixels
};

// The number after `key` in a child's output.
qint64 reported(const QByteArray &output, const QByteArray &key, const QString &program)
{
    const qsizetype at = output.indexOf(key);
    if (at < 0)
        qFatal("bench: %s did not report %s", qPrintable(program), key.constData());
    const qsizetype end = output.indexOf('\n', at);
    return output.mid(at + key.size(), end < 0 ? -1 : end - at - key.size()).trimmed().toLongLong();
}

Run runOnce(const QString &program, const QStringList &arguments, const QString &directory)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(directory);
    const qint64 started = bench::monotonicNsecs();
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("bench: %s did not show its window and end", qPrintable(program));
    const QByteArray output = process.readAllStandardOutput();
    const qint64 shown = reported(output, "shown-ns=", program);
    const qsizetype size = output.indexOf("size=");
    return {double(shown - started) / 1e9, reported(output, "peak-kib=", program),
            size < 0 ? QStringList()
                     : QString::fromLatin1(output.mid(size + 5)).section(u'\n', 0, 0).split(u' ')};
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--show-window") == 0)
        return showWindow(argc, argv);

    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    const QString baseline = QCoreApplication::applicationDirPath() + "/kelvarn-window-baseline";

    QTemporaryDir directory;
    for (int i = 0; i < 300; ++i)
        QFile(directory.filePath(QStringLiteral("file-%1.txt").arg(i))).open(QIODevice::WriteOnly);
    for (int i = 0; i < 20; ++i)
        QDir(directory.path()).mkdir(QStringLiteral("folder-%1").arg(i));

    Run ours{std::numeric_limits<double>::max(), std::numeric_limits<qint64>::max(), {}};
    Run base = ours;
    // Warms the file cache for both. A language whose captions are longer
    // than English ones grows Kelvarn's window, and the baseline's window
    // grows alike, as any window that showed those captions would.
    const QStringList size = runOnce(self, {"--show-window"}, directory.path()).size;
    runOnce(baseline, size, directory.path());
    for (int round = 0; round < rounds; ++round) {
        const Run a = runOnce(self, {"--show-window"}, directory.path());
        const Run b = runOnce(baseline, size, directory.path());
        ours = {std::min(ours.seconds, a.seconds), std::min(ours.peakKib, a.peakKib), {}};
        base = {std::min(base.seconds, b.seconds), std::min(base.peakKib, b.peakKib), {}};
    }
    bench::report("startup-to-shown", ours.seconds / base.seconds, 1.0);
    bench::report("peak-memory", double(ours.peakKib) / double(base.peakKib), 1.10);
    return 0;
}
