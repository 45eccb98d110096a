#include "transfer/commands.h"

#include "transfer/panes.h"

#include "navigation/filelist.h"
#include "platform/fileops.h"

namespace transfer {

namespace {

void refreshBoth(const Panes &panes)
{
    panes.fileList(1)->refresh();
    panes.fileList(2)->refresh();
}

} // namespace

void copy(const Panes &panes, int pane)
{
    platform::copyFile(panes.fullName(pane), panes.targetName(pane));
    refreshBoth(panes);
}

void move(const Panes &panes, int pane)
{
    // One step rather than a copy and a separate delete: the source is removed
    // only when its copy is complete, and never when source and target are the
    // same file.
    platform::moveFile(panes.fullName(pane), panes.targetName(pane));
    refreshBoth(panes);
}

void erase(const Panes &panes, int pane)
{
    platform::removeFile(panes.fullName(pane));
    refreshBoth(panes);
}

} // namespace transfer
