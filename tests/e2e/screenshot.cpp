// Saves a picture of one X window, or of a part of it given in pixels:
//   screenshot <window id> <file.png> [<x> <y> <width> <height> [<count> <interval ms>]]
// With a count it takes that many pictures of the part, one each interval,
// as <file>-1.png, <file>-2.png, ...: one process keeps them evenly spaced
// on a loaded machine, where starting a process for each would not.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <cstdio>

namespace {

bool toInt(const char *text, int &value)
{
    bool ok = false;
    value = QByteArray(text).toInt(&ok);
    return ok;
}

QString numbered(const QString &file, int number)
{
    const QString stem = file.endsWith(QLatin1String(".png")) ? file.chopped(4) : file;
    return stem + QStringLiteral("-%1.png").arg(number);
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 3 && argc != 7 && argc != 9) {
        std::fprintf(stderr,
                     "usage: %s <window id> <file.png> [<x> <y> <width> <height> [<count> <interval ms>]]\n",
                     argv[0]);
        return 2;
    }
    bool ok = false;
    const WId window = QByteArray(argv[1]).toULongLong(&ok, 0);
    if (!ok)
        return 2;
    int part[4] = {0, 0, -1, -1};
    for (int i = 0; argc >= 7 && i < 4; ++i) {
        if (!toInt(argv[3 + i], part[i]))
            return 2;
    }
    int count = 1, interval = 0;
    if (argc == 9 && (!toInt(argv[7], count) || !toInt(argv[8], interval) || count < 1 || interval < 0))
        return 2;

    const QString file = QString::fromLocal8Bit(argv[2]);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        if (const qint64 wait = qint64(i) * interval - clock.elapsed(); wait > 0)
            QThread::msleep(quint64(wait));
        const QPixmap picture =
            app.primaryScreen()->grabWindow(window, part[0], part[1], part[2], part[3]);
        if (picture.isNull() || !picture.save(argc == 9 ? numbered(file, i + 1) : file, "PNG"))
            return 1;
    }
    return 0;
}
