#pragma once

#include "platform/devices/fileinfo.h"
#include "platform/fileops/transferprogress.h"

#include <QByteArray>

#include <optional>

namespace platform {

// A copy or move as the window asks for it.
struct TransferOrder
{
    enum class Kind { Copy, Move };

    Kind kind = Kind::Copy;
    QByteArray source;
    QByteArray target;
    Replace replace = Replace::Never;
    // The file the user agreed to replace, as the question showed it.
    std::optional<FileInfo> seen;
    // The file systems that the source's and the target's directories were
    // on when the lists showed them; 0 leaves one unchecked. A directory now
    // on another file system (its drive pulled, the bare mount point left)
    // is never written to: the transfer fails with no_such_device.
    quint64 sourceDevice = 0;
    quint64 targetDevice = 0;
};

// The order as bytes, for a process that did not see it made, and back;
// nothing when the bytes are not one whole order.
QByteArray serialized(const TransferOrder &order);
std::optional<TransferOrder> orderFrom(const QByteArray &bytes);

} // namespace platform
