#pragma once

#include "navigation/pane.h"

// The two links of a pane's chain: the directory list follows the drive list,
// the file list follows the directory list.
namespace navigation {

// On a change of the pane's drive list: moves its directory list to the root
// of the drive, once that is read; when the drive cannot be entered or does
// not answer in time, says "Device Is Not Ready!" in a modal box and leaves
// the directory and file lists where they were.
void driveStep(const Pane &pane);

// When a directory the user opened in the pane's directory list did not
// answer in time: says "Device Is Not Ready!" as the drive step does. The
// lists stay where they were.
void directoryNotAnswered(const Pane &pane);

// On a change of the pane's directory list: moves its file list to the same
// directory. A directory whose files cannot be read leaves the file list on
// that path with no entries.
void directoryStep(const Pane &pane);

} // namespace navigation
