/*
 * Keeps copies of both panes and builds source and target paths from their file lists as those
 * lists stand when asked.
 */
#include "transfer/panes.h"

#include "navigation/filelist.h"
#include "platform/paths.h"

namespace transfer {

Panes::Panes(const navigation::Pane &left, const navigation::Pane &right)
    : m_panes{left, right}
{
}

const navigation::Pane &Panes::pane(int number) const
{
    // Numbers 1 and 2 map to indices 0 and 1; any other number makes at() throw.
    return m_panes.at(size_t(number - 1));
}

QByteArray Panes::fullName(int pane) const
{
    return platform::joinPath(fileList(pane)->path(), fileList(pane)->selectedName());
}

QByteArray Panes::targetName(int pane) const
{
    return platform::joinPath(fileList(otherPane(pane))->path(), fileList(pane)->selectedName());
}

} // namespace transfer
