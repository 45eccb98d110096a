#pragma once

#include <QWidget>

class DirList;
class DriveList;
class FileList;
class QLabel;
class TimerGroup;

namespace navigation {
struct Pane;
}
namespace transfer {
class Panes;
}
namespace platform {
class Clock;
}

// The program's one window, KV: two panes of drive, directory and file
// lists, their Copy, Move and Erase buttons, the Exit button and the clock
// label. Every control comes from one layout table and keeps its place.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // A window whose label reads `clock` and whose timers run on it.
    explicit MainWindow(const platform::Clock &clock, QWidget *parent = nullptr);

    // One row of the layout table.
    struct Control;

private:
    using Command = void (*)(const transfer::Panes &, int);

    QObject *create(const Control &control);
    QWidget *createWidget(const Control &control);
    void connectHandler(const Control &control, QObject *object);
    navigation::Pane pane(int number) const;

    void run(Command command, int pane);
    void exitProgram();
    void showTime();
    void showDate();

    const platform::Clock &m_clock;
    TimerGroup *m_timers;
    DriveList *Drive1 = nullptr;
    DirList *Dir1 = nullptr;
    FileList *File1 = nullptr;
    DriveList *Drive2 = nullptr;
    DirList *Dir2 = nullptr;
    FileList *File2 = nullptr;
    QLabel *tid = nullptr;
};
