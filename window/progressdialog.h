#pragma once

#include <QDialog>
#include <QPointer>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace transfer {
class TransferJob;
}

// Follows one transfer: shown once the transfer has run for half a second,
// with what is being copied or moved, the bytes done of the total and a
// Cancel button. Cancel, Esc and closing the dialog all cancel the transfer;
// the dialog stays until the transfer has stopped, at most half a second
// more, then goes away with it. A cancel that comes once the transfer has
// begun to publish its result cannot stop it: the dialog then says that it
// is finishing, and stays until it has. A transfer that ends sooner is never
// shown. A transfer that fails while it shows, or that a cancel came too
// late for, leaves it standing, saying in one sentence what happened, with a
// Close button.
// It is no modal dialog: the window, whose controls are disabled meanwhile,
// still takes Exit.
class ProgressDialog : public QDialog
{
    Q_OBJECT

public:
    ProgressDialog(transfer::TransferJob *job, QWidget *parent);

    void reject() override;

private:
    void showProgress(qint64 done, qint64 total);
    void showFlushing();
    void showFinishing();
    void transferEnded();

    QPointer<transfer::TransferJob> m_job;
    QLabel *m_what;
    QProgressBar *m_bar;
    QLabel *m_bytes;
    QPushButton *m_cancel;
    QTimer m_delay;
    bool m_failed = false;
};
