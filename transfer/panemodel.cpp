/*
 * Maps pane numbers 1 and 2 to their file lists and joins paths from each list's current path and
 * selection.
 */
#include "transfer/panemodel.h"

#include "platform/direntries.h"
#include "platform/filelist.h"

PaneModel::PaneModel(FileList *file1, FileList *file2)
    : m_files{file1, file2}
{
}

FileList *PaneModel::fileList(int pane) const
{
    // Pane 1 is index 0; a number other than 1 or 2 makes at() throw.
    return m_files.at(size_t(pane - 1));
}

QByteArray PaneModel::fullName(int pane) const
{
    return platform::joinPath(fileList(pane)->path(), fileList(pane)->selectedName());
}

QByteArray PaneModel::targetName(int pane) const
{
    return platform::joinPath(fileList(otherPane(pane))->path(), fileList(pane)->selectedName());
}
