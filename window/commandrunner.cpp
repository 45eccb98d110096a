#include "window/commandrunner.h"

#include "transfer/transferjob.h"
#include "window/progressdialog.h"

#include <QWidget>

CommandRunner::CommandRunner(QWidget *window, const transfer::Panes &panes,
                             QList<QWidget *> controls)
    : QObject(window)
    , m_window(window)
    , m_panes(panes)
    , m_controls(std::move(controls))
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
            [this](transfer::TransferJob *job) { new ProgressDialog(job, m_window); });
    connect(command, &transfer::Command::operationEnded, this, [this] { setBusy(false); });
    // The lists' reads at the end run while the window is free again.
    connect(command, &transfer::Command::finished, this, [this, command] {
        m_commands.removeOne(command);
        command->deleteLater();
    });
    setBusy(true);
    command->start();
}

void CommandRunner::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        m_focus = m_window->focusWidget();
    for (QWidget *control : m_controls)
        control->setEnabled(!busy);
    if (busy) {
        m_window->setCursor(Qt::WaitCursor);
        return;
    }
    m_window->unsetCursor();
    if (m_focus)
        m_focus->setFocus();
}
