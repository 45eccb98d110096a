#include "platform/fileops/transferlauncher.h"

#include "platform/blockingcall.h"
#include "platform/fileops/transferchild.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::transferlauncher {

namespace {

// Descriptors that travel with an order: reports, control, stage.
constexpr int orderFds = 3;
// An order is two paths and a few numbers.
constexpr size_t maxOrderSize = 2 * 4096 + 1024;
// How long the program waits for the launcher to fork: far more than a fork
// takes, even on a loaded machine.
constexpr int answerMsecs = 2000;

// How the program started anew as the launcher knows it is one, and where
// its socket is.
constexpr char launcherArgument[] = "--kelvarn-transfer-launcher";
constexpr int launcherSocket = 3;

// The program's end of the launcher's socket, and the launcher.
int g_socket = -1;
pid_t g_launcher = -1;

// Sends `bytes` with `fds` attached; false unless all of it went.
bool sendWith(int socket, const void *bytes, size_t size, const int *fds, int count)
{
    iovec data{const_cast<void *>(bytes), size};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * orderFds)] = {};
    if (count > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * size_t(count));
        cmsghdr *header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * size_t(count));
        std::memcpy(CMSG_DATA(header), fds, sizeof(int) * size_t(count));
    }
    ssize_t n;
    do
        n = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(size);
}

// Receives one message into `bytes`, and the descriptors that came with it
// into `fds`, each closed on exec. The size of the message, 0 at the end, or
// -1 with errno set.
ssize_t receiveWith(int socket, void *bytes, size_t size, std::array<Fd, orderFds> &fds)
{
    iovec data{bytes, size};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * orderFds)] = {};
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do
        n = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    while (n < 0 && errno == EINTR);
    for (cmsghdr *header = n >= 0 ? CMSG_FIRSTHDR(&message) : nullptr; header;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
            continue;
        const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            if (i < fds.size())
                fds[i].reset(fd);
            else
                ::close(fd);
        }
    }
    if (n >= 0 && (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0) {
        errno = EMSGSIZE;
        return -1;
    }
    return n;
}

// Forks the process for one order; what to answer: its pid, or -errno.
qint32 forkFor(const QByteArray &bytes, std::array<Fd, orderFds> &fds, const sigset_t &runMask,
               Fd &pidfd)
{
    const std::optional<TransferOrder> order = orderFrom(bytes);
    if (!order || !fds[0] || !fds[1] || !fds[2])
        return -EINVAL;
    void *shared = ::mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED,
                          fds[2].get(), 0);
    if (shared == MAP_FAILED)
        return -errno;
    sigset_t stops = transferchild::stopSignals(), mask;
    ::pthread_sigmask(SIG_BLOCK, &stops, &mask);
    const pid_t pid = ::fork();
    if (pid == 0)
        transferchild::runTransfer(*order, static_cast<std::atomic<int> *>(shared), fds[0].get(),
                                   fds[1].get(), runMask);
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
    ::munmap(shared, sizeof(std::atomic<int>));
    for (Fd &fd : fds)
        fd.reset();
    if (pid < 0)
        return -forkError;
    // Here as well as there, so that the group exists before anyone signals it.
    ::setpgid(pid, pid);
    // Taken before the child can be reaped, so that it names this child.
    pidfd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd) {
        const int error = errno;
        ::kill(pid, SIGKILL);
        return -error;
    }
    return qint32(pid);
}

// Closes every descriptor but `a` and `b` (either may be -1).
void closeAllBut(int a, int b)
{
    unsigned from = 0;
    for (int keep : {std::min(a, b), std::max(a, b)}) {
        if (keep < 0)
            continue;
        if (unsigned(keep) > from)
            ::close_range(from, unsigned(keep) - 1, 0);
        from = unsigned(keep) + 1;
    }
    ::close_range(from, ~0U, 0);
}

