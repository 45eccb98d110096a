#include "transfer/commands.h"

#include "transfer/panes.h"
#include "transfer/replacequestion.h"
#include "transfer/transferjob.h"

#include "navigation/filelist.h"
#include "platform/fileinfo.h"
#include "platform/fileops.h"

#include <optional>

namespace transfer {

namespace {

void refreshBoth(const Panes &panes)
{
    panes.fileList(1)->refresh();
    panes.fileList(2)->refresh();
}

// While a transfer runs, its temporary file and the partly written target
// are not shown; the refreshes at its end show the outcome.
void followBoth(const Panes &panes, bool following)
{
    panes.fileList(1)->setFollowing(following);
    panes.fileList(2)->setFollowing(following);
}

// How the transfer may treat the target name: Never when it was free, so that
// a file appearing there meanwhile stays; Allowed once the user chose Replace.
// Nothing when the step ends here: on Skip, when both names lead to one file,
// or when the transfer would be refused anyway.
std::optional<platform::Replace> replaceMode(QWidget *parent, const QByteArray &source,
                                             const QByteArray &target)
{
    const auto existing = platform::fileInfo(target);
    if (!existing)
        return platform::Replace::Never;
    const auto from = platform::fileInfo(source);
    if (!from || !from->regular || existing->directory || from->sameFileAs(*existing))
        return std::nullopt;
    if (!askReplace(parent, target, *from, *existing))
        return std::nullopt;
    return platform::Replace::Allowed;
}

TransferJob *startTransfer(TransferJob::Kind kind, const Panes &panes, int pane)
{
    const QByteArray source = panes.fullName(pane);
    const QByteArray target = panes.targetName(pane);
    const auto replace = replaceMode(panes.fileList(pane)->window(), source, target);
    if (!replace) {
        refreshBoth(panes);
        return nullptr;
    }
    auto *job = new TransferJob(kind, source, target, *replace);
    followBoth(panes, false);
    QObject::connect(job, &TransferJob::finished, job, [panes] {
        followBoth(panes, true);
        refreshBoth(panes);
    });
    job->start();
    return job;
}

} // namespace

TransferJob *copy(const Panes &panes, int pane)
{
    return startTransfer(TransferJob::Kind::Copy, panes, pane);
}

TransferJob *move(const Panes &panes, int pane)
{
    // One step rather than a copy and a separate delete: the source is removed
    // only when its copy is complete, and never when source and target are the
    // same file.
    return startTransfer(TransferJob::Kind::Move, panes, pane);
}

TransferJob *erase(const Panes &panes, int pane)
{
    platform::removeFile(panes.fullName(pane));
    refreshBoth(panes);
    return nullptr;
}

} // namespace transfer
