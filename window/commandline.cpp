/*
 * Scans the command line for a help or version option and prints the matching text on standard
 * output.
 */
#include "window/commandline.h"

#include <cstdio>
#include <cstring>

CommandLine::Request CommandLine::parse(int argc, const char *const argv[])
{
    // From argv[1] on, the first help or version option decides, so "--version -h" asks for the
    // version; other arguments are passed over.
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        for (const char *help : {"-h", "--help", "-?"}) {
            if (std::strcmp(arg, help) == 0)
                return Request::Help;
        }
        for (const char *version : {"-v", "--version"}) {
            if (std::strcmp(arg, version) == 0)
                return Request::Version;
        }
    }
    return Request::Window;
}

QString CommandLine::helpText()
{
    return tr("Usage: kelvarn\n"
              "Copies, moves and erases files between two directories, in a window of two\n"
              "panes that both open on the directory it was started from.\n"
              "\n"
              "  -h, --help     Show this help and exit.\n"
              "  -v, --version  Show the version and exit.\n"
              "\n"
              "It also takes the options of Qt, such as -platform.\n");
}

QString CommandLine::versionText(const QString &version)
{
    // Unlike the other texts, this one does not go through tr().
    return QStringLiteral("Kelvarn %1\n").arg(version);
}

QString CommandLine::noDesktopText()
{
    return tr("Kelvarn needs a desktop session, and could not open a display.\n");
}

void CommandLine::answer(Request request, const QString &version)
{
    // Any request but Help, Window included, prints the version text.
    const QString text = request == Request::Help ? helpText() : versionText(version);
    // The text is put in the local 8-bit encoding, then flushed so it appears at once.
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}
