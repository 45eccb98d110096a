#include "navigation/chain.h"

#include "platform/dirlist.h"
#include "platform/drivelist.h"
#include "platform/filelist.h"
#include "platform/messagebox.h"

#include <QString>

namespace navigation {

void driveStep(const Pane &pane)
{
    // The directory list's change runs the directory step inside this write.
    if (!pane.dir->setPath(pane.drive->drive()))
        platform::showMessage(pane.drive->window(), QStringLiteral("KV"),
                              QStringLiteral("Device Is Not Ready!"));
}

void directoryStep(const Pane &pane)
{
    pane.file->setPath(pane.dir->path());
}

} // namespace navigation
