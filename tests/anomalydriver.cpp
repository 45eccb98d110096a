// Runs one copy, move or erase the way the window does (a TransferJob and
// its process, or a removal on a reader's worker) and prints what it
// reported, for tst_anomaly to trace and cut short under strace.
//
//   kelvarn-anomaly-driver copy|copy-replace|move|erase <source> [<target>]
//   kelvarn-anomaly-driver sweep
//
// The second form does what the program does as it starts: it removes the
// temporaries that transfers recorded and left behind.
//
// It prints "ready", then waits for SIG_GO; strace attaches meanwhile, so
// that none of its own start-up counts among the calls strace numbers.
// strace numbers each system call by name and by thread, so before the
// operation starts the driver makes, with arguments that can do nothing,
// as many calls of each name given in KELVARN_BURN ("name=count,...") as
// the operation's own process will make: an injection meant for the
// operation's Nth call of that name then lands on one of those here.
//
// The faults strace injects into the operation's process as signals:
//   SIG_DIE     the process dies at once, by SIGKILL
//   SIG_CANCEL  the window cancels the job before the process goes on
//   SIG_CANCEL_HELD  the same, and the call then holds the process for
//               longer than the window waits for a cancelled transfer, as a
//               flush onto a slow stick does
// The launcher, this driver started anew, sets the same handlers, and the
// transfer's process it forks has them too; in the driver's own threads and
// in the launcher they do nothing.
#include "launcherprocess.h"

#include "platform/blockingcall.h"
#include "platform/devices/fileinfo.h"
#include "platform/devices/reader.h"
#include "platform/fileops/fileops.h"
#include "platform/fileops/temporaryrecord.h"
#include "platform/fileops/transferlauncher.h"
#include "transfer/transferjob.h"

#include "anomalysignals.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

pid_t g_mainThread = 0;
pid_t g_driver = 0;
bool g_erase = false;
int g_cancelPipe[2] = {-1, -1};

pid_t threadId()
{
    return pid_t(::syscall(SYS_gettid));
}

// Whether the signal came to the operation: the transfer's process, or for
// an erase the reader's worker; not the driver's own threads, nor the
// launcher that forks the transfer.
bool inOperation()
{
    if (g_erase)
        return threadId() != g_mainThread;
    char name[16] = {};
    ::prctl(PR_GET_NAME, name);
    return ::getpid() != g_driver && std::strcmp(name, "kelvarn-launch") != 0;
}

void onDie(int)
{
    if (inOperation())
        ::kill(::getpid(), SIGKILL);
}

// In the operation's process: asks the driver to cancel and waits until it
// has, so that the cancel has arrived before the process makes another call.
void onCancel(int)
{
    if (!inOperation())
        return;
    ::kill(g_driver, SIG_CANCEL_REQUEST);
    sigset_t ack;
    sigemptyset(&ack);
    sigaddset(&ack, SIG_CANCEL_ACK);
    const timespec limit{10, 0};
    ::sigtimedwait(&ack, nullptr, &limit);
}

void onCancelHeld(int signal)
{
    if (!inOperation())
        return;
    onCancel(signal);
    const timespec hold{0, 700'000'000}; // the window waits 500 ms
    ::nanosleep(&hold, nullptr);
}

// In the driver: the operation's process asks for a cancel.
void onCancelRequest(int, siginfo_t *info, void *)
{
    const pid_t from = info->si_pid;
    [[maybe_unused]] const ssize_t n = ::write(g_cancelPipe[1], &from, sizeof from);
}

void setHandler(int signal, void (*handler)(int))
{
    struct sigaction action{};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIG_CANCEL_ACK);
    ::sigaction(signal, &action, nullptr);
}

