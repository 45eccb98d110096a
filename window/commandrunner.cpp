#include "window/commandrunner.h"

#include "navigation/messagebox.h"
#include "transfer/transferjob.h"
#include "window/controlhold.h"
#include "window/progressdialog.h"

#include <QWidget>

CommandRunner::CommandRunner(QWidget *window, const transfer::Panes &panes, ControlHold *hold)
    : QObject(window)
    , m_window(window)
    , m_panes(panes)
    , m_hold(hold)
{
}

CommandRunner::~CommandRunner()
{
    // Before the panes they read go.
    qDeleteAll(m_commands);
}

void CommandRunner::run(transfer::Command::Kind kind, int pane)
{
    // A click that arrives while a command runs does nothing.
    if (m_busy)
        return;
    auto *command = new transfer::Command(kind, m_panes, pane);
    m_commands.append(command);
    connect(command, &transfer::Command::transferStarted, this,
            [this](transfer::TransferJob *job) { m_progress = new ProgressDialog(job, m_window); });
    connect(command, &transfer::Command::operationEnded, this,
            [this, command] { operationEnded(command); });
    // The lists' reads at the end run while the window is free again.
    connect(command, &transfer::Command::finished, this, [this, command] {
        m_commands.removeOne(command);
        command->deleteLater();
    });
    setBusy(true);
    command->start();
}

void CommandRunner::operationEnded(const transfer::Command *command)
{
    // A progress dialog that shows says the failure itself, with Close:
    // said once, in one place.
    const QString failure = command->failure();
    if (!failure.isEmpty() && !(m_progress && m_progress->isVisible()))
        navigation::showMessage(m_window, QStringLiteral("KV"), failure);
    m_progress.clear();
    setBusy(false);
}

void CommandRunner::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy) {
        m_hold->hold();
        m_window->setCursor(Qt::WaitCursor);
    } else {
        m_window->unsetCursor();
        m_hold->release();
    }
}
