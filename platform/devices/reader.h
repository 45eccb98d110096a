#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Runs calls that may wait on a file system away from the window's thread,
// and brings their answers back to it.
namespace platform {

// How long a read may take before it counts as failed: a disk that spins up
// or a share mounted on demand answers well within it.
constexpr int readLimitMsecs = 5000;

// One read handed to a worker. Dropping it makes its answer go nowhere, and
// a read dropped before its turn never runs.
class PendingRead
{
public:
    void drop() { m_dropped.store(true, std::memory_order_relaxed); }
    bool dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> m_dropped{false};
};

namespace detail {
// Queues `work` on the worker of the device that holds `path`, or, for an
// empty path, on one of its own for what only the kernel answers. Devices are
// told apart by the kernel's mount table, read as it is when the work is
// queued, every mount point counting. Each device has one worker at most, which runs its reads one after the other: a device
// that does not answer holds that one thread and no other. A path that leads
// through a symbolic link onto another device is followed link by link, each
// on the worker of the device that holds it, and its work runs on the last.
void enqueue(const QByteArray &path, std::shared_ptr<PendingRead> read,
             std::function<void()> work);
// Runs `call` on the main thread's event loop; dropped once the application is gone.
void deliver(std::function<void()> call);
} // namespace detail

// Runs `work` on the worker of the device that holds `path`, then calls
// `answer` with its result on `receiver`'s thread, the main one. A read that
// has not answered within `limitMsecs` is answered with nothing, and its
// result, should it come later, is dropped; so is every answer once the read
// is dropped or `receiver` is gone. `answer` runs at most once.
template<class Result>
std::shared_ptr<PendingRead> readLater(QObject *receiver, const QByteArray &path,
                                       std::function<Result()> work,
                                       std::function<void(std::optional<Result>)> answer,
                                       int limitMsecs = readLimitMsecs)
{
    auto read = std::make_shared<PendingRead>();
    QPointer<QObject> alive(receiver);
    // Shared by the worker's answer and the time limit; runs on the main thread.
    auto finish = std::make_shared<std::function<void(std::optional<Result>)>>(
        [read, alive, answer = std::move(answer)](std::optional<Result> result) {
            if (!alive || read->dropped())
                return;
            read->drop();
            answer(std::move(result));
        });
    detail::enqueue(path, read, [work = std::move(work), finish]() {
        Result result = work();
        detail::deliver([finish, result = std::move(result)]() mutable {
            (*finish)(std::move(result));
        });
    });
    QTimer::singleShot(limitMsecs, receiver, [finish] { (*finish)(std::nullopt); });
    return read;
}

// Runs `work` on the worker of the device that holds `path`, however long
// that device takes to come to it: for what must be done once the device
// lets go, such as removing what a transfer left. Nothing comes back.
inline void runLater(const QByteArray &path, std::function<void()> work)
{
    detail::enqueue(path, std::make_shared<PendingRead>(), std::move(work));
}

// How long a worker waits for another device, which a symbolic link on its
// own leads to, before it goes on without that device's answer.
constexpr std::chrono::milliseconds otherDeviceWait{1000};

// Whether `path` leads to a directory once its symbolic links are followed.
// On a worker, a link onto another device is followed by that device's
// worker, and answers std::nullopt when that device has not answered by
// `deadline`, so that one device that hangs never holds another's worker.
std::optional<bool> leadsToDirectory(const QByteArray &path, std::chrono::steady_clock::time_point deadline);

// The number of workers running now, for tests.
int runningWorkers();

} // namespace platform
