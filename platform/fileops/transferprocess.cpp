#include "platform/fileops/transferprocess.h"

#include "platform/blockingcall.h"
#include "platform/devices/reader.h"
#include "platform/fileops/temporaryfiles.h"
#include "platform/fileops/transferchild.h"
#include "platform/fileops/transferlauncher.h"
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
#include <tuple>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

using transferchild::Report;
using transferchild::maxNameLength;
using transferchild::errorOf;

// Makes the word a cancel and the publishing share, in memory that the
// transfer's process maps too; the descriptor that maps it, and the word.
std::pair<Fd, std::atomic<int> *> sharedStage()
{
    Fd memory(::memfd_create("kelvarn-stage", MFD_CLOEXEC));
    if (!memory || ::ftruncate(memory.get(), sizeof(std::atomic<int>)) != 0)
        return {};
    void *shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED,
                          memory.get(), 0);
    if (shared == MAP_FAILED)
        return {};
    return {std::move(memory), new (shared) std::atomic<int>(TransferProgress::Running)};
}

// Whether the transfer's process, which has ended, ran to its own end: known
// only of a child of this process, which this reaps; a process the launcher
// started is reaped there, and counts as not known.
bool endedCleanly(const Fd &pidfd)
{
    siginfo_t info{};
    if (::waitid(idtype_t(P_PIDFD), id_t(pidfd.get()), &info, WEXITED | WNOHANG) != 0)
        return false;
    return info.si_code == CLD_EXITED && info.si_status == 0;
}

// Waits for a transfer's process that outlives its TransferProcess; once it
// has ended without saying so, what its records name goes.
class Reaper : public QObject
{
public:
    Reaper(int pid, Fd pidfd) : QObject(QCoreApplication::instance()), m_pid(pid), m_pidfd(std::move(pidfd))
    {
        auto *notifier = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            if (!endedCleanly(m_pidfd))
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
    if (!startProcess())
        return false;
    ::fcntl(m_reports.get(), F_SETFL, O_NONBLOCK);
    m_reportNotifier = new QSocketNotifier(m_reports.get(), QSocketNotifier::Read, this);
    connect(m_reportNotifier, &QSocketNotifier::activated, this, &TransferProcess::readReports);
    if (m_pidfd) {
        m_exitNotifier = new QSocketNotifier(m_pidfd.get(), QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &TransferProcess::reap);
    }
    return true;
}

// Starts the transfer's process, through the launcher where there is one,
// with its pipes and its stage; false, and the transfer ended, if none
// could be started.
bool TransferProcess::startProcess()
{
    const auto failed = [this](int error) {
        m_reports.reset();
        m_control.reset();
        end(std::error_code(error != 0 ? error : EIO, std::generic_category()));
        return false;
    };
    // A launcher that failed may still start a process with what it was
    // given: that one is cancelled, and a second try has all things new.
    for (bool launcher : {true, false}) {
        if (launcher && !transferlauncher::running())
            continue;
        if (m_stage) {
            TransferProgress(m_stage).cancel();
            ::munmap(m_stage, sizeof *m_stage);
        }
        Fd stage;
        std::tie(stage, m_stage) = sharedStage();
        if (!m_stage)
            return failed(errno);
        int reports[2], control[2];
        if (::pipe2(reports, O_CLOEXEC) != 0)
            return failed(errno);
        m_reports.reset(reports[0]);
        const Fd reportsEnd(reports[1]);
        if (::pipe2(control, O_CLOEXEC) != 0)
            return failed(errno);
        m_control.reset(control[1]);
        const Fd controlEnd(control[0]);
        if (launcher) {
            auto launched = transferlauncher::launch(m_order, reportsEnd.get(), controlEnd.get(),
                                                     stage.get());
            if (!launched)
                continue;
            m_pid = launched->pid;
            m_pidfd = std::move(launched->pidfd);
            return true;
        }
        // The signals that cancel the transfer wait, blocked, until its
        // process catches them.
        sigset_t stops = transferchild::stopSignals(), mask;
        ::pthread_sigmask(SIG_BLOCK, &stops, &mask);
        const pid_t pid = ::fork();
        if (pid == 0)
            transferchild::runTransfer(m_order, m_stage, reportsEnd.get(), controlEnd.get(), mask);
        const int forkError = errno;
        ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
        if (pid < 0)
            return failed(forkError);
        m_pid = pid;
        // Here as well as there, so that the group exists before anyone signals it.
        ::setpgid(pid, pid);
        // A descriptor that becomes readable when the process ends, so that
        // it is reaped without a wait here.
        m_pidfd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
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
        m_finishedReported = true;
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
    // Whatever it said before it ended is read first.
    if (!m_ended)
        readReports();
    m_exitNotifier->setEnabled(false);
    // Killed before it could tell of a record it had written: the record
    // goes, with what it names, now that the process is gone for sure.
    if (!endedCleanly(m_pidfd) && !m_finishedReported)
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