// Makes `count` calls of the system call `name` that fail without effect.
bool burn(const std::string &name, int count)
{
    static const std::map<std::string, long (*)()> calls = {
        {"read", [] { return ::syscall(SYS_read, -1, nullptr, 0); }},
        {"write", [] { return ::syscall(SYS_write, -1, nullptr, 0); }},
        {"close", [] { return ::syscall(SYS_close, -1); }},
        {"pread64", [] { return ::syscall(SYS_pread64, -1, nullptr, 0, 0); }},
        {"pwrite64", [] { return ::syscall(SYS_pwrite64, -1, nullptr, 0, 0); }},
        {"openat", [] { return ::syscall(SYS_openat, AT_FDCWD, "", O_RDONLY); }},
        {"open", [] { return ::syscall(SYS_open, "", O_RDONLY); }},
        {"fstat", [] { return ::syscall(SYS_fstat, -1, nullptr); }},
        {"newfstatat", [] { return ::syscall(SYS_newfstatat, -1, "", nullptr, 0); }},
        {"statx", [] { return ::syscall(SYS_statx, -1, "", 0, 0, nullptr); }},
        {"stat", [] { return ::syscall(SYS_stat, "", nullptr); }},
        {"lstat", [] { return ::syscall(SYS_lstat, "", nullptr); }},
        {"statfs", [] { return ::syscall(SYS_statfs, "", nullptr); }},
        {"fstatfs", [] { return ::syscall(SYS_fstatfs, -1, nullptr); }},
        {"fcntl", [] { return ::syscall(SYS_fcntl, -1, F_GETFL); }},
        {"ioctl", [] { return ::syscall(SYS_ioctl, -1, 0); }},
        {"lseek", [] { return ::syscall(SYS_lseek, -1, 0, SEEK_SET); }},
        {"poll", [] { return ::syscall(SYS_poll, nullptr, 0, 0); }},
        {"ppoll", [] { return ::syscall(SYS_ppoll, nullptr, 0, nullptr, nullptr, 0); }},
        {"fsync", [] { return ::syscall(SYS_fsync, -1); }},
        {"fdatasync", [] { return ::syscall(SYS_fdatasync, -1); }},
        {"sync_file_range", [] { return ::syscall(SYS_sync_file_range, -1, 0, 0, 0); }},
        {"fadvise64", [] { return ::syscall(SYS_fadvise64, -1, 0, 0, 0); }},
        {"copy_file_range", [] { return ::syscall(SYS_copy_file_range, -1, nullptr, -1, nullptr, 0, 0); }},
        {"sendfile", [] { return ::syscall(SYS_sendfile, -1, -1, nullptr, 0); }},
        {"fallocate", [] { return ::syscall(SYS_fallocate, -1, 0, 0, 0); }},
        {"ftruncate", [] { return ::syscall(SYS_ftruncate, -1, 0); }},
        {"fchmod", [] { return ::syscall(SYS_fchmod, -1, 0); }},
        {"fchown", [] { return ::syscall(SYS_fchown, -1, -1, -1); }},
        {"utimensat", [] { return ::syscall(SYS_utimensat, -1, "", nullptr, 0); }},
        {"flistxattr", [] { return ::syscall(SYS_flistxattr, -1, nullptr, 0); }},
        {"fgetxattr", [] { return ::syscall(SYS_fgetxattr, -1, "", nullptr, 0); }},
        {"fsetxattr", [] { return ::syscall(SYS_fsetxattr, -1, "", nullptr, 0, 0); }},
        {"fremovexattr", [] { return ::syscall(SYS_fremovexattr, -1, ""); }},
        {"getdents64", [] { return ::syscall(SYS_getdents64, -1, nullptr, 0); }},
        {"linkat", [] { return ::syscall(SYS_linkat, -1, "", -1, "", 0); }},
        {"unlinkat", [] { return ::syscall(SYS_unlinkat, -1, "", 0); }},
        {"unlink", [] { return ::syscall(SYS_unlink, ""); }},
        {"renameat", [] { return ::syscall(SYS_renameat, -1, "", -1, ""); }},
        {"renameat2", [] { return ::syscall(SYS_renameat2, -1, "", -1, "", 0); }},
        {"rename", [] { return ::syscall(SYS_rename, "", ""); }},
        {"readlink", [] { return ::syscall(SYS_readlink, "", nullptr, 0); }},
        {"readlinkat", [] { return ::syscall(SYS_readlinkat, -1, "", nullptr, 0); }},
        {"access", [] { return ::syscall(SYS_access, "", 0); }},
        {"faccessat", [] { return ::syscall(SYS_faccessat, -1, "", 0); }},
        {"faccessat2", [] { return ::syscall(SYS_faccessat2, -1, "", 0, 0); }},
        {"mkdir", [] { return ::syscall(SYS_mkdir, "", 0); }},
        {"mkdirat", [] { return ::syscall(SYS_mkdirat, -1, "", 0); }},
        {"getcwd", [] { return ::syscall(SYS_getcwd, nullptr, 0); }},
        {"dup", [] { return ::syscall(SYS_dup, -1); }},
        {"close_range", [] { return ::syscall(SYS_close_range, ~0U, ~0U, 0); }},
        {"eventfd2", [] { return ::syscall(SYS_eventfd2, 0, -1); }},
        {"pipe2", [] { return ::syscall(SYS_pipe2, nullptr, -1); }},
        {"pidfd_open", [] { return ::syscall(SYS_pidfd_open, 0, -1); }},
        {"inotify_init1", [] { return ::syscall(SYS_inotify_init1, -1); }},
        {"inotify_add_watch", [] { return ::syscall(SYS_inotify_add_watch, -1, "", 0); }},
        {"inotify_rm_watch", [] { return ::syscall(SYS_inotify_rm_watch, -1, 0); }},
    };
    const auto call = calls.find(name);
    if (call == calls.end())
        return false;
    for (int i = 0; i < count; ++i)
        call->second();
    return true;
}

bool burnAll(const QByteArray &list)
{
    for (const QByteArray &item : list.split(',')) {
        if (item.isEmpty())
            continue;
        const QByteArrayList parts = item.split('=');
        if (parts.size() != 2 || !burn(parts[0].toStdString(), parts[1].toInt())) {
            std::fprintf(stderr, "cannot burn %s\n", item.constData());
            return false;
        }
    }
    return true;
}

