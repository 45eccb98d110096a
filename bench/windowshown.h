#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace bench {

// The monotonic clock, which every process on the machine shares, in
// nanoseconds: a child tells its parent when something happened by it.
inline qint64 monotonicNsecs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Ends the program once its window has been painted, the moment a user
// would first see it; the painting pass in progress completes first. It
// prints that moment as "shown-ns=<n>" on the monotonic clock.
class QuitWhenShown : public QObject
{
public:
    explicit QuitWhenShown(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] {
                std::printf("shown-ns=%lld\n", static_cast<long long>(monotonicNsecs()));
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool m_painted = false;
};

// Prints the process's peak resident memory as "peak-kib=<n>", for the
// program that started it to read.
inline void printPeakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("VmHWM:")) {
            std::printf("peak-kib=%lld\n", line.mid(6).trimmed().split(' ').first().toLongLong());
            std::fflush(stdout);
        }
    }
}

} // namespace bench
