#pragma once

#include <functional>

class QByteArray;
class QObject;
class QWidget;

namespace platform {
struct FileInfo;
}

namespace transfer {

// Asks in a box over `parent` whether the file that stands at `target` is
// to be replaced by `source`, naming it and giving the size and the time, to
// the second, of each, and which of them is newer. The answers are Replace
// and Skip; Skip is the default, and Esc or closing the box mean Skip. It
// returns at once and blocks no window (the window holds its own controls
// meanwhile, so that Exit still works); `answered` then hears true for
// Replace, unless `receiver` went first. The box goes once answered.
void askReplace(QWidget *parent, const QByteArray &target, const platform::FileInfo &source,
                const platform::FileInfo &existing, QObject *receiver,
                std::function<void(bool replace)> answered);

} // namespace transfer
