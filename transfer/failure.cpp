/*
 * Turns an error code, or the end state of a transfer job, into one translatable sentence for the
 * window to show. reason() maps a code to a short clause, and each failureSentence overload wraps
 * that clause with the file's shown name and what was not done. The job overload picks its wording
 * by how far the job got before failing. lateCancelSentence covers a cancel that came after the
 * job had already succeeded. The file also defines the error category behind CommandError.
 */
#include "transfer/failure.h"

#include "transfer/transferjob.h"

#include "navigation/shownname.h"
#include "platform/fileops/fileops.h"
#include "platform/paths.h"

#include <QCoreApplication>

#include <cerrno>

namespace transfer {

namespace {

// The context that translators see these sentences in.
struct Failure
{
    Q_DECLARE_TR_FUNCTIONS(transfer::Failure)
};

// Why, as a user would say it of a disk.
QString reason(std::error_code error)
{
    // The transfer and command errors are matched first, by equality with their own categories, so
    // none of them reaches the errno switch below.
    if (error == platform::TransferError::SourceChanged)
        return Failure::tr("it changed while it was being copied");
    if (error == platform::TransferError::TargetChanged)
        return Failure::tr("another file now stands where it was to go");
    if (error == platform::TransferError::Stopped)
        return Failure::tr("the copy stopped unexpectedly");
    if (error == CommandError::NoAnswer)
        return Failure::tr("the drive did not answer in time");
    if (error == CommandError::SameFile)
        return Failure::tr("the source and the target are the same file");
    if (error == CommandError::NotARegularFile)
        return Failure::tr("it is not a regular file");
    if (error == CommandError::DirectoryInTheWay)
        return Failure::tr("a directory of that name stands where it was to go");
    // Only generic-category codes get the plain wording below; any other category keeps its own
    // message text.
    if (error.category() != std::generic_category())
        return QString::fromStdString(error.message());
    switch (error.value()) {
    case ENOSPC:
    case EDQUOT:
        return Failure::tr("the disk is full");
    case EROFS:
        return Failure::tr("the disk is read-only");
    case EACCES:
    case EPERM:
        return Failure::tr("permission was denied");
    case ENODEV:
    case ENXIO:
        return Failure::tr("the drive is no longer there");
    case ENOENT:
        return Failure::tr("it is no longer there");
    case EEXIST:
        return Failure::tr("a file of that name appeared meanwhile");
    case EIO:
        return Failure::tr("the disk reported an error");
    case EFBIG:
        return Failure::tr("the file is too large for the disk");
    default:
        return QString::fromStdString(error.message());
    }
}

// Takes the last path component from splitPath and returns it in the form the file lists show it.
QString shownBase(const QByteArray &path)
{
    return navigation::isolated(navigation::shownName(platform::splitPath(path).base));
}

class CommandCategory : public std::error_category
{
public:
    const char *name() const noexcept override { return "command"; }
    std::string message(int value) const override
    {
        // The value is cast back to the enum; any value outside the four cases falls through to
        // "unknown".
        switch (CommandError(value)) {
        case CommandError::NoAnswer:
            return "a device did not answer in time";
        case CommandError::SameFile:
            return "the source and the target are the same file";
        case CommandError::NotARegularFile:
            return "not a regular file";
        case CommandError::DirectoryInTheWay:
            return "a directory stands under the target name";
        }
        return "unknown";
    }
};

} // namespace

const std::error_category &commandCategory()
{
    // One function-local static object, so every CommandError code shares a single category and
    // codes compare equal by that identity.
    static const CommandCategory category;
    return category;
}

std::error_code make_error_code(CommandError e)
{
    // Argument-dependent lookup finds this when a CommandError is turned into a std::error_code,
    // as in fail(CommandError::NoAnswer).
    return {int(e), commandCategory()};
}

QString failureSentence(Operation operation, const QByteArray &source, std::error_code error)
{
    // No error and a cancel both give an empty string, which is why Command::failure() stays empty
    // on success and on cancel.
    if (!error || error == std::errc::operation_canceled)
        return {};
    const QString name = shownBase(source);
    switch (operation) {
    case Operation::Copy:
        return Failure::tr("%1 was not copied: %2.").arg(name, reason(error));
    case Operation::Move:
        return Failure::tr("%1 was not moved: %2.").arg(name, reason(error));
    // Erase leaves the switch, so the erase sentence after it also serves any other Operation
    // value.
    case Operation::Erase:
        break;
    }
    return Failure::tr("%1 was not erased: %2.").arg(name, reason(error));
}

QString failureSentence(const TransferJob &job)
{
    const std::error_code error = job.error();
    if (!error || error == std::errc::operation_canceled)
        return {};
    // Published with a failed flush is checked before published alone. A move that renamed its
    // source says "was moved", while a copy, or a move done by copying, says "was copied".
    if (job.isPublished() && job.flushFailed()) {
        return job.renamedSource()
                   ? Failure::tr("%1 was moved, but the disk did not confirm that it is written: %2.")
                         .arg(shownBase(job.source()), reason(error))
                   : Failure::tr("%1 was copied, but the disk did not confirm that it is written: %2.")
                         .arg(shownBase(job.source()), reason(error));
    }
    // The file now stands at the target, but the error came afterwards, which for a move means the
    // source was left behind.
    if (job.isPublished())
        return Failure::tr("%1 was copied, but the original could not be removed: %2.")
            .arg(shownBase(job.source()), reason(error));
    // The job cannot tell whether the target was written, so the sentence says both outcomes are
    // possible.
    if (job.mayHavePublished())
        return Failure::tr("%1 may or may not have taken its place at the target: %2.")
            .arg(shownBase(job.source()), reason(error));
    // Nothing reached the target, so this is the plain sentence. A Copy job maps to Copy, and any
    // other kind maps to Move.
    return failureSentence(job.kind() == TransferJob::Kind::Copy ? Operation::Copy : Operation::Move,
                           job.source(), error);
}

QString lateCancelSentence(const TransferJob &job)
{
    // Only a cancel that was asked for on a job that then finished without error produces a
    // sentence; every other case gives an empty string.
    if (!job.cancelAsked() || !job.isFinished() || job.error())
        return {};
    const QString name = navigation::isolated(navigation::shownName(platform::splitPath(job.source()).base));
    if (job.kind() == TransferJob::Kind::Copy) {
        // When the job replaced a file, the sentence also warns that the replaced file is gone.
        return job.replaces()
                   ? Failure::tr("It was too late to cancel: %1 was copied, and the file it replaced is gone.").arg(name)
                   : Failure::tr("It was too late to cancel: %1 was copied.").arg(name);
    }
    return job.replaces()
               ? Failure::tr("It was too late to cancel: %1 was moved, and the file it replaced is gone.").arg(name)
               : Failure::tr("It was too late to cancel: %1 was moved.").arg(name);
}

} // namespace transfer
