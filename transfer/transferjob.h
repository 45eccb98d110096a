#pragma once

#include "platform/fileops.h"

#include <QByteArray>
#include <QObject>

#include <memory>
#include <system_error>
#include <thread>

namespace transfer {

// One copy or move whose bytes move on a worker thread of its own, so that
// the thread that started it stays free. Its signals are all emitted on the
// thread that owns the job, progress at most ten times a second.
class TransferJob : public QObject
{
    Q_OBJECT

public:
    enum class Kind { Copy, Move };

    TransferJob(Kind kind, const QByteArray &source, const QByteArray &target,
                platform::Replace replace, QObject *parent = nullptr);
    // Cancels a transfer still running and waits for the worker to stop,
    // which leaves no trace of the transfer; finished() is then not emitted.
    ~TransferJob() override;

    Kind kind() const { return m_kind; }
    QByteArray source() const { return m_source; }
    QByteArray target() const { return m_target; }

    void start();
    // Asks the transfer to stop at its next check, within one chunk.
    void cancel();
    bool isFinished() const { return m_finished; }
    // The outcome, once finished: empty on success.
    std::error_code error() const { return m_error; }

signals:
    void progressed(qint64 done, qint64 total);
    // The bytes are written and are being flushed to the disk.
    void flushing();
    void finished();

private:
    class Progress;

    void run();

    const Kind m_kind;
    const QByteArray m_source;
    const QByteArray m_target;
    const platform::Replace m_replace;
    bool m_finished = false;
    std::error_code m_error;
    std::unique_ptr<Progress> m_progress;
    // Last, so that it is joined before anything it reads goes.
    std::jthread m_worker;
};

} // namespace transfer
