#include "platform/fileops/transferchild.h"

#include "platform/blockingcall.h"
#include "platform/fileops/fileops.h"
#include "platform/fileops/temporaryrecord.h"
#include "platform/paths.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace platform::transferchild {

namespace {

// The stage a cancel and the publishing share lives in memory that both
// processes see, which only an atomic that takes no lock can be.
static_assert(std::atomic<int>::is_always_lock_free);

// Set by the stop signals in the transfer's process: a cancel.
volatile sig_atomic_t stopAsked = 0;

void askStop(int)
{
    stopAsked = 1;
}

// The categories an error may come in; any other arrives as EIO.
enum Category : qint64 { Generic = 0, Transfer = 1 };

Report finishedReport(std::error_code error)
{
    Report report{Report::Finished, 0, Generic, 0};
    if (!error)
        return report;
    if (error.category() == transferCategory())
        report = {Report::Finished, error.value(), Transfer, 0};
    else if (error.category() == std::generic_category() || error.category() == std::system_category())
        report.code = error.value();
    else
        report.code = EIO;
    return report;
}

constexpr qint64 reportInterval = 100; // milliseconds: ten reports a second at most

// The transfer's side: reports go out through one pipe, and the other pipe
// going quiet (the window's end closed, or the window's process gone) is the
// cancel.
class ChildProgress : public TransferProgress
{
public:
    ChildProgress(std::atomic<int> *stage, int reports, int control, QByteArray directory)
        : TransferProgress(stage)
        , m_reports(reports)
        , m_control(control)
        , m_directory(std::move(directory))
        , m_records(recordDirectory())
        , m_startTime(processStartTime(::getpid()).value_or(0))
    {
    }

    void progressed(qint64 done, qint64 total) override
    {
        checkCancel();
        if (m_sinceReport.isValid() && m_sinceReport.elapsed() < reportInterval)
            return;
        m_sinceReport.start();
        send({Report::Progress, 0, done, total});
    }
    void flushing() override
    {
        checkCancel();
        send({Report::Flushing, 0, 0, 0});
    }
    bool startPublishing() override
    {
        checkCancel();
        return TransferProgress::startPublishing();
    }
    void published(Publication how) override { send({Report::Published, qint32(how), 0, 0}); }
    void flushFailed() override { send({Report::FlushFailed, 0, 0, 0}); }

    // Recorded, and told to the window, before the name is taken: whoever
    // outlives this process removes what it leaves.
    void temporaryNamed(const QByteArray &base, quint64 device) override
    {
        m_temporary = base;
        writeRecord(m_records, {joinPath(m_directory, base), device, ::getpid(), m_startTime});
        const Report report{Report::Temporary, qint32(base.size()), qint64(device), 0};
        QByteArray message(reinterpret_cast<const char *>(&report), sizeof report);
        send(message + base.left(maxNameLength));
    }
    void temporaryGone() override
    {
        send({Report::TemporaryGone, 0, 0, 0});
        dropRecord(m_records, m_temporary);
        m_temporary.clear();
    }

    void checkCancel()
    {
        pollfd control{m_control, POLLIN, 0};
        if (stopAsked || ::poll(&control, 1, 0) != 0)
            cancel();
    }
    void send(const Report &report)
    {
        send(QByteArray(reinterpret_cast<const char *>(&report), sizeof report));
    }
    void send(const QByteArray &message)
    {
        // A window that is gone reads nothing more; the transfer still
        // ends cleanly, as cancelled, unless it has begun to publish.
        ssize_t n;
        do
            n = ::write(m_reports, message.constData(), size_t(message.size()));
        while (n < 0 && errno == EINTR);
        if (n != ssize_t(message.size()))
            cancel();
    }

private:
    int m_reports;
    int m_control;
    QByteArray m_directory;
    QByteArray m_records;
    quint64 m_startTime;
    QByteArray m_temporary;
    QElapsedTimer m_sinceReport;
};

// Closes every descriptor the process inherited but the two it uses, so
// that it holds nothing of the window's (its display connection above all)
// once the window's process is gone.
void keepOnly(int a, int b)
{
    const unsigned low = unsigned(std::min(a, b)), high = unsigned(std::max(a, b));
    if (low > 0)
        ::close_range(0, low - 1, 0);
    if (high > low + 1)
        ::close_range(low + 1, high - 1, 0);
    ::close_range(high + 1, ~0U, 0);
}

// Signals that would stop the transfer mid-write cancel it instead.
void catchStopSignals()
{
    struct sigaction action = {};
    action.sa_handler = askStop;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    const sigset_t stops = stopSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&stops, signal) == 1)
            ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

std::error_code errorOf(const Report &report)
{
    if (report.code == 0)
        return {};
    if (report.first == Transfer)
        return {report.code, transferCategory()};
    return {report.code, std::generic_category()};
}

sigset_t stopSignals()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&stops, signal);
    return stops;
}

void runTransfer(const TransferOrder &order, std::atomic<int> *stage, int reports, int control,
                 const sigset_t &mask)
{
    allowBlockingInThisProcess();
    // Named for what it does, in a list of processes.
    ::prctl(PR_SET_NAME, order.kind == TransferOrder::Kind::Copy ? "kelvarn-copy" : "kelvarn-move");
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_IGN);
    catchStopSignals();
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    keepOnly(reports, control);
    ChildProgress progress(stage, reports, control, splitPath(order.target).directory);
    const FileInfo *seen = order.seen ? &*order.seen : nullptr;
    std::error_code error;
    if (!directoryIsOn(order.source, order.sourceDevice)
        || !directoryIsOn(order.target, order.targetDevice))
        error = std::make_error_code(std::errc::no_such_device);
    else if (order.kind == TransferOrder::Kind::Copy)
        error = copyFile(order.source, order.target, &progress, order.replace, seen);
    else
        error = moveFile(order.source, order.target, &progress, order.replace, seen);
    progress.send(finishedReport(error));
    ::_exit(0);
}

} // namespace platform::transferchild
