#include "window/language.h"
#include "window/mainwindow.h"
#include "kelvarnversion.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(Version::productName));
    // Qt appends the display name to window titles that do not already end with it.
    QApplication::setApplicationDisplayName(QString::fromLatin1(Version::productName));
    QApplication::setApplicationVersion(QString::fromLatin1(Version::text));
    // Ties the windows to the desktop entry, whose name and icon Wayland shells show.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.c_seed_c6a03cfa.kelvarn"));
    QIcon icon(QStringLiteral(":/icons/kelvarn-16.png"));
    icon.addFile(QStringLiteral(":/icons/kelvarn-32.png"));
    QApplication::setWindowIcon(icon);
    const Language language;

    MainWindow window;
    window.show();
    return app.exec();
}
