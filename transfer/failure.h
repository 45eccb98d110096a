#pragma once

#include <QString>

namespace transfer {

class TransferJob;

// What happened to a job that failed, in one plain sentence that names its
// file ("report.txt was not copied: the disk is full."); empty once it
// succeeded or was cancelled.
QString failureSentence(const TransferJob &job);

} // namespace transfer
