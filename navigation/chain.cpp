/*
 * Links a pane's lists: a drive change sends the directory list to that drive, a directory change
 * sends the file list to the same path, and failed or unanswered reads show the not-ready box.
 */
#include "navigation/chain.h"

#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/messagebox.h"

#include <QCoreApplication>
#include <QPointer>
#include <QString>

namespace navigation {

namespace {

void sayNotReady(QWidget *window)
{
    showMessage(window, QStringLiteral("KV"),
                QCoreApplication::translate("navigation", "Device Is Not Ready!"));
}

} // namespace

void driveStep(const Pane &pane)
{
    // The directory list's change runs the directory step as it moves.
    QPointer<QWidget> window = pane.drive->window();
    // The read answers later, so the guarded pointer lets the callback skip the box if the window
    // is gone by then.
    pane.dir->setPath(pane.drive->drive(), [window](ReadEnd end) {
        if ((end == ReadEnd::Failed || end == ReadEnd::NotAnswered) && window)
            sayNotReady(window);
    });
}

void directoryNotAnswered(const Pane &pane)
{
    sayNotReady(pane.dir->window());
}

void directoryStep(const Pane &pane)
{
    pane.file->setPath(pane.dir->path());
}

} // namespace navigation
