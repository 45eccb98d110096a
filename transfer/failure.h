#pragma once

#include "transfer/operation.h"

#include <QByteArray>
#include <QString>

#include <system_error>

namespace transfer {

class TransferJob;

// Why a command stopped before its file operation began.
enum class CommandError {
    NoAnswer = 1,       // a device did not answer in time
    SameFile,           // the source and the target are one file
    NotARegularFile,    // the source is no regular file
    DirectoryInTheWay,  // a directory stands under the target name
};

const std::error_category &commandCategory();
std::error_code make_error_code(CommandError e);

// What happened to a job that failed, in one plain sentence that names its
// file ("report.txt was not copied: the disk is full."); empty once it
// succeeded or was cancelled.
QString failureSentence(const TransferJob &job);

// The same sentence for a command that stopped on `error` before or without
// a transfer: `operation` is "copy", "move" or "erase" of the file `source`.
QString failureSentence(Operation operation, const QByteArray &source, std::error_code error);

// What a job that was cancelled too late did, once it has done it, in one
// plain sentence ("It was too late to cancel: report.txt was copied."); empty
// for a job that was not cancelled, or that the cancel stopped, or that failed.
QString lateCancelSentence(const TransferJob &job);

} // namespace transfer

template<>
struct std::is_error_code_enum<transfer::CommandError> : std::true_type
{
};
