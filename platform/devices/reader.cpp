#include "platform/devices/reader.h"

#include "platform/blockingcall.h"
#include "platform/devices/livemounttable.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>

#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// As many links as the kernel follows in one path.
constexpr int maxLinks = 40;

// A worker's device: the kernel's ID of the mount that holds the path, so
// that a stick mounted where a hung one was lazily unmounted gets a worker
// of its own. The kernel's own business, such as the mount table, has a
// worker of its own too, and so has a root that the table does not list (in
// a chroot, or where the table cannot be read).
using DeviceKey = int;
constexpr DeviceKey kernelKey = -1;
constexpr DeviceKey unlistedRootKey = -2;

// The mount that holds a path: its key, and where it is mounted.
struct Device
{
    DeviceKey key = unlistedRootKey;
    QByteArray point = "/";
};

struct Job
{
    std::shared_ptr<PendingRead> read;
    std::function<void()> work;
    // How far the job's path is known: `reached` is a directory without a
    // symbolic link in its path, and `rest` the names still to follow.
    QByteArray reached;
    QByteArrayList rest;
    int links = 0;
};

struct Queue
{
    std::deque<Job> jobs;
    bool running = false;
    Clock::time_point since; // when the job it runs now began
};

// Lives as long as the process: a worker that the kernel holds may still
// look at it while the program ends.
struct Workers
{
    std::mutex mutex;
    QHash<DeviceKey, Queue> queues;
    int running = 0;
    bool delivering = true;
};

Workers &workers()
{
    static auto *all = new Workers;
    return *all;
}

// The device whose worker this thread is, if it is one.
thread_local std::optional<DeviceKey> workerKey;

// The mount that holds `path` as it is written: the one with the deepest
// mount point that contains it, and of two on one point the later, which
// hides the other.
Device deviceHolding(const QList<Mount> &mounts, const QByteArray &path)
{
    Device best;
    for (const Mount &mount : mounts) {
        if (mount.point.size() >= best.point.size() && isWithin(path, mount.point))
            best = {mount.id, mount.point};
    }
    return best;
}

// No path at all is the kernel's own business.
DeviceKey deviceKey(const QList<Mount> &mounts, const QByteArray &path)
{
    return path.isEmpty() ? kernelKey : deviceHolding(mounts, path).key;
}

// Sets `job` to follow `path` from the mount point it is written under,
// which the mount table names without links. A path that is not absolute is
// not followed.
void startWalk(Job &job, const QList<Mount> &mounts, const QByteArray &path)
{
    if (!path.startsWith('/'))
        return;
    job.reached = deviceHolding(mounts, path).point;
    job.rest = path.mid(job.reached.size()).split('/');
}

// `name` in `directory`, written as the kernel would name it back, so that
// it compares with the mount points.
QByteArray child(const QByteArray &directory, const QByteArray &name)
{
    return directory == "/" ? separator + name : joinPath(directory, name);
}

