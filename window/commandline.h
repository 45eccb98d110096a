#pragma once

#include <QCoreApplication>
#include <QString>

// What the program is asked on its command line. Kelvarn takes no arguments
// of its own beside the toolkit's; like any desktop program it answers
// --help and --version with a short text, without opening a window.
class CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Request { Window, Help, Version };

    static Request parse(int argc, const char *const argv[]);
    // The text a request prints; `version` is the one people see, "1.00".
    static QString helpText();
    static QString versionText(const QString &version);
    // The one line printed when no desktop can be reached.
    static QString noDesktopText();
    // Prints the request's text on standard output.
    static void answer(Request request, const QString &version);
};
