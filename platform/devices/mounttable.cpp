/*
 * Turns the text of /proc/self/mountinfo into Mount records, in the table's order. The text is
 * opened as a memory stream, libmount parses it, and an iterator walks each parsed entry into a
 * Mount. readMountTable supplies the text.
 */
#include "platform/devices/mounttable.h"

#include "platform/readfile.h"

#include <libmount/libmount.h>

#include <cstdio>
#include <memory>

namespace platform {

namespace {

QByteArray field(const char *value)
{
    // libmount answers null for a field a line lacks; it becomes an empty array.
    return value ? QByteArray(value) : QByteArray();
}

int skipBadLine(libmnt_table *, const char *, int)
{
    // A positive answer tells libmount to ignore the bad line and keep parsing.
    return 1;
}

} // namespace

QList<Mount> parseMountTable(const QByteArray &text)
{
    QList<Mount> mounts;
    // An empty text is no stream at all.
    std::unique_ptr<FILE, int (*)(FILE *)> stream(
        text.isEmpty() ? nullptr
                       : ::fmemopen(const_cast<char *>(text.constData()), size_t(text.size()), "r"),
        &::fclose);
    std::unique_ptr<libmnt_table, void (*)(libmnt_table *)> table(mnt_new_table(), &mnt_unref_table);
    std::unique_ptr<libmnt_iter, void (*)(libmnt_iter *)> next(mnt_new_iter(MNT_ITER_FORWARD),
                                                              &mnt_free_iter);
    // Any failed allocation, or an empty text, gives an empty list.
    if (!stream || !table || !next)
        return mounts;
    mnt_table_set_parser_errcb(table.get(), skipBadLine);
    // Its result is not checked: entries parsed before a failure are still listed.
    mnt_table_parse_stream(table.get(), stream.get(), "mountinfo");
    libmnt_fs *fs = nullptr;
    while (mnt_table_next_fs(table.get(), next.get(), &fs) == 0) {
        Mount mount{mnt_fs_get_id(fs), field(mnt_fs_get_target(fs)), field(mnt_fs_get_root(fs)),
                    field(mnt_fs_get_fstype(fs)), field(mnt_fs_get_source(fs)),
                    field(mnt_fs_get_fs_options(fs)), quint64(mnt_fs_get_devno(fs))};
        // Entries without a mount point or a type are dropped.
        if (!mount.point.isEmpty() && !mount.type.isEmpty())
            mounts.append(std::move(mount));
    }
    return mounts;
}

QByteArray readMountTable()
{
    return readFile("/proc/self/mountinfo");
}

} // namespace platform
