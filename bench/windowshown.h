#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace bench {

// Ends the program once its window has been painted, the moment a user
// would first see it; the painting pass in progress completes first.
class QuitWhenShown : public QObject
{
public:
    explicit QuitWhenShown(QWidget *window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        return false;
    }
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
