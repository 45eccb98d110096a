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
    static const bool armed = qEnvironmentVariableIntValue("KELVARN_CHECK_BLOCKING") != 0;
    return armed;
}

} // namespace

void assertBlockingAllowed(const char *call)
{
    if (!armed() || workerProcess.load(std::memory_order_relaxed))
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
