#include "window/progressdialog.h"

#include "navigation/shownname.h"
#include "platform/paths.h"
#include "transfer/failure.h"
#include "transfer/transferjob.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int showAfter = 500; // milliseconds
constexpr int barSteps = 1000;

QString title(const transfer::TransferJob &job)
{
    const QString name =
        navigation::isolated(navigation::shownName(platform::splitPath(job.source()).base));
    return job.kind() == transfer::TransferJob::Kind::Copy
               ? ProgressDialog::tr("Copying %1").arg(name)
               : ProgressDialog::tr("Moving %1").arg(name);
}

} // namespace

ProgressDialog::ProgressDialog(transfer::TransferJob *job, QWidget *parent)
    : QDialog(parent)
    , m_job(job)
    , m_what(new QLabel(title(*job), this))
    , m_bar(new QProgressBar(this))
    , m_bytes(new QLabel(this))
    , m_cancel(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("progress"));
    setWindowTitle(title(*job));
    m_what->setTextFormat(Qt::PlainText);
    m_what->setMinimumWidth(320);
    // No steps until the first report: a clone or a rename has none to give.
    m_bar->setRange(0, 0);
    m_bar->setTextVisible(false);
    m_bytes->setObjectName(QStringLiteral("bytes"));
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_delay.setSingleShot(true);

    connect(job, &transfer::TransferJob::progressed, this, &ProgressDialog::showProgress);
    connect(job, &transfer::TransferJob::flushing, this, &ProgressDialog::showFlushing);
    connect(job, &transfer::TransferJob::finishing, this, &ProgressDialog::showFinishing);
    connect(job, &transfer::TransferJob::finished, this, &ProgressDialog::transferEnded);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressDialog::reject);
    connect(&m_delay, &QTimer::timeout, this, &QWidget::show);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_what);
    layout->addWidget(m_bar);
    layout->addWidget(m_bytes);
    layout->addWidget(m_cancel, 0, Qt::AlignRight);

    m_delay.start(showAfter);
}

void ProgressDialog::transferEnded()
{
    // A dialog the user has seen does not vanish on a failure, as if the
    // transfer had been done, nor after a cancel that came too late, as if it
    // had been cancelled: it says what happened.
    QString failure;
    if (m_job) {
        failure = transfer::failureSentence(*m_job);
        if (failure.isEmpty())
            failure = transfer::lateCancelSentence(*m_job);
    }
    if (failure.isEmpty() || !isVisible()) {
        deleteLater();
        return;
    }
    m_failed = true;
    m_what->setText(failure);
    m_what->setWordWrap(true);
    m_bar->hide();
    m_bytes->hide();
    m_cancel->setText(tr("Close"));
    m_cancel->setObjectName(QStringLiteral("close"));
    m_cancel->setEnabled(true);
    m_cancel->setFocus();
}

void ProgressDialog::reject()
{
    if (m_failed) {
        hide();
        deleteLater();
        return;
    }
    // Not closed yet: the dialog goes once the transfer has stopped and
    // cleaned up, which a flush to a slow disk may delay.
    if (m_job)
        m_job->cancel();
    m_delay.stop();
    m_cancel->setEnabled(false);
    m_bytes->setText(tr("Cancelling..."));
}

void ProgressDialog::showProgress(qint64 done, qint64 total)
{
    if (!m_cancel->isEnabled())
        return;
    m_bar->setRange(0, barSteps);
    m_bar->setValue(total > 0 ? int(done * barSteps / total) : barSteps);
    const QLocale locale;
    m_bytes->setText(tr("%1 of %2").arg(locale.formattedDataSize(done),
                                        locale.formattedDataSize(total)));
}

void ProgressDialog::showFlushing()
{
    if (!m_cancel->isEnabled())
        return;
    m_bar->setRange(0, 0);
    m_bytes->setText(tr("Writing the last bytes to the disk..."));
}

void ProgressDialog::showFinishing()
{
    m_bar->setRange(0, 0);
    m_bytes->setText(tr("Too late to cancel: finishing what was begun..."));
}
