#pragma once

#include "platform/fileops/transferprocess.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <system_error>

namespace transfer {

// One copy or move whose bytes move in a process of its own
// (platform::TransferProcess), so that the window's thread stays free and
// the program can end at any moment. Its signals all come on the thread
// that owns the job, progress at most ten times a second.
class TransferJob : public QObject
{
    Q_OBJECT

public:
    using Kind = platform::TransferOrder::Kind;

    explicit TransferJob(platform::TransferOrder order, QObject *parent = nullptr);
    TransferJob(Kind kind, const QByteArray &source, const QByteArray &target,
                platform::Replace replace, QObject *parent = nullptr);
    // Cancels a transfer still running, without waiting for it; finished()
    // is then not emitted. The transfer removes its traces on its own.
    ~TransferJob() override;

    Kind kind() const { return m_process->order().kind; }
    QByteArray source() const { return m_process->order().source; }
    QByteArray target() const { return m_process->order().target; }

    void start();
    // Asks the transfer to stop. finished() follows once it has stopped and
    // cleaned up; or, when its device holds it, after half a second all the
    // same, and the transfer cleans up once the device lets it go.
    void cancel();
    bool isFinished() const { return m_finished; }
    // The outcome, once finished: empty on success, operation_canceled
    // after a cancel.
    std::error_code error() const { return m_error; }
    // Whether the target took its name, even if the job failed afterwards:
    // a move whose source could not be removed.
    bool isPublished() const { return m_published; }

signals:
    void progressed(qint64 done, qint64 total);
    // The bytes are written and are being flushed to the disk.
    void flushing();
    void finished();

private:
    void end(std::error_code error);

    platform::TransferProcess *m_process;
    QTimer m_giveUp;
    bool m_finished = false;
    bool m_cancelled = false;
    bool m_published = false;
    std::error_code m_error;
};

} // namespace transfer
