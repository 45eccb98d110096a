#pragma once

class QByteArray;
class QWidget;

namespace platform {
struct FileInfo;
}

namespace transfer {

// Asks in a modal box over `parent` whether the file that stands at `target`
// is to be replaced by `source`, naming it and giving the size and the time,
// to the second, of each, and which of them is newer. The answers are Replace
// and Skip; Skip is the default, and Esc or closing the box mean Skip. True
// for Replace.
bool askReplace(QWidget *parent, const QByteArray &target, const platform::FileInfo &source,
                const platform::FileInfo &existing);

} // namespace transfer