QByteArray readLink(const QByteArray &path)
{
    QByteArray target(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return {};
        if (n < target.size()) {
            target.truncate(n);
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// Follows the job's path as far as it stays on the device of `key`, asking
// that device alone: a symbolic link there is read and its target followed,
// so that a link to another device never holds this one's worker. Answers
// the device where the rest of the path lies, or `key` once the path is
// followed whole, or can be followed no further (the work then fails here
// on its own).
DeviceKey walk(DeviceKey key, Job &job)
{
    if (job.reached.isEmpty())
        return key;
    const QList<Mount> points = liveMounts();
    for (;;) {
        const DeviceKey here = deviceKey(points, job.reached);
        if (here != key)
            return here;
        if (job.rest.isEmpty())
            return key;
        const QByteArray name = job.rest.takeFirst();
        if (name.isEmpty() || name == ".")
            continue;
        if (name == "..") {
            job.reached = splitPath(job.reached).directory;
            continue;
        }
        const QByteArray next = child(job.reached, name);
        // A mount point: the rest is its device's to follow.
        if (deviceKey(points, next) != key) {
            job.reached = next;
            continue;
        }
        struct stat st;
        if (::lstat(next.constData(), &st) != 0) {
            job.rest.clear();
            return key;
        }
        if (!S_ISLNK(st.st_mode)) {
            job.reached = next;
            continue;
        }
        const QByteArray target = readLink(next);
        if (target.isEmpty() || ++job.links > maxLinks) {
            job.rest.clear();
            return key;
        }
        const QByteArrayList rest = std::exchange(job.rest, {});
        if (target.startsWith('/'))
            startWalk(job, points, target);
        else
            job.rest = target.split('/');
        job.rest += rest;
    }
}

void runQueue(DeviceKey key);

// Queues `job` on the worker of `key`, starting that worker if it rests.
// Called with the workers' lock held.
void push(Workers &all, DeviceKey key, Job job)
{
    Queue &queue = all.queues[key];
    queue.jobs.push_back(std::move(job));
    if (queue.running)
        return;
    queue.running = true;
    ++all.running;
    // Detached: a worker that the kernel holds is never waited for, not even
    // when the program ends.
    std::thread(runQueue, key).detach();
}

void runQueue(DeviceKey key)
{
    workerKey = key;
    Workers &all = workers();
    for (;;) {
        Job job;
        {
            std::lock_guard lock(all.mutex);
            Queue &queue = all.queues[key];
            if (queue.jobs.empty()) {
                queue.running = false;
                --all.running;
                return;
            }
            job = std::move(queue.jobs.front());
            queue.jobs.pop_front();
            queue.since = Clock::now();
        }
        if (job.read->dropped())
            continue;
        // A path through a link onto another device is that device's read.
        const DeviceKey there = walk(key, job);
        if (there != key) {
            std::lock_guard lock(all.mutex);
            push(all, there, std::move(job));
            continue;
        }
        // The walk may have waited on this device as long as the work would.
        if (!job.read->dropped())
            job.work();
    }
}

void stopDelivering()
{
    std::lock_guard lock(workers().mutex);
    workers().delivering = false;
}

} // namespace

namespace detail {

void enqueue(const QByteArray &path, std::shared_ptr<PendingRead> read, std::function<void()> work)
{
    static const bool registered = [] {
        qAddPostRoutine(stopDelivering);
        return true;
    }();
    Q_UNUSED(registered)
    Workers &all = workers();
    std::lock_guard lock(all.mutex);
    Job job{std::move(read), std::move(work), {}, {}, 0};
    // Read here, on whichever thread queues the read, the main one too: the
    // kernel answers the mount table from memory without asking any device,
    // a hung stick's line included, and a read keyed by an older table would
    // land on the worker of whatever was mounted there before, or of the
    // root, until some other read had looked.
    const QList<Mount> now = liveMounts();
    startWalk(job, now, path);
    push(all, deviceKey(now, path), std::move(job));
}

void deliver(std::function<void()> call)
{
    Workers &all = workers();
    std::lock_guard lock(all.mutex);
    QCoreApplication *app = QCoreApplication::instance();
    if (!all.delivering || !app)
        return;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
}

} // namespace detail

std::optional<bool> leadsToDirectory(const QByteArray &path, std::chrono::steady_clock::time_point deadline)
{
    assertBlockingAllowed("leadsToDirectory");
    const auto isDirectory = [path] {
        struct stat st;
        return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
    };
    if (!workerKey)
        return isDirectory();
    const DeviceKey key = *workerKey;
    Job probe;
    startWalk(probe, liveMounts(), path);
    const DeviceKey there = walk(key, probe);
    if (there == key)
        return isDirectory();

    // Asked of the other device's worker, and waited for until the deadline
    // at most; not at all while that worker is held by a call that has not
    // answered for as long.
    struct Answer
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::optional<bool> directory;
    };
    auto answer = std::make_shared<Answer>();
    probe.read = std::make_shared<PendingRead>();
    probe.work = [answer, isDirectory] {
        const bool directory = isDirectory();
        std::lock_guard lock(answer->mutex);
        answer->directory = directory;
        answer->ready.notify_all();
    };
    const std::shared_ptr<PendingRead> read = probe.read;
    {
        Workers &all = workers();
        std::lock_guard lock(all.mutex);
        const Queue &queue = all.queues[there];
        if (queue.running && Clock::now() - queue.since > otherDeviceWait)
            return std::nullopt;
        push(all, there, std::move(probe));
    }
    std::unique_lock lock(answer->mutex);
    if (!answer->ready.wait_until(lock, deadline, [&] { return answer->directory.has_value(); })) {
        read->drop();
        return std::nullopt;
    }
    return answer->directory;
}

int runningWorkers()
{
    std::lock_guard lock(workers().mutex);
    return workers().running;
}

} // namespace platform
