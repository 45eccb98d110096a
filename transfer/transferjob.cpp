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
    m_grace.setSingleShot(true);
    connect(&m_grace, &QTimer::timeout, this, &TransferJob::gracePassed);
    connect(m_process, &platform::TransferProcess::progressed, this, &TransferJob::progressed);
    connect(m_process, &platform::TransferProcess::flushing, this, &TransferJob::flushing);
    connect(m_process, &platform::TransferProcess::published, this, [this](platform::Publication how) {
        m_published = true;
        m_renamedSource = how == platform::Publication::Rename;
    });
    connect(m_process, &platform::TransferProcess::flushFailed, this, [this] { m_flushFailed = true; });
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
    if (m_finished || m_cancelAsked)
        return;
    m_cancelAsked = true;
    m_cancelTook = m_process->cancel();
    m_grace.start(cancelGraceMsecs);
}

void TransferJob::gracePassed()
{
    if (m_cancelTook)
        end(std::make_error_code(std::errc::operation_canceled));
    else
        emit finishing();
}

void TransferJob::end(std::error_code error)
{
    if (m_finished)
        return;
    m_grace.stop();
    m_finished = true;
    // A cancel that took leaves nothing published, however the transfer
    // ended; one that came too late leaves the transfer's own outcome.
    m_error = m_cancelTook ? std::make_error_code(std::errc::operation_canceled) : error;
    m_mayHavePublished = !m_published && error == platform::TransferError::Stopped
                         && m_process->publishingStarted();
    emit finished();
}

} // namespace transfer
