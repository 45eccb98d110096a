#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace bench {

// The shortest of `rounds` timings of `run`, in seconds; `prepare` runs
// untimed before each round. The minimum is the figure least disturbed by a
// noisy machine.
inline double minimumSeconds(int rounds, const std::function<void()> &run,
                             const std::function<void()> &prepare = {})
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer timer;
        timer.start();
        run();
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

// Runs a command to its end, as a whole process.
inline void runCommand(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        std::fprintf(stderr, "bench: %s failed\n", qPrintable(program));
}

// A plain readdir loop that stats every entry: what any program listing a
// directory must at least do.
inline size_t readdirAndStat(const QByteArray &directory)
{
    size_t count = 0;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return 0;
    while (const dirent *entry = ::readdir(dir)) {
        struct stat st;
        if (::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0)
            ++count;
    }
    ::closedir(dir);
    return count;
}

inline void report(const char *figure, double ratio, double goal)
{
    std::printf("%s ratio=%.2f goal<=%.2f\n", figure, ratio, goal);
    std::fflush(stdout);
}

} // namespace bench
