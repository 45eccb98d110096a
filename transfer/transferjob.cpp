#include "transfer/transferjob.h"

#include <QElapsedTimer>
#include <QMetaObject>

namespace transfer {

namespace {

constexpr qint64 reportInterval = 100; // milliseconds: ten reports a second at most

} // namespace

// Lives on the worker: hands progress over to the job's own thread through
// its event queue, and only when the last report is old enough.
class TransferJob::Progress : public platform::TransferProgress
{
public:
    explicit Progress(TransferJob *job) : m_job(job) {}

    void progressed(qint64 done, qint64 total) override
    {
        if (m_sinceReport.isValid() && m_sinceReport.elapsed() < reportInterval)
            return;
        m_sinceReport.start();
        TransferJob *job = m_job;
        QMetaObject::invokeMethod(job, [job, done, total] { emit job->progressed(done, total); },
                                  Qt::QueuedConnection);
    }

    void flushing() override
    {
        TransferJob *job = m_job;
        QMetaObject::invokeMethod(job, [job] { emit job->flushing(); }, Qt::QueuedConnection);
    }

private:
    TransferJob *m_job;
    QElapsedTimer m_sinceReport;
};

TransferJob::TransferJob(Kind kind, const QByteArray &source, const QByteArray &target,
                         platform::Replace replace, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_source(source)
    , m_target(target)
    , m_replace(replace)
    , m_progress(std::make_unique<Progress>(this))
{
}

TransferJob::~TransferJob()
{
    cancel();
    if (m_worker.joinable())
        m_worker.join();
}

void TransferJob::start()
{
    if (m_worker.joinable() || m_finished)
        return;
    m_worker = std::jthread([this] { run(); });
}

void TransferJob::cancel()
{
    m_progress->cancel();
}

void TransferJob::run()
{
    const std::error_code error = m_kind == Kind::Copy
                                      ? platform::copyFile(m_source, m_target, m_progress.get(), m_replace)
                                      : platform::moveFile(m_source, m_target, m_progress.get(), m_replace);
    // Queued behind every progress report, and dropped if the job is gone by then.
    QMetaObject::invokeMethod(this, [this, error] {
        m_error = error;
        m_finished = true;
        emit finished();
    }, Qt::QueuedConnection);
}

} // namespace transfer
