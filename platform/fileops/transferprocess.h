#pragma once

#include "platform/fd.h"
#include "platform/devices/fileinfo.h"
#include "platform/fileops/fileops.h"

#include <QByteArray>
#include <QObject>

#include <optional>
#include <system_error>

class QSocketNotifier;

namespace platform {

// A copy or move as the window asks for it.
struct TransferOrder
{
    enum class Kind { Copy, Move };

    Kind kind = Kind::Copy;
    QByteArray source;
    QByteArray target;
    Replace replace = Replace::Never;
    // The file the user agreed to replace, as the question showed it.
    std::optional<FileInfo> seen;
    // The file systems that the source's and the target's directories were
    // on when the lists showed them; 0 leaves one unchecked. A directory now
    // on another file system (its drive pulled, the bare mount point left)
    // is never written to: the transfer fails with no_such_device.
    quint64 sourceDevice = 0;
    quint64 targetDevice = 0;
};

// Runs one copy or move in a process of its own, forked from this one, and
// reports on it here through a pipe. A process rather than a thread: a file
// held open on a device that does not answer keeps a process from ending,
// since closing it waits for the device, and the program must end whenever
// the user asks. The transfer's process watches its end of another pipe and
// stops at its next check once this object cancels it or is gone, or this
// process ends; it then removes its partial file, whenever the kernel lets
// it go, and ends.
class TransferProcess : public QObject
{
    Q_OBJECT

public:
    explicit TransferProcess(TransferOrder order, QObject *parent = nullptr);
    // Cancels a transfer still running, and never waits for it.
    ~TransferProcess() override;

    const TransferOrder &order() const { return m_order; }

    // Starts the process; false, with finished() still to come, if none
    // could be started.
    bool start();
    // Asks the transfer to stop at its next check; finished() tells when it has.
    void cancel();

signals:
    // `done` of `total` bytes, at most ten times a second.
    void progressed(qint64 done, qint64 total);
    // The bytes are written and being flushed to the disk.
    void flushing();
    // The target took its name: the copy stands whatever happens next.
    void published();
    // The transfer ended: empty on success. Comes once.
    void finished(std::error_code error);

private:
    void readReports();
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
    bool m_ended = false;
};

} // namespace platform
