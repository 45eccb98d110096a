#include "transfer/transferjob.h"

namespace transfer {

namespace {

// How long a cancelled transfer may take to stop and clean up before the
// window stops waiting for it: well under a second, so the window is back
// at once even when the kernel holds the transfer.
constexpr int cancelGraceMsecs = 500;

} // namespace

TransferJob::TransferJob(platform::TransferOrder order, QObject *parent)
    : QObject(parent)
    , m_process(new platform::TransferProcess(std::move(order), this))
{
    m_giveUp.setSingleShot(true);
    connect(&m_giveUp, &QTimer::timeout, this,
            [this] { end(std::make_error_code(std::errc::operation_canceled)); });
    connect(m_process, &platform::TransferProcess::progressed, this, &TransferJob::progressed);
    connect(m_process, &platform::TransferProcess::flushing, this, &TransferJob::flushing);
    connect(m_process, &platform::TransferProcess::published, this, [this] { m_published = true; });
    connect(m_process, &platform::TransferProcess::finished, this, &TransferJob::end);
}

TransferJob::TransferJob(Kind kind, const QByteArray &source, const QByteArray &target,
                         platform::Replace replace, QObject *parent)
    : TransferJob(platform::TransferOrder{kind, source, target, replace, {}, 0, 0}, parent)
{
}

TransferJob::~TransferJob() = default;

void TransferJob::start()
{
    m_process->start();
}

void TransferJob::cancel()
{
    if (m_finished || m_cancelled)
        return;
    m_cancelled = true;
    m_process->cancel();
    m_giveUp.start(cancelGraceMsecs);
}

void TransferJob::end(std::error_code error)
{
    if (m_finished)
        return;
    m_giveUp.stop();
    m_finished = true;
    // A transfer that completed just as it was cancelled still counts.
    m_error = m_cancelled && error ? std::make_error_code(std::errc::operation_canceled) : error;
    emit finished();
}

} // namespace transfer