// The launcher: forks a transfer for each order until the program's end of
// the socket closes.
[[noreturn]] void serve(int socket, pid_t program)
{
    allowBlockingInThisProcess();
    ::prctl(PR_SET_NAME, "kelvarn-launch");
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != program)
        ::_exit(0);
    // Out of the program's process group: a Ctrl+C meant for the window
    // ends it through the socket instead.
    ::setpgid(0, 0);
    ::signal(SIGPIPE, SIG_IGN);
    // The launcher waits for its children by a descriptor; they run with
    // the program's mask.
    sigset_t childEnded, runMask;
    sigemptyset(&childEnded);
    sigaddset(&childEnded, SIGCHLD);
    ::pthread_sigmask(SIG_BLOCK, &childEnded, &runMask);
    const int children = ::signalfd(-1, &childEnded, SFD_CLOEXEC | SFD_NONBLOCK);
    // Nothing of the program's but the socket.
    closeAllBut(socket, children);
    QByteArray bytes(maxOrderSize, Qt::Uninitialized);
    // Each call may fail now and then (a signal, memory short for a moment);
    // one that keeps failing ends the launcher, and the program forks alone.
    for (int failures = 0; failures < 10;) {
        while (::waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        pollfd waiting[2] = {{socket, POLLIN, 0}, {children, POLLIN, 0}};
        if (::poll(waiting, children >= 0 ? 2 : 1, -1) < 0) {
            failures += errno != EINTR;
            continue;
        }
        if (waiting[1].revents != 0) {
            signalfd_siginfo ended;
            while (::read(children, &ended, sizeof ended) > 0) {
            }
        }
        if (waiting[0].revents == 0)
            continue;
        std::array<Fd, orderFds> fds;
        const ssize_t n = receiveWith(socket, bytes.data(), size_t(bytes.size()), fds);
        if (n == 0)
            break;
        qint32 answer = -EMSGSIZE;
        Fd pidfd;
        if (n > 0)
            answer = forkFor(bytes.left(n), fds, runMask, pidfd);
        else if (errno != EMSGSIZE) {
            ++failures;
            continue;
        }
        failures = 0;
        const int sent = pidfd.get();
        sendWith(socket, &answer, sizeof answer, &sent, pidfd ? 1 : 0);
    }
    ::_exit(0);
}

// The launcher is no longer asked, and ends: one that did not answer in time
// must not fork anything later.
void drop()
{
    if (g_socket >= 0)
        ::close(g_socket);
    g_socket = -1;
    if (g_launcher > 0)
        ::kill(g_launcher, SIGKILL);
    g_launcher = -1;
}

} // namespace

void serveIfAsked(int argc, char *argv[])
{
    if (argc != 3 || std::strcmp(argv[1], launcherArgument) != 0)
        return;
    serve(launcherSocket, pid_t(std::atoi(argv[2])));
}

void start()
{
    if (g_socket >= 0)
        return;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    // The launcher is this program anew, which comes to serveIfAsked() with
    // its end of the socket as descriptor 3 and nothing else of this one.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[1], launcherSocket);
    char program[] = "/proc/self/exe";
    char launcher[] = "kelvarn-launch";
    QByteArray parent = QByteArray::number(::getpid());
    char *arguments[] = {launcher, const_cast<char *>(launcherArgument), parent.data(), nullptr};
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program, &actions, nullptr, arguments, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (spawned != 0) {
        ::close(ends[0]);
        return;
    }
    g_socket = ends[0];
    g_launcher = pid;
}

void stop()
{
    drop();
}

bool running()
{
    return g_socket >= 0;
}

std::optional<Launched> launch(const TransferOrder &order, int reports, int control, int stage)
{
    if (g_socket < 0)
        return std::nullopt;
    const QByteArray bytes = serialized(order);
    const int fds[orderFds] = {reports, control, stage};
    if (size_t(bytes.size()) > maxOrderSize)
        return std::nullopt;
    if (!sendWith(g_socket, bytes.constData(), size_t(bytes.size()), fds, orderFds)) {
        drop();
        return std::nullopt;
    }
    pollfd answered{g_socket, POLLIN, 0};
    int ready;
    do
        ready = ::poll(&answered, 1, answerMsecs);
    while (ready < 0 && errno == EINTR);
    qint32 answer = 0;
    std::array<Fd, orderFds> pidfd;
    if (ready != 1 || receiveWith(g_socket, &answer, sizeof answer, pidfd) != sizeof answer) {
        // A launcher that does not answer may still fork later: it goes,
        // and the caller's pipes and stage with it.
        drop();
        return std::nullopt;
    }
    if (answer <= 0 || !pidfd[0])
        return std::nullopt;
    return Launched{answer, std::move(pidfd[0])};
}

} // namespace platform::transferlauncher
