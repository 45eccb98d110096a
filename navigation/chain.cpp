#include "navigation/chain.h"

#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/messagebox.h"

#include <QString>

namespace navigation {

void driveStep(const Pane &pane)
{
    // The directory list's change runs the directory step inside this write.
    if (!pane.dir->setPath(pane.drive->drive()))
        showMessage(pane.drive->window(), QStringLiteral("KV"),
                              QStringLiteral("Device Is Not Ready!"));
}

void directoryStep(const Pane &pane)
{
    pane.file->setPath(pane.dir->path());
}

} // namespace navigation
