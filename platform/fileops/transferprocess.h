#pragma once

#include "platform/fd.h"
#include "platform/fileops/transferorder.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <optional>
#include <system_error>

class QSocketNotifier;

namespace platform {

// Runs one copy or move in a process of its own, and reports on it here
// through a pipe. The process is forked by the transfer launcher where it
// runs, else from this one. A process rather than a thread: a file
// held open on a device that does not answer keeps a process from ending,
// since closing it waits for the device, and the program must end whenever
// the user asks. The transfer's process watches its end of another pipe and
// stops at its next check once this object cancels it or is gone, or this
// process ends; it then removes its partial file, whenever the kernel lets
// it go, and ends. SIGTERM, SIGINT and SIGHUP cancel it the same way; it
// runs in a process group of its own, so that a Ctrl+C meant for the window
// does not reach it.
//
// The transfer names each temporary file here before it makes it. When its
// process ends without its "finished" report (killed, crashed), the
// temporary it left is removed on the worker of its device, and the transfer
// fails with TransferError::Stopped.
class TransferProcess : public QObject
{
    Q_OBJECT

public:
    explicit TransferProcess(TransferOrder order, QObject *parent = nullptr);
    // Cancels a transfer still running, and never waits for it.
    ~TransferProcess() override;

    const TransferOrder &order() const { return m_order; }
    // The transfer's process, which leads its own process group; 0 before
    // start() and once it has been reaped.
    qint64 pid() const { return m_pid > 0 ? m_pid : 0; }

    // Starts the process; false, with finished() still to come, if none
    // could be started.
    bool start();
    // Asks the transfer to stop at its next check; finished() tells when it
    // has. True when the transfer is then sure to publish nothing: it had not
    // begun to. False when it had begun to publish (or has ended): it then
    // runs to its end, and finished() says how that went.
    bool cancel();
    // Whether the transfer has passed the point after which a cancel no
    // longer stops it, whether or not its result has taken its name yet.
    bool publishingStarted() const;

signals:
    // `done` of `total` bytes, at most ten times a second.
    void progressed(qint64 done, qint64 total);
    // The bytes are written and being flushed to the disk.
    void flushing();
    // The target took its name: the copy stands whatever happens next, and
    // a move's source is gone with a rename.
    void published(platform::Publication how);
    // The disk did not confirm what was published: the transfer fails.
    void flushFailed();
    // The transfer ended: empty on success. Comes once, after the temporary
    // of a transfer that stopped unexpectedly is gone, or after its device
    // has not let it go for readLimitMsecs (it is removed later then).
    void finished(std::error_code error);

private:
    bool startProcess();
    void readReports();
    bool takeReport();
    void stoppedUnexpectedly();
    void reap();
    void end(std::error_code error);

    const TransferOrder m_order;
    int m_pid = -1;
    Fd m_reports;
    Fd m_control;
    Fd m_pidfd;
    QSocketNotifier *m_reportNotifier = nullptr;
    QSocketNotifier *m_exitNotifier = nullptr;
    QByteArray m_partial;
    // The temporary the transfer has named and not yet freed.
    QByteArray m_temporary;
    quint64 m_temporaryDevice = 0;
    // The stage the transfer and this object share (TransferProgress::Stage),
    // in memory shared with the transfer's process.
    std::atomic<int> *m_stage = nullptr;
    bool m_finishedReported = false;
    bool m_ended = false;
};

} // namespace platform
