#pragma once

#include "platform/fileops/transferorder.h"

#include <QtGlobal>

#include <atomic>
#include <climits>
#include <system_error>

#include <signal.h>

// The transfer's own process, whoever forked it, and what it tells the
// window through its pipe.
namespace platform::transferchild {

// One whole report per write, so that reports never interleave or split. A
// Temporary report is followed, in the same write, by the temporary's name.
struct Report
{
    enum Type : qint32 { Progress = 1, Flushing, Published, Finished, Temporary, TemporaryGone, FlushFailed };
    qint32 type;
    qint32 code;     // Finished: the error's value; Temporary: the name's length; Published: how
    qint64 first;    // Progress: bytes done; Finished: the error's category; Temporary: the device
    qint64 second;   // Progress: bytes in all
};
constexpr qsizetype maxNameLength = 255;
static_assert(sizeof(Report) + maxNameLength <= PIPE_BUF);

std::error_code errorOf(const Report &report);

// The signals that cancel a transfer: a logout, a Ctrl+C, a kill. Whoever
// forks the transfer blocks them across the fork, so that they wait until
// its process catches them.
sigset_t stopSignals();

// Runs `order` in this process, which was just forked for it, and ends it.
// Reports go to `reports`; `control` going quiet, or `stage` turning
// Cancelled, is the cancel. `mask` is the signal mask to run with.
[[noreturn]] void runTransfer(const TransferOrder &order, std::atomic<int> *stage, int reports,
                              int control, const sigset_t &mask);

} // namespace platform::transferchild
