#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built program, run as a terminal runs it, for the tests of what it
// says before any window. KELVARN_PROGRAM is its path.

// The environment of a terminal with no desktop session: no X display and no
// Wayland one, and no platform chosen for Qt.
inline QProcessEnvironment withoutDesktop()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

struct Run
{
    QProcess::ExitStatus status;
    int code;
    QString out;
    QString err;
};

// Runs the program to its end, or kills it after a minute.
inline Run runKelvarn(const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess kelvarn;
    kelvarn.setProcessEnvironment(environment);
    kelvarn.start(QStringLiteral(KELVARN_PROGRAM), arguments);
    if (!kelvarn.waitForFinished(60000)) {
        kelvarn.kill();
        kelvarn.waitForFinished();
    }
    return {kelvarn.exitStatus(), kelvarn.exitCode(), QString::fromLocal8Bit(kelvarn.readAllStandardOutput()),
            QString::fromLocal8Bit(kelvarn.readAllStandardError())};
}
