#pragma once

#include "stoppedprocess.h"
#include "testdir.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

// A FAT file system in an image file, mounted through FUSE for as long as it
// lives: a slow stick (fusefat writes some tens of MB/s) that knows neither
// hard links nor permission bits. It is mounted on a directory of its own,
// or at `at`, an existing directory, where another stick was.
class FatStick
{
public:
    explicit FatStick(qint64 mebibytes = 400, const QByteArray &at = {}) : m_at(at)
    {
        if (!m_dir.isValid() || (m_at.isEmpty() && !m_dir.mkdir("mnt")))
            return;
        const QByteArray image = m_dir.file("stick.img");
        if (!TestDir::writeFile(image, {}) || ::truncate(image.constData(), mebibytes << 20) != 0)
            return;
        if (!run("mkfs.fat", {"-F", "32", QString::fromUtf8(image)}))
            return;
        if (!run("fusefat", {"-o", "rw+", QString::fromUtf8(image), QString::fromUtf8(path())}))
            return;
        struct stat point, parent;
        m_ok = ::stat(path().constData(), &point) == 0
               && ::stat(m_dir.path().constData(), &parent) == 0 && point.st_dev != parent.st_dev;
        if (!m_ok)
            m_reason = "fusefat did not mount the image";
    }
    ~FatStick()
    {
        resume();
        if (m_ok)
            run("fusermount", {"-u", "-z", QString::fromUtf8(path())});
    }
    FatStick(const FatStick &) = delete;
    FatStick &operator=(const FatStick &) = delete;

    bool isMounted() const { return m_ok; }
    QByteArray reason() const { return m_reason; }
    QByteArray path() const { return m_at.isEmpty() ? m_dir.file("mnt") : m_at; }

    // Stops the file system's daemon, as a stick that hangs, a dropped
    // share or a sleeping server behaves: every call that reaches the
    // device waits until resume(), which the stick's end does too.
    bool stop()
    {
        m_daemon = daemon();
        return stopProcess(m_daemon);
    }
    void resume()
    {
        if (m_daemon > 0)
            ::kill(m_daemon, SIGCONT);
        m_daemon = 0;
    }

private:
    // The fusefat process that serves this stick: the one whose arguments
    // name its mount point.
    pid_t daemon() const
    {
        const QByteArray point = path();
        for (const QByteArray &entry : TestDir::entries("/proc")) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (!number)
                continue;
            const QByteArrayList arguments = TestDir::readFile("/proc/" + entry + "/cmdline").split('\0');
            if (!arguments.isEmpty() && arguments.first().endsWith("fusefat") && arguments.contains(point))
                return pid;
        }
        return 0;
    }

    bool run(const QString &tool, const QStringList &arguments)
    {
        QString program = QStandardPaths::findExecutable(tool);
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin"});
        if (program.isEmpty()) {
            m_reason = tool.toUtf8() + " is not installed (./dev installs it)";
            return false;
        }
        QProcess process;
        process.start(program, arguments);
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        m_reason = tool.toUtf8() + " failed: " + process.readAllStandardError().trimmed();
        return false;
    }

    TestDir m_dir;
    QByteArray m_at;
    bool m_ok = false;
    pid_t m_daemon = 0;
    QByteArray m_reason = "no FAT stick could be made";
};

// Skips the current test when no FAT stick can be mounted here.
#define REQUIRE_STICK(s)                          \
    do {                                          \
        if (!(s).isMounted())                     \
            QSKIP((s).reason().constData());      \
    } while (false)
