#pragma once

#include <QWidget>

#include <utility>
#include <vector>

class CommandRunner;
class DirList;
class DriveList;
class FileList;
class QLabel;
class TimerGroup;

namespace layout {
struct Control;
class Twips;
}
namespace navigation {
struct Pane;
}
namespace platform {
class Clock;
}

// The program's one window, KV: two panes of drive, directory and file
// lists, their Copy, Move and Erase buttons, the Exit button and the clock
// label. Every control comes from the layout table and keeps its place; the
// window wires each control's event to its handler.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    // A window whose label reads `clock` and whose timers run on it.
    explicit MainWindow(const platform::Clock &clock, QWidget *parent = nullptr);
    // A transfer still running is cancelled, never waited for.
    ~MainWindow() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QObject *create(const layout::Control &control);
    QWidget *createWidget(const layout::Control &control);
    void connectHandler(const layout::Control &control, QObject *object);
    void place(const std::vector<std::pair<const layout::Control *, QObject *>> &created);
    double neededGrowth(const layout::Control &control, QWidget *widget,
                        const layout::Twips &twips) const;
    navigation::Pane pane(int number) const;

    void exitProgram();
    void showTime();
    void showDate();

    const platform::Clock &m_clock;
    TimerGroup *m_timers;
    CommandRunner *m_runner = nullptr;
    DriveList *Drive1 = nullptr;
    DirList *Dir1 = nullptr;
    FileList *File1 = nullptr;
    DriveList *Drive2 = nullptr;
    DirList *Dir2 = nullptr;
    FileList *File2 = nullptr;
    QLabel *tid = nullptr;
};