// What the job said of its end: whether its file took the target name,
// whether a move renamed its source to it, whether the disk then failed
// the flush that followed, and whether it may have published unseen.
struct Said
{
    bool published = false;
    bool renamedSource = false;
    bool flushFailed = false;
    bool mayHavePublished = false;
};

constexpr char driverVariable[] = "KELVARN_ANOMALY_DRIVER_PID";

void report(const char *outcome, const std::error_code &error, const Said &said = {})
{
    std::printf("outcome %s\npublished %d\nrenamed-source %d\nflush-failed %d\n"
                "may-have-published %d\nerror %s\n",
                outcome, int(said.published), int(said.renamedSource), int(said.flushFailed),
                int(said.mayHavePublished), error ? error.message().c_str() : "");
    std::fflush(stdout);
}

int sweep()
{
    const QByteArray directory = platform::recordDirectory();
    for (const QByteArray &file : platform::recordFiles(directory))
        platform::sweepRecord(file);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The launcher is this driver started anew: it has the same handlers,
    // and its transfers ask the driver that started it to cancel them.
    const QByteArray driver = qgetenv(driverVariable);
    g_driver = driver.isEmpty() ? ::getpid() : pid_t(driver.toInt());
    setHandler(SIG_DIE, onDie);
    setHandler(SIG_CANCEL, onCancel);
    setHandler(SIG_CANCEL_HELD, onCancelHeld);
    platform::transferlauncher::serveIfAsked(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "sweep") == 0) {
        platform::allowBlockingInThisProcess();
        return sweep();
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s copy|copy-replace|move|erase <source> [<target>]\n", argv[0]);
        return 2;
    }
    const QByteArray operation = argv[1], source = argv[2], target = argc > 3 ? argv[3] : "";
    QCoreApplication app(argc, argv);
    platform::allowBlockingInThisProcess(); // only for the look at the target below
    g_mainThread = threadId();
    g_erase = operation == "erase";
    if (::pipe2(g_cancelPipe, O_CLOEXEC) != 0)
        return 2;
    struct sigaction request{};
    request.sa_sigaction = onCancelRequest;
    request.sa_flags = SA_SIGINFO;
    sigemptyset(&request.sa_mask);
    ::sigaction(SIG_CANCEL_REQUEST, &request, nullptr);
    sigset_t waitFor;
    sigemptyset(&waitFor);
    sigaddset(&waitFor, SIG_GO);
    sigaddset(&waitFor, SIG_CANCEL_ACK);
    ::sigprocmask(SIG_BLOCK, &waitFor, nullptr);

    // What the replace question showed, as the window passes it on.
    std::optional<platform::FileInfo> seen;
    if (operation == "copy-replace")
        seen = platform::fileInfo(target);

    // The launcher is started, and up, before strace attaches to it: its
    // own start-up is no call of the operation's.
    pid_t launcher = 0;
    if (!g_erase) {
        qputenv(driverVariable, QByteArray::number(::getpid()));
        platform::transferlauncher::start();
        launcher = launcherOf(::getpid(), 10000);
    }
    std::printf("ready %d\n", int(launcher));
    std::fflush(stdout);
    sigset_t go;
    sigemptyset(&go);
    sigaddset(&go, SIG_GO);
    int signal = 0;
    ::sigwait(&go, &signal);
    if (!burnAll(qgetenv("KELVARN_BURN")))
        return 2;

    if (operation == "erase") {
        auto read = platform::readLater<bool>(
            &app, source,
            [source] { return !platform::removeFile(source); },
            [](std::optional<bool> removed) {
                report(removed.value_or(false) ? "done" : "failed", {});
                QCoreApplication::quit();
            });
        return app.exec();
    }

    platform::TransferOrder order;
    order.kind = operation == "move" ? platform::TransferOrder::Kind::Move
                                     : platform::TransferOrder::Kind::Copy;
    order.source = source;
    order.target = target;
    order.replace = operation == "copy-replace" ? platform::Replace::Allowed : platform::Replace::Never;
    order.seen = seen;
    transfer::TransferJob job(std::move(order));
    QObject::connect(&job, &transfer::TransferJob::finished, &app, [&job] {
        const std::error_code error = job.error();
        report(!error ? "done" : error == std::errc::operation_canceled ? "cancelled" : "failed",
               error,
               {job.isPublished(), job.renamedSource(), job.flushFailed(), job.mayHavePublished()});
        QCoreApplication::quit();
    });
    QSocketNotifier cancelRequests(g_cancelPipe[0], QSocketNotifier::Read);
    QObject::connect(&cancelRequests, &QSocketNotifier::activated, &job, [&job] {
        pid_t from = 0;
        if (::read(g_cancelPipe[0], &from, sizeof from) != sizeof from)
            return;
        job.cancel();
        ::kill(from, SIG_CANCEL_ACK);
    });
    job.start();
    return app.exec();
}
