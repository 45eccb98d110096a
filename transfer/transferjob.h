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
//
// What it reports is what happened on the disk: finished() comes with
// error() empty once the target holds the copy (and a move's source is
// gone), operation_canceled once it is sure that nothing was published and
// nothing will be, and any other error once the transfer has failed, then
// with what it left removed: TransferError::Stopped when its process ended
// without saying how (killed, crashed).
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
    // Whether the transfer may replace a file that stands at the target.
    bool replaces() const { return m_process->order().replace == platform::Replace::Allowed; }
    // The transfer's process, which leads a process group of its own; 0
    // before start() and once it has ended.
    qint64 processId() const { return m_process->pid(); }

    void start();
    // Asks the transfer to stop. When it had not begun to publish, it will
    // publish nothing: finished() follows, as cancelled, once it has stopped
    // and cleaned up, or, when its device holds it, after half a second all
    // the same, and the transfer cleans up once the device lets it go. When
    // it had begun to publish, it runs to its end: finishing() comes after
    // half a second, and finished() says how it went.
    void cancel();
    bool isFinished() const { return m_finished; }
    // Whether cancel() was called, whether or not it stopped the transfer.
    bool cancelAsked() const { return m_cancelAsked; }
    // The outcome, once finished: empty on success, operation_canceled
    // after a cancel that stopped the transfer.
    std::error_code error() const { return m_error; }
    // Whether the target took its name, even if the job failed afterwards:
    // a move whose source could not be removed, or a flush that failed.
    bool isPublished() const { return m_published; }
    // Whether the move renamed its source to the target name, so that the
    // source's name went with the publishing.
    bool renamedSource() const { return m_renamedSource; }
    // Whether the job failed as what it had published was flushed: the
    // target has its name, but the disk did not confirm it; a move's copy
    // then kept its source.
    bool flushFailed() const { return m_flushFailed; }
    // Whether the transfer ended unexpectedly after it had begun to publish,
    // so that the target may hold the copy or not.
    bool mayHavePublished() const { return m_mayHavePublished; }

signals:
    void progressed(qint64 done, qint64 total);
    // The bytes are written and are being flushed to the disk.
    void flushing();
    // Half a second after a cancel that came too late to stop the
    // transfer, which is finishing what it began.
    void finishing();
    void finished();

private:
    void gracePassed();
    void end(std::error_code error);

    platform::TransferProcess *m_process;
    QTimer m_grace;
    bool m_finished = false;
    bool m_cancelAsked = false;
    // The cancel stopped the transfer: it publishes nothing.
    bool m_cancelTook = false;
    bool m_published = false;
    bool m_renamedSource = false;
    bool m_flushFailed = false;
    bool m_mayHavePublished = false;
    std::error_code m_error;
};

} // namespace transfer
