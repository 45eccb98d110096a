// The least a Qt Widgets program does to show a window like Kelvarn's: the
// same sixteen controls (two drive combo boxes, two directory and two file
// lists read from the working directory, seven buttons, a framed label, two
// timers) at fixed places, shown once, then straight out. The window bench
// measures Kelvarn against it.
//   kelvarn-window-baseline [<width> <height>]
// With a size, every place and size grows from the English window's 353 x 274
// to it, as Kelvarn's window grows for longer captions.
#include "windowshown.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStorageInfo>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    const QSize english(353, 274);
    const QSize size = argc > 2 ? QSize(QByteArray(argv[1]).toInt(), QByteArray(argv[2]).toInt())
                                : english;
    window.resize(size);
    const auto place = [&](QWidget *widget, int left, int top, int width, int height) {
        const double across = double(size.width()) / english.width();
        const double down = double(size.height()) / english.height();
        widget->setGeometry(qRound(left * across), qRound(top * down), qRound(width * across),
                            qRound(height * down));
    };

    const QDir here = QDir::current();
    QStringList directories = here.absolutePath().split(u'/', Qt::SkipEmptyParts);
    directories.prepend(QStringLiteral("/"));
    directories += here.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QStringList files = here.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList drives;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
        drives.append(volume.rootPath());

    for (const int left : {8, 176}) {
        auto *drive = new QComboBox(&window);
        drive->addItems(drives);
        place(drive, left, 8, 169, 21);
        auto *dir = new QListWidget(&window);
        dir->addItems(directories);
        place(dir, left, 32, 169, 96);
        auto *file = new QListWidget(&window);
        file->addItems(files);
        place(file, left, 128, 169, 110);
    }
    const struct { const char *caption; int left; } buttons[] = {
        {"Copy", 8}, {"Move", 48}, {"Erase", 88}, {"Erase", 224}, {"Move", 264}, {"Copy", 304}};
    for (const auto &button : buttons)
        place(new QPushButton(QString::fromLatin1(button.caption), &window), button.left, 240, 41, 25);
    place(new QPushButton(QStringLiteral("E&xit"), &window), 152, 240, 49, 17);
    auto *label = new QLabel(&window);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    place(label, 136, 256, 81, 17);
    QTimer time, date;
    QObject::connect(&time, &QTimer::timeout, label,
                     [label] { label->setText(QTime::currentTime().toString()); });
    QObject::connect(&date, &QTimer::timeout, label,
                     [label] { label->setText(QDate::currentDate().toString()); });
    time.start(1000);
    date.start(2000);

    new bench::QuitWhenShown(&window);
    window.show();
    const int status = app.exec();
    bench::printPeakMemory();
    return status;
}
