#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFile>

#include <unistd.h>

// The transfer launcher that `program` started, once it serves (it names
// itself then); 0 if none does within `msecs`.
inline pid_t launcherOf(pid_t program, int msecs = 0)
{
    const QByteArray self = QByteArray::number(program);
    for (int waited = 0;; ++waited) {
        QFile children("/proc/" + self + "/task/" + self + "/children");
        const QByteArrayList pids = children.open(QIODevice::ReadOnly)
                                        ? children.readAll().split(' ')
                                        : QByteArrayList();
        for (const QByteArray &child : pids) {
            QFile stat("/proc/" + child.trimmed() + "/stat");
            if (child.trimmed().isEmpty() || !stat.open(QIODevice::ReadOnly))
                continue;
            // A launcher that has ended and waits to be reaped serves no more.
            const QByteArray text = stat.readAll();
            const qsizetype end = text.lastIndexOf(')');
            if (text.contains("(kelvarn-launch)") && end > 0 && text.size() > end + 2
                && text.at(end + 2) != 'Z')
                return pid_t(child.trimmed().toInt());
        }
        if (waited >= msecs)
            return 0;
        ::usleep(1000);
    }
}
