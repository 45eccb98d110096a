#include "platform/devices/direntries.h"

#include "platform/blockingcall.h"
#include "platform/fd.h"
#include "platform/paths.h"
#include "platform/devices/reader.h"

#include <QString>
#include <QStringDecoder>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace {

struct DirCloser
{
    void operator()(DIR *dir) const { ::closedir(dir); }
};

// Whether an entry of `directory` leads to a directory. A link is followed
// without waiting on another device past `deadline`; one whose device has
// not answered by then counts as a directory, as a link to another device
// most often is, and opening it then fails as any device that does not
// answer does.
bool isDirectory(const QByteArray &directory, int dirFd, const dirent *entry,
                 std::chrono::steady_clock::time_point deadline)
{
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
        struct stat st;
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            return false;
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type != DT_LNK)
        return type == DT_DIR;
    return leadsToDirectory(joinPath(directory, entry->d_name), deadline).value_or(true);
}

// Appends the key of `bytes` to `keys`: ASCII letters lowered, and each run
// of digits written as '0', its length without leading zeros, then those
// digits, so that keys compared byte by byte put numbers in numeric order.
// A digit never stands for itself in a key, so the '0' always opens a run.
void appendKey(std::string &keys, const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size;) {
        const char c = bytes[i];
        if (c < '0' || c > '9') {
            keys += c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c;
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < size && bytes[end] >= '0' && bytes[end] <= '9')
            ++end;
        while (i < end - 1 && bytes[i] == '0')
            ++i;
        const qsizetype digits = bytes[i] == '0' ? 0 : end - i;
        keys += '0';
        keys += char(std::min<qsizetype>(digits, 255));
        keys.append(bytes + end - digits, size_t(digits));
        i = end;
    }
}

bool isAscii(const QByteArray &name)
{
    for (const char c : name) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

// A UTF-8 name is compatibility-decomposed and stripped of its combining
// marks before folding its case, so "É" and "e" share a key; a name that
// is not UTF-8 keeps its bytes.
QByteArray foldedText(const QByteArray &name)
{
    QStringDecoder decode(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decode(name);
    if (decode.hasError())
        return name;
    text = text.normalized(QString::NormalizationForm_KD);
    text.removeIf([](QChar c) {
        const QChar::Category category = c.category();
        return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
    });
    return text.toCaseFolded().toUtf8();
}

} // namespace

std::error_code readEntries(const QByteArray &directory, EntryKind kind, QList<QByteArray> &names,
                            quint64 *device)
{
    assertBlockingAllowed("readEntries");
    names.clear();
    if (device)
        *device = 0;
    if (directory.isEmpty() || directory.contains('\0'))
        return std::make_error_code(std::errc::invalid_argument);
    const int fd = ::open(directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {errno, std::generic_category()};
    struct stat st;
    if (device && ::fstat(fd, &st) == 0)
        *device = quint64(st.st_dev);
    std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
    if (!dir) {
        const int saved = errno;
        ::close(fd);
        return {saved, std::generic_category()};
    }
    // Links onto other devices wait for them for so long in all.
    const auto deadline = std::chrono::steady_clock::now() + otherDeviceWait;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir.get());
        if (!entry) {
            if (errno != 0) {
                const std::error_code ec(errno, std::generic_category());
                names.clear();
                return ec;
            }
            break;
        }
        const char *n = entry->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        if (isDirectory(directory, fd, entry, deadline) == (kind == EntryKind::Directory))
            names.append(QByteArray(n));
    }
    sortNames(names);
    return {};
}

void sortNames(QList<QByteArray> &names)
{
    // Every key is made once, into one buffer; ASCII names, the common case,
    // never go through decoding.
    struct Keyed
    {
        std::size_t offset;
        std::size_t size;
        qsizetype index;
    };
    std::string keys;
    keys.reserve(std::size_t(names.size()) * 16);
    std::vector<Keyed> keyed;
    keyed.reserve(std::size_t(names.size()));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::size_t offset = keys.size();
        const QByteArray &name = names.at(i);
        if (isAscii(name)) {
            appendKey(keys, name.constData(), name.size());
        } else {
            const QByteArray folded = foldedText(name);
            appendKey(keys, folded.constData(), folded.size());
        }
        keyed.push_back({offset, keys.size() - offset, i});
    }
    const std::string_view all(keys);
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed &a, const Keyed &b) {
        if (const int c = all.substr(a.offset, a.size).compare(all.substr(b.offset, b.size)))
            return c < 0;
        return names.at(a.index) < names.at(b.index);
    });
    QList<QByteArray> sorted;
    sorted.reserve(names.size());
    for (const Keyed &k : keyed)
        sorted.append(std::move(names[k.index]));
    names = std::move(sorted);
}

} // namespace platform
