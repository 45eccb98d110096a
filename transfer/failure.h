#pragma once

#include <QString>

namespace transfer {

class TransferJob;

// What happened to a job that failed, in one plain sentence that names its
// file ("report.txt was not copied: the disk is full."); empty once it
// succeeded or was cancelled.
QString failureSentence(const TransferJob &job);

// What a job that was cancelled too late did, once it has done it, in one
// plain sentence ("It was too late to cancel: report.txt was copied."); empty
// for a job that was not cancelled, or that the cancel stopped, or that failed.
QString lateCancelSentence(const TransferJob &job);

} // namespace transfer
