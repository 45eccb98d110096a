#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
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

// The middle one of some timings.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// Runs the event loop until `sender` emits `signal`, for at most `msecs`;
// false when it did not. The lists answer their reads through the event
// loop, so a read started just before this call is always caught.
template<class Sender, class Signal>
bool waitFor(const Sender *sender, Signal signal, int msecs = 60000)
{
    QEventLoop loop;
    bool seen = false;
    QObject::connect(sender, signal, &loop, [&] {
        seen = true;
        loop.quit();
    });
    QTimer::singleShot(msecs, &loop, &QEventLoop::quit);
    loop.exec();
    return seen;
}

// Runs the event loop until `done` holds, for at most `msecs`; false when it
// did not.
inline bool waitUntil(const std::function<bool()> &done, int msecs = 60000)
{
    QElapsedTimer patience;
    patience.start();
    while (!done()) {
        if (patience.elapsed() > msecs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Runs the event loop until `list` (a directory or file list) has ended a
// read while standing on `path`, for at most `msecs`. A list may also end
// reads of its own, as it follows changes in the directory it stood on.
template<class List>
bool waitForRead(const List *list, const QByteArray &path, int msecs = 60000)
{
    QObject context;
    bool done = false;
    QObject::connect(list, &List::readEnded, &context, [&] {
        if (list->path() == path)
            done = true;
    });
    return waitUntil([&] { return done; }, msecs);
}

// Waits for several signals, each emitted at least once since it was added;
// for the first reads of lists that start reading as they are made.
class Emitted
{
public:
    template<class Sender, class Signal>
    void add(const Sender *sender, Signal signal)
    {
        const int bit = 1 << m_expected++;
        QObject::connect(sender, signal, &m_context, [this, bit] { m_seen |= bit; });
    }
    bool wait(int msecs = 60000)
    {
        return waitUntil([this] { return m_seen == (1 << m_expected) - 1; }, msecs);
    }

private:
    QObject m_context;
    int m_expected = 0;
    int m_seen = 0;
};

// A tmpfs of its own, so that figures do not depend on the disk under the
// temporary directory; a plain directory where mounting is not permitted.
class Scratch
{
public:
    explicit Scratch(const char *options = "size=512m") : m_path(QFile::encodeName(m_dir.path()))
    {
        m_mounted = ::mount("tmpfs", m_path.constData(), "tmpfs", 0, options) == 0;
    }
    ~Scratch()
    {
        if (m_mounted)
            ::umount2(m_path.constData(), MNT_DETACH);
    }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;

    QByteArray path() const { return m_path; }
    bool isMounted() const { return m_mounted; }

private:
    QTemporaryDir m_dir;
    QByteArray m_path;
    bool m_mounted = false;
};

// Makes `count` empty files or directories in `directory`, named in mixed
// case and out of order, so that the case-blind sort has work to do.
inline void makeEntries(const QByteArray &directory, int count, bool directories)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray name = directory + (i % 3 ? "/Entry-" : "/entry-") + QByteArray::number(i * 7919 % count);
        const int result = directories ? ::mkdir(name.constData(), 0755)
                                       : ::close(::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
        if (result != 0)
            qFatal("cannot create %s", name.constData());
    }
}

inline void report(const char *figure, double ratio, double goal)
{
    std::printf("%s ratio=%.2f goal<=%.2f\n", figure, ratio, goal);
    std::fflush(stdout);
}

} // namespace bench
