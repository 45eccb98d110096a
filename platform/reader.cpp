#include "platform/reader.h"

#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QMetaObject>

#include <deque>
#include <mutex>
#include <thread>

namespace platform {

namespace {

struct Job
{
    std::shared_ptr<PendingRead> read;
    std::function<void()> work;
};

struct Queue
{
    std::deque<Job> jobs;
    bool running = false;
};

// Lives as long as the process: a worker that the kernel holds may still
// look at it while the program ends.
struct Workers
{
    std::mutex mutex;
    QHash<QByteArray, Queue> queues;
    QList<QByteArray> mountPoints{"/"};
    int running = 0;
    bool delivering = true;
};

Workers &workers()
{
    static auto *all = new Workers;
    return *all;
}

bool isUnder(const QByteArray &path, const QByteArray &directory)
{
    if (directory == "/")
        return path.startsWith('/');
    return path == directory || path.startsWith(directory + '/');
}

// The mount point that holds `path`: the deepest one that contains it. No
// path at all is the kernel's own business, such as the mount table.
QByteArray deviceKey(const Workers &all, const QByteArray &path)
{
    if (path.isEmpty())
        return {};
    QByteArray best = "/";
    for (const QByteArray &point : all.mountPoints) {
        if (point.size() > best.size() && isUnder(path, point))
            best = point;
    }
    return best;
}

void runQueue(QByteArray key)
{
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
        }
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
    const QByteArray key = deviceKey(all, path);
    Queue &queue = all.queues[key];
    queue.jobs.push_back({std::move(read), std::move(work)});
    if (queue.running)
        return;
    queue.running = true;
    ++all.running;
    // Detached: a worker that the kernel holds is never waited for, not even
    // when the program ends.
    std::thread(runQueue, key).detach();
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

void setMountPoints(QList<QByteArray> mountPoints)
{
    std::lock_guard lock(workers().mutex);
    workers().mountPoints = std::move(mountPoints);
}

int runningWorkers()
{
    std::lock_guard lock(workers().mutex);
    return workers().running;
}

} // namespace platform
