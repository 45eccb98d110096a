#pragma once

class DirList;
class DriveList;
class FileList;

namespace navigation {

// One side of the window as the navigation chain sees it: its three lists,
// each leading the next.
struct Pane
{
    DriveList *drive;
    DirList *dir;
    FileList *file;
};

} // namespace navigation
