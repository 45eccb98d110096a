#pragma once

#include <QWidget>

#include <memory>

class DirList;
class DriveList;
class FileList;
class QLabel;
class TimerGroup;

namespace navigation {
struct Pane;
}
namespace platform {
class Clock;
}
namespace transfer {
class Panes;
class TransferJob;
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
    // A transfer still running is cancelled and waited for.
    ~MainWindow() override;

    // One row of the layout table.
    struct Control;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using Command = transfer::TransferJob *(*)(const transfer::Panes &, int);

    QObject *create(const Control &control);
    QWidget *createWidget(const Control &control);
    void connectHandler(const Control &control, QObject *object);
    navigation::Pane pane(int number) const;

    void run(Command command, int pane);
    void follow(transfer::TransferJob *job);
    void transferEnded();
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
    // True from a command's first step to its last, the transfer included.
    bool m_commandRunning = false;
    std::unique_ptr<transfer::TransferJob> m_job;
    bool m_closeWhenStopped = false;
};
