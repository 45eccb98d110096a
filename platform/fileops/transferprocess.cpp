#include "platform/fileops/transferprocess.h"

#include "platform/blockingcall.h"
#include "platform/devices/reader.h"
#include "platform/fileops/temporaryfiles.h"
#include "platform/fileops/temporaryrecord.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// What the transfer's process writes to its pipe, one whole record per
// write, so that records never interleave or split. A Temporary report is
// followed, in the same write, by the temporary's name.
struct Report
{
    enum Type : qint32 { Progress = 1, Flushing, Published, Finished, Temporary, TemporaryGone, FlushFailed };
    qint32 type;
    qint32 code;     // Finished: the error's value; Temporary: the name's length; Published: how
    qint64 first;    // Progress: bytes done; Finished: the error's category; Temporary: the device
    qint64 second;   // Progress: bytes in all
};
constexpr qsizetype maxNameLength = 255;
static_assert(sizeof(Report) + maxNameLength <= PIPE_BUF);
// The stage a cancel and the publishing share lives in memory that both
// processes see, which only an atomic that takes no lock can be.
static_assert(std::atomic<int>::is_always_lock_free);

// Set by SIGTERM, SIGINT and SIGHUP in the transfer's process: a cancel.
volatile sig_atomic_t stopAsked = 0;

void askStop(int)
{
    stopAsked = 1;
}

const int stopSignals[] = {SIGTERM, SIGINT, SIGHUP};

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
    for (int signal : stopSignals)
        ::sigaction(signal, &action, nullptr);
}

[[noreturn]] void runTransfer(const TransferOrder &order, std::atomic<int> *stage, int reports,
                              int control, const sigset_t &mask)
{
    allowBlockingInThisProcess();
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

// Reaps a transfer's process that ended after its TransferProcess was gone.
class Reaper : public QObject
{
public:
    Reaper(int pid, Fd pidfd) : QObject(QCoreApplication::instance()), m_pid(pid), m_pidfd(std::move(pidfd))
    {
        auto *notifier = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == 0)
                return;
            // Killed, or crashed: what its records name goes now.
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                sweepRecordsLater(m_pid);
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
    // Closing the control pipe is the cancel, which the transfer sees even
    // where the stage is not shared any more.
    if (m_stage)
        TransferProgress(m_stage).cancel();
    m_control.reset();
    if (m_pid > 0 && m_pidfd && QCoreApplication::instance())
        new Reaper(m_pid, std::move(m_pidfd));
    if (m_stage)
        ::munmap(m_stage, sizeof *m_stage);
}

bool TransferProcess::start()
{
    void *shared = ::mmap(nullptr, sizeof *m_stage, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        end(std::error_code(errno, std::generic_category()));
        return false;
    }
    m_stage = new (shared) std::atomic<int>(TransferProgress::Running);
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
    // The signals that cancel the transfer wait, blocked, until its process
    // catches them.
    sigset_t stops, mask;
    sigemptyset(&stops);
    for (int signal : stopSignals)
        sigaddset(&stops, signal);
    ::pthread_sigmask(SIG_BLOCK, &stops, &mask);
    const pid_t pid = ::fork();
    if (pid == 0)
        runTransfer(m_order, m_stage, reports[1], control[0], mask);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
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
    // Here as well as there, so that the group exists before anyone signals it.
    ::setpgid(pid, pid);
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

bool TransferProcess::cancel()
{
    const bool took = !m_stage || TransferProgress(m_stage).cancel();
    // The pipe wakes nothing, but tells a transfer whose window is gone.
    m_control.reset();
    return took && !m_ended;
}

bool TransferProcess::publishingStarted() const
{
    return m_stage && m_stage->load() == TransferProgress::Publishing;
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
            stoppedUnexpectedly();
            return;
        }
        m_partial.append(buffer, n);
        while (takeReport()) {
            if (m_ended)
                return;
        }
    }
}

// Handles the first whole report in m_partial; false when there is none yet.
bool TransferProcess::takeReport()
{
    if (m_partial.size() < qsizetype(sizeof(Report)))
        return false;
    Report report;
    std::memcpy(&report, m_partial.constData(), sizeof report);
    qsizetype length = sizeof report;
    if (report.type == Report::Temporary) {
        length += std::clamp<qsizetype>(report.code, 0, maxNameLength);
        if (m_partial.size() < length)
            return false;
        m_temporary = m_partial.mid(sizeof report, length - qsizetype(sizeof report));
        m_temporaryDevice = quint64(report.first);
    }
    m_partial.remove(0, length);
    switch (report.type) {
    case Report::Progress:
        emit progressed(report.first, report.second);
        break;
    case Report::Flushing:
        emit flushing();
        break;
    case Report::Published:
        emit published(report.code == qint32(Publication::Rename) ? Publication::Rename
                                                                  : Publication::Copy);
        break;
    case Report::FlushFailed:
        emit flushFailed();
        break;
    case Report::TemporaryGone:
        m_temporary.clear();
        break;
    case Report::Finished:
        m_reportNotifier->setEnabled(false);
        end(errorOf(report));
        break;
    }
    return true;
}

// The process is gone without its "finished" report: its temporary goes,
// on the worker of its device, before the transfer is said to have ended;
// a device that holds it longer than a read may take has it removed later.
void TransferProcess::stoppedUnexpectedly()
{
    const std::error_code stopped = make_error_code(TransferError::Stopped);
    if (m_temporary.isEmpty()) {
        end(stopped);
        return;
    }
    const QByteArray directory = splitPath(m_order.target).directory;
    const QByteArray base = std::exchange(m_temporary, {});
    const quint64 device = m_temporaryDevice;
    QPointer<TransferProcess> self(this);
    runLater(directory, [directory, base, device, self, stopped] {
        if (!removeTemporary(directory, base, device))
            dropRecord(recordDirectory(), base);
        detail::deliver([self, stopped] {
            if (self)
                self->end(stopped);
        });
    });
    QTimer::singleShot(readLimitMsecs, this, [this, stopped] { end(stopped); });
}

void TransferProcess::reap()
{
    int status = 0;
    if (::waitpid(m_pid, &status, WNOHANG) == 0)
        return;
    m_exitNotifier->setEnabled(false);
    // Killed before it could tell of a record it had written: the record
    // goes, with what it names, now that the process is gone for sure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        sweepRecordsLater(m_pid);
    m_pid = -1;
    m_pidfd.reset();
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
