#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <signal.h>
#include <unistd.h>

// Stops a process with SIGSTOP, as a device hangs when it is that device's
// daemon, and returns once every thread of it has stopped: the signal stops
// each thread only as it next runs, and until then the device may answer.
inline bool stopProcess(pid_t pid)
{
    if (pid <= 0 || ::kill(pid, SIGSTOP) != 0)
        return false;
    const QString tasks = QStringLiteral("/proc/%1/task/").arg(pid);
    const auto stopped = [&] {
        const QStringList threads = QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &thread : threads) {
            QFile stat(tasks + thread + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                return false;
            // The state follows the command's name, which ends in ") ".
            const QByteArray text = stat.readAll();
            const qsizetype state = text.lastIndexOf(')') + 2;
            if (state < 2 || state >= text.size() || text.at(state) != 'T')
                return false;
        }
        return !threads.isEmpty();
    };
    for (int tries = 0; tries < 500; ++tries) {
        if (stopped())
            return true;
        ::usleep(10000);
    }
    return false;
}

// Whether a process still runs: one that has ended and waits to be reaped
// (a zombie) does not.
inline bool running(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stat = file.readAll();
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.size() > end + 2 && stat.at(end + 2) != 'Z';
}
