#include "window/commandline.h"
#include "window/desktopguard.h"
#include "window/language.h"
#include "window/mainwindow.h"
#include "kelvarnversion.h"
#include "platform/fileops/transferlauncher.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

// Long enough for the window to have been painted.
constexpr auto launcherDelay = 500ms;

int main(int argc, char *argv[])
{
    platform::transferlauncher::serveIfAsked(argc, argv);
    const QString version = QString::fromLatin1(Version::text);
    const CommandLine::Request request = CommandLine::parse(argc, argv);
    if (request != CommandLine::Request::Window) {
        // Answered without a window, so without a display too.
        QCoreApplication app(argc, argv);
        const Language language;
        CommandLine::answer(request, version);
        return 0;
    }

    // Without a display, one line and exit status 1, until the application stands.
    auto guard = std::make_unique<DesktopGuard>();
    QApplication app(argc, argv);
    guard.reset();
    QApplication::setApplicationName(QString::fromLatin1(Version::productName));
    // Qt appends the display name to window titles that do not already end with it.
    QApplication::setApplicationDisplayName(QString::fromLatin1(Version::productName));
    QApplication::setApplicationVersion(version);
    // Ties the windows to the desktop entry, whose name and icon Wayland shells
    // show: on Wayland this is the app id of every window.
    QGuiApplication::setDesktopFileName(QStringLiteral(KELVARN_APP_ID));
    QIcon icon(QStringLiteral(":/icons/kelvarn-16.png"));
    icon.addFile(QStringLiteral(":/icons/kelvarn-32.png"));
    QApplication::setWindowIcon(icon);
    const Language language;

    MainWindow window;
    window.show();
    // Transfers start from a small process of their own, started once the
    // window is up so that its start-up does not slow the window's.
    QTimer::singleShot(launcherDelay, [] { platform::transferlauncher::start(); });
    return app.exec();
}
