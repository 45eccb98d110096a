#pragma once

#include "transfer/commands.h"
#include "transfer/panes.h"

#include <QObject>
#include <QPointer>

class ControlHold;
class ProgressDialog;
class QWidget;

// Runs the window's commands, one at a time. From a command's first step to
// the end of its file operation every control of the window but Exit is
// held, so that no other command and no pick in a list starts meanwhile;
// the clock keeps ticking and Exit keeps working. A transfer shows its
// progress in a dialog of its own. A command that failed says so in a box
// titled as the window's other box, unless its progress dialog shows and
// says it there.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    // `hold` holds the window's controls while a command runs.
    CommandRunner(QWidget *window, const transfer::Panes &panes, ControlHold *hold);
    // A command still running goes, its transfer cancelled and not waited for.
    ~CommandRunner() override;

    void run(transfer::Command::Kind kind, int pane);
    // Whether a command's file operation runs now.
    bool isBusy() const { return m_busy; }

private:
    void setBusy(bool busy);
    void operationEnded(const transfer::Command *command);

    QWidget *m_window;
    const transfer::Panes m_panes;
    ControlHold *m_hold;
    QList<transfer::Command *> m_commands;
    QPointer<ProgressDialog> m_progress;
    bool m_busy = false;
};
