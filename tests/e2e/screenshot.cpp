// Saves a picture of one X window, or of a part of it given in pixels:
//   screenshot <window id> <file.png> [<x> <y> <width> <height>]
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: %s <window id> <file.png> [<x> <y> <width> <height>]\n",
                     argv[0]);
        return 2;
    }
    bool ok = false;
    const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
    if (!ok)
        return 2;
    int part[4] = {0, 0, -1, -1};
    for (int i = 0; argc == 7 && i < 4; ++i) {
        part[i] = QByteArray(argv[3 + i]).toInt(&ok);
        if (!ok)
            return 2;
    }
    const QPixmap picture = app.primaryScreen()->grabWindow(window, part[0], part[1], part[2], part[3]);
    return !picture.isNull() && picture.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
