/*
 * Turns a TransferOrder into bytes with QDataStream and back again. Fields go in a fixed order:
 * kind, paths, replace, both devices, then a flag, followed by the seen file's fields only when
 * that flag is set. orderFrom reads them in the same order.
 */
#include "platform/fileops/transferorder.h"

#include <QDataStream>
#include <QIODevice>

namespace platform {

QByteArray serialized(const TransferOrder &order)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Enums go as qint32 so that both sides read the same width, and orderFrom must read these
    // fields in exactly this order.
    out << qint32(order.kind) << order.source << order.target << qint32(order.replace)
        << order.sourceDevice << order.targetDevice << order.seen.has_value();
    // What a transfer checks of the file it replaces; the rest of a
    // FileInfo is for the lists.
    if (order.seen) {
        const FileInfo &seen = *order.seen;
        out << seen.size << seen.modifiedNsecs << seen.changedNsecs << seen.device << seen.inode
            << seen.regular << seen.directory;
    }
    return bytes;
}

std::optional<TransferOrder> orderFrom(const QByteArray &bytes)
{
    QDataStream in(bytes);
    TransferOrder order;
    qint32 kind = 0, replace = 0;
    bool hasSeen = false;
    in >> kind >> order.source >> order.target >> replace >> order.sourceDevice
        >> order.targetDevice >> hasSeen;
    if (hasSeen) {
        FileInfo seen;
        in >> seen.size >> seen.modifiedNsecs >> seen.changedNsecs >> seen.device >> seen.inode
            >> seen.regular >> seen.directory;
        order.seen = seen;
    }
    // Bytes that run short, bytes left over, or a kind or replace outside the known values (a kind
    // of 2, say) give nothing.
    if (in.status() != QDataStream::Ok || !in.atEnd()
        || (kind != qint32(TransferOrder::Kind::Copy) && kind != qint32(TransferOrder::Kind::Move))
        || (replace != qint32(Replace::Allowed) && replace != qint32(Replace::Never)))
        return std::nullopt;
    order.kind = TransferOrder::Kind(kind);
    order.replace = Replace(replace);
    return order;
}

} // namespace platform
