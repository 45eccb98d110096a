#pragma once

#include "navigation/pane.h"

#include <QByteArray>

#include <array>

namespace transfer {

// The two panes as the commands see them. Every name is read from the lists
// at the moment it is asked for.
class Panes
{
public:
    Panes(const navigation::Pane &left, const navigation::Pane &right);

    static int otherPane(int pane) { return pane == 1 ? 2 : 1; }

    const navigation::Pane &pane(int number) const;
    FileList *fileList(int number) const { return pane(number).file; }
    // The pane's file list path, the separator, then its selected name.
    QByteArray fullName(int pane) const;
    // The other pane's file list path, the separator, then this pane's selected name.
    QByteArray targetName(int pane) const;

private:
    std::array<navigation::Pane, 2> m_panes;
};

} // namespace transfer
