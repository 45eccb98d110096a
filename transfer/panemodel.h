#pragma once

#include <QByteArray>

#include <array>

class FileList;

// The two panes, 1 (left) and 2 (right), as the transfer commands see them:
// each pane's file list. Every name is read from the lists when asked for.
class PaneModel
{
public:
    PaneModel(FileList *file1, FileList *file2);

    static int otherPane(int pane) { return pane == 1 ? 2 : 1; }

    FileList *fileList(int pane) const;
    // The pane's file list path, the separator, then its selected name.
    QByteArray fullName(int pane) const;
    // The other pane's file list path, the separator, then this pane's selected name.
    QByteArray targetName(int pane) const;

private:
    std::array<FileList *, 2> m_files;
};
