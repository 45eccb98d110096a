#include "platform/fileops/transferprocess.h"

#include "platform/blockingcall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// What the transfer's process writes to its pipe, one whole record per
// write, so that records never interleave or split.
struct Report
{
    enum Type : qint32 { Progress = 1, Flushing, Published, Finished };
    qint32 type;
    qint32 code;     // Finished: the error's value
    qint64 first;    // Progress: bytes done; Finished: the error's category
    qint64 second;   // Progress: bytes in all
};
static_assert(sizeof(Report) <= PIPE_BUF);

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

std::error_code errorOf(const Report &report)
{
    if (report.code == 0)
        return {};
    if (report.first == Transfer)
        return {report.code, transferCategory()};
    return {report.code, std::generic_category()};
}

constexpr qint64 reportInterval = 100; // milliseconds: ten reports a second at most

// The transfer's side: reports go out through one pipe, and the other pipe
// going quiet (the window's end closed, or the window's process gone) is the
// cancel.
class ChildProgress : public TransferProgress
{
public:
    ChildProgress(int reports, int control) : m_reports(reports), m_control(control) {}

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
    void published() override { send({Report::Published, 0, 0, 0}); }

    void checkCancel()
    {
        pollfd control{m_control, POLLIN, 0};
        if (::poll(&control, 1, 0) != 0)
            cancel();
    }
    void send(const Report &report)
    {
        // A window that is gone reads nothing more; the transfer still
        // ends cleanly, as cancelled.
        if (::write(m_reports, &report, sizeof report) != ssize_t(sizeof report))
            cancel();
    }

private:
    int m_reports;
    int m_control;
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

[[noreturn]] void runTransfer(const TransferOrder &order, int reports, int control)
{
    allowBlockingInThisProcess();
    ::signal(SIGPIPE, SIG_IGN);
    keepOnly(reports, control);
    ChildProgress progress(reports, control);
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

// Reaps a transfer's process that ended after its TransferProcess was gone.
class Reaper : public QObject
{
public:
    Reaper(int pid, Fd pidfd) : QObject(QCoreApplication::instance()), m_pid(pid), m_pidfd(std::move(pidfd))
    {
        auto *notifier = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (::waitpid(m_pid, nullptr, WNOHANG) != 0)
                deleteLater();
        });
    }

private:
    int m_pid;
    Fd m_pidfd;
};

} // namespace

TransferProcess::TransferProcess(TransferOrder order, QObject *parent)
    : QObject(parent)
    , m_order(std::move(order))
{
}

TransferProcess::~TransferProcess()
{
    // Closing the control pipe is the cancel.
    m_control.reset();
    if (m_pid > 0 && m_pidfd && QCoreApplication::instance())
        new Reaper(m_pid, std::move(m_pidfd));
}

bool TransferProcess::start()
{
    int reports[2], control[2];
    if (::pipe2(reports, O_CLOEXEC) != 0) {
        end(std::error_code(errno, std::generic_category()));
        return false;
    }
    if (::pipe2(control, O_CLOEXEC) != 0) {
        const std::error_code error(errno, std::generic_category());
        ::close(reports[0]);
        ::close(reports[1]);
        end(error);
        return false;
    }
    const pid_t pid = ::fork();
    if (pid == 0)
        runTransfer(m_order, reports[1], control[0]);
    const int forkError = errno;
    ::close(reports[1]);
    ::close(control[0]);
    m_reports.reset(reports[0]);
    m_control.reset(control[1]);
    if (pid < 0) {
        m_reports.reset();
        m_control.reset();
        end(std::error_code(forkError, std::generic_category()));
        return false;
    }
    m_pid = pid;
    // A descriptor that becomes readable when the process ends, so that it
    // is reaped without a wait here.
    m_pidfd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    ::fcntl(m_reports.get(), F_SETFL, O_NONBLOCK);
    m_reportNotifier = new QSocketNotifier(m_reports.get(), QSocketNotifier::Read, this);
    connect(m_reportNotifier, &QSocketNotifier::activated, this, &TransferProcess::readReports);
    if (m_pidfd) {
        m_exitNotifier = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &TransferProcess::reap);
    }
    return true;
}

void TransferProcess::cancel()
{
    m_control.reset();
}

void TransferProcess::readReports()
{
    char buffer[64 * sizeof(Report)];
    for (;;) {
        const ssize_t n = ::read(m_reports.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return; // nothing more for now
        if (n == 0) {
            // The process ended, or died, without a word of its end.
            m_reportNotifier->setEnabled(false);
            end(std::make_error_code(std::errc::io_error));
            return;
        }
        m_partial.append(buffer, n);
        while (m_partial.size() >= qsizetype(sizeof(Report))) {
            Report report;
            std::memcpy(&report, m_partial.constData(), sizeof report);
            m_partial.remove(0, sizeof report);
            switch (report.type) {
            case Report::Progress:
                emit progressed(report.first, report.second);
                break;
            case Report::Flushing:
                emit flushing();
                break;
            case Report::Published:
                emit published();
                break;
            case Report::Finished:
                m_reportNotifier->setEnabled(false);
                end(errorOf(report));
                return;
            }
        }
    }
}

void TransferProcess::reap()
{
    if (::waitpid(m_pid, nullptr, WNOHANG) != 0) {
        m_exitNotifier->setEnabled(false);
        m_pid = -1;
        m_pidfd.reset();
    }
}

void TransferProcess::end(std::error_code error)
{
    if (m_ended)
        return;
    m_ended = true;
    m_control.reset();
    emit finished(error);
}

} // namespace platform
