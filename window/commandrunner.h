#pragma once

#include "transfer/commands.h"
#include "transfer/panes.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Runs the window's commands, one at a time. From a command's first step to
// the end of its file operation every control of the window but Exit is
// disabled, so that no other command and no pick in a list starts
// meanwhile; the clock keeps ticking and Exit keeps working. A transfer
// shows its progress in a dialog of its own.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    // `controls` are those disabled while a command runs.
    CommandRunner(QWidget *window, const transfer::Panes &panes, QList<QWidget *> controls);
    // A command still running goes, its transfer cancelled and not waited for.
    ~CommandRunner() override;

    void run(transfer::Command::Kind kind, int pane);
    // Whether a command's file operation runs now.
    bool isBusy() const { return m_busy; }

private:
    void setBusy(bool busy);

    QWidget *m_window;
    const transfer::Panes m_panes;
    const QList<QWidget *> m_controls;
    QList<transfer::Command *> m_commands;
    bool m_busy = false;
    QPointer<QWidget> m_focus;
};
