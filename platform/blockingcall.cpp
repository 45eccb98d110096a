/*
 * Aborts the process when a call that may block runs on the application's main thread, but only
 * while the check is armed and the process is not marked a worker.
 */
#include "platform/blockingcall.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>

#include <atomic>

namespace platform {

namespace {

std::atomic<bool> workerProcess{false};

bool armed()
{
    // Read once, at the first check; later changes to the environment are ignored.
    static const bool armed = qEnvironmentVariableIntValue("KELVARN_CHECK_BLOCKING") != 0;
    return armed;
}

} // namespace

void assertBlockingAllowed(const char *call)
{
    // The worker flag first: a forked worker process must take no lock.
    if (workerProcess.load(std::memory_order_relaxed) || !armed())
        return;
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        qFatal("%s called on the main thread, where a disk that does not answer would freeze the window",
               call);
}

void allowBlockingInThisProcess()
{
    workerProcess.store(true, std::memory_order_relaxed);
}

} // namespace platform
