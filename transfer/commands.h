#pragma once

#include "transfer/operation.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>
#include <system_error>

namespace platform {
class PendingRead;
struct FileInfo;
}

namespace transfer {

class Panes;
class TransferJob;

// One run of a pane's Copy, Move or Erase command: a fixed list of steps,
// the first that fails ending the file operation, and both file lists read
// again at the end, the left one first. A failure is kept in one sentence
// for the window to say, since a silent one reads as success; Skip on the
// question and a command with nothing selected are no failures. Nothing
// here waits on a disk: each look at a file, the transfer and the reads run
// away from the window's thread, and a device that does not answer in time
// fails its step.
class Command : public QObject
{
    Q_OBJECT

public:
    using Kind = Operation;

    // Reads the pane's names when start() is called; `panes` must outlive it.
    Command(Kind kind, const Panes &panes, int pane, QObject *parent = nullptr);
    // A transfer still running is cancelled, never waited for.
    ~Command() override;

    Kind kind() const { return m_kind; }
    void start();
    // Why the file operation failed, in one sentence; empty while it runs,
    // and once it succeeded, was skipped or was cancelled.
    QString failure() const { return m_failure; }

signals:
    // Copy and Move: the bytes now move on `job`, which the command owns.
    void transferStarted(transfer::TransferJob *job);
    // The file operation is over, done or not (failure() says which); the
    // lists are being read again.
    void operationEnded();
    // Both file lists were read again: the command is over.
    void finished();

private:
    void look();
    void lookAtSource(const platform::FileInfo &existing);
    void transfer(bool replacing, const platform::FileInfo *seen);
    void erase();
    void fail(std::error_code error);
    void transferEnded();
    void endOperation();
    void refresh(int list);

    const Kind m_kind;
    const Panes &m_panes;
    const int m_pane;
    QByteArray m_source;
    QByteArray m_target;
    std::shared_ptr<platform::PendingRead> m_read;
    TransferJob *m_job = nullptr;
    bool m_operationEnded = false;
    QString m_failure;
};

} // namespace transfer
