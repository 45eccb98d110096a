#pragma once

class DirList;
class DriveList;
class FileList;

namespace navigation {

// One side of the window, 1 (left) or 2 (right), and its three lists, each
// leading the next. The lists hold all of the pane's state.
struct Pane
{
    int number;
    DriveList *drive;
    DirList *dir;
    FileList *file;
};

} // namespace navigation
