// The least a Qt Widgets program does to show a window like Kelvarn's: the
// same sixteen controls (two drive combo boxes, two directory and two file
// lists read from the working directory, seven buttons, a framed label, two
// timers) at fixed places, shown once, then straight out. The window bench
// measures Kelvarn against it.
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
    window.resize(353, 274);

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
        drive->setGeometry(left, 8, 169, 21);
        auto *dir = new QListWidget(&window);
        dir->addItems(directories);
        dir->setGeometry(left, 32, 169, 96);
        auto *file = new QListWidget(&window);
        file->addItems(files);
        file->setGeometry(left, 128, 169, 110);
    }
    const struct { const char *caption; int left; } buttons[] = {
        {"Copy", 8}, {"Move", 48}, {"Erase", 88}, {"Erase", 224}, {"Move", 264}, {"Copy", 304}};
    for (const auto &button : buttons)
        (new QPushButton(QString::fromLatin1(button.caption), &window))
            ->setGeometry(button.left, 240, 41, 25);
    (new QPushButton(QStringLiteral("E&xit"), &window))->setGeometry(152, 240, 49, 17);
    auto *label = new QLabel(&window);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(136, 256, 81, 17);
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
