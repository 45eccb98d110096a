/*
 * Keeps one small file per temporary name a transfer makes, in a per-user state directory, so that
 * a temporary left by a process that died can be found and removed later. writeRecord puts a
 * record down whole under a name built from the temporary's random part. recordFiles lists the
 * records, readRecord parses one, and sweepRecord removes the named temporary and then the record
 * once the recording process no longer runs. sweepRecordsLater queues these sweeps through
 * runLater.
 */
#include "platform/fileops/temporaryrecord.h"

#include "platform/blockingcall.h"
#include "platform/devices/reader.h"
#include "platform/fd.h"
#include "platform/fileops/temporaryfiles.h"
#include "platform/paths.h"
#include "platform/readfile.h"
#include "platform/systemerror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {

// The version line; readRecord refuses any text that does not start with it.
constexpr QByteArrayView header = "kelvarn temporary 1\n";
constexpr QByteArrayView recordPrefix = "temporary-";
// Far more than a record or a process's status holds: what is longer is
// neither, and is not read to its end.
constexpr qsizetype longestRead = 64 * 1024;

// The record's name for the temporary `base`: its random part after a prefix
// of its own, so that no record looks like a temporary.
QByteArray recordName(const QByteArray &base)
{
    // A base that is not a temporary gives an empty name, which writeRecord refuses and dropRecord
    // skips.
    if (!isTemporaryName(base))
        return {};
    // The prefix holds the only '-' and the random part is base 36, so for ".kelvarn-abc123.part"
    // this gives "abc123.part", then "abc123", and the record name is "temporary-abc123".
    const QByteArray random = base.mid(base.indexOf('-') + 1);
    return recordPrefix.toByteArray() + random.left(random.lastIndexOf('.'));
}

bool isRecordName(const QByteArray &name)
{
    // Undoes recordName and checks the result, so a partial "temporary-abc123.new" fails on its
    // '.', as do "." and "..".
    return name.startsWith(recordPrefix)
           && isTemporaryName(".kelvarn-" + name.mid(recordPrefix.size()) + ".part");
}

QByteArray serialized(const TemporaryRecord &record)
{
    // Three numeric lines, then the path with no newline after it; readRecord takes everything
    // from the fourth line on as the path.
    return header.toByteArray() + "pid " + QByteArray::number(record.pid) + "\nstart "
           + QByteArray::number(record.startTime) + "\ndevice "
           + QByteArray::number(record.device) + '\n' + record.path;
}

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    while (done < data.size()) {
        // A short write goes on from where it stopped, and an interrupted one is retried.
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Makes `path` and the directories above it.
bool makeDirectories(const QByteArray &path)
{
    // ENOENT means a parent is missing: it is made first, recursively, then this one again. The
    // recursion stops where splitPath no longer shortens the path.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const PathParts parts = splitPath(path);
    if (parts.directory == path || parts.base.isEmpty() || !makeDirectories(parts.directory))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

std::optional<quint64> number(const QByteArray &text)
{
    bool ok = false;
    // Empty or non-numeric text fails here rather than reading as 0.
    const quint64 value = text.toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

bool TemporaryRecord::processRuns() const
{
    // The start time tells a reused pid from the recording process: a new process under the same
    // pid has another start time and counts as not running.
    const std::optional<quint64> started = processStartTime(pid);
    return started && *started == startTime;
}

QByteArray recordDirectory()
{
    // A relative XDG_STATE_HOME is ignored; with HOME unset or empty the directory goes under "/".
    const char *state = ::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/')
        return joinPath(state, "kelvarn");
    const char *home = ::getenv("HOME");
    return joinPath(home && home[0] ? QByteArray(home) : QByteArray("/"), ".local/state/kelvarn");
}

std::optional<quint64> processStartTime(qint64 pid)
{
    if (pid <= 0)
        return std::nullopt;
    const QByteArray stat = readFile("/proc/" + QByteArray::number(pid) + "/stat", longestRead);
    // The fields after the command's name, which may hold anything but ends
    // at the last ')': the state, then the start time as the 20th field.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    // Skips ") ", so field 0 is the state; a zombie (Z) or dead (X) process counts as not running.
    const QByteArrayList fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 20 || fields.at(0) == "Z" || fields.at(0) == "X")
        return std::nullopt;
    return number(fields.at(19));
}

std::error_code writeRecord(const QByteArray &directory, const TemporaryRecord &record)
{
    const QByteArray name = recordName(splitPath(record.path).base);
    if (name.isEmpty())
        return std::make_error_code(std::errc::invalid_argument);
    if (!makeDirectories(directory))
        return lastError();
    const QByteArray file = joinPath(directory, name);
    // Written unnamed and then linked, so that the record appears whole; a
    // file system without unnamed files gets it under a name that a reader
    // passes over, then renamed.
    Fd fd(::open(directory.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd) {
        if (!writeAll(fd.get(), serialized(record)))
            return lastError();
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd.get());
        // Gives the unnamed file its name through its /proc link; linkat fails if a record already
        // has that name.
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, file.constData(), AT_SYMLINK_FOLLOW) != 0)
            return lastError();
        return {};
    }
    const QByteArray partial = file + ".new";
    fd.reset(::open(partial.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd)
        return lastError();
    // The error is taken before unlink can change errno; the rename replaces any record already
    // under that name.
    if (!writeAll(fd.get(), serialized(record)) || ::rename(partial.constData(), file.constData()) != 0) {
        const std::error_code error = lastError();
        ::unlink(partial.constData());
        return error;
    }
    return {};
}

void dropRecord(const QByteArray &directory, const QByteArray &base)
{
    const QByteArray name = recordName(base);
    if (!name.isEmpty())
        ::unlink(joinPath(directory, name).constData());
}

QByteArrayList recordFiles(const QByteArray &directory)
{
    assertBlockingAllowed("recordFiles");
    QByteArrayList files;
    DIR *dir = ::opendir(directory.constData());
    if (!dir)
        return files;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (isRecordName(name))
            files.append(joinPath(directory, name));
    }
    ::closedir(dir);
    return files;
}

std::optional<TemporaryRecord> readRecord(const QByteArray &file)
{
    assertBlockingAllowed("readRecord");
    const QByteArray text = readFile(file, longestRead);
    if (!text.startsWith(header))
        return std::nullopt;
    QByteArrayList lines = text.mid(header.size()).split('\n');
    // Three fields and at least one line of path.
    if (lines.size() < 4)
        return std::nullopt;
    const auto field = [&](int i, const char *key) -> std::optional<quint64> {
        const QByteArray &line = lines.at(i);
        const QByteArray prefix = QByteArray(key) + ' ';
        return line.startsWith(prefix) ? number(line.mid(prefix.size())) : std::nullopt;
    };
    const auto pid = field(0, "pid"), start = field(1, "start"), device = field(2, "device");
    if (!pid || !start || !device)
        return std::nullopt;
    TemporaryRecord record;
    record.pid = qint64(*pid);
    record.startTime = *start;
    record.device = *device;
    // The path is the rest, newlines and all.
    record.path = lines.mid(3).join('\n');
    // Only an absolute path without NUL can be passed on to removeTemporary.
    if (!record.path.startsWith('/') || record.path.contains('\0'))
        return std::nullopt;
    return record;
}

void sweepRecord(const QByteArray &file)
{
    assertBlockingAllowed("sweepRecord");
    sweepRecord(file, readRecord(file));
}

void sweepRecord(const QByteArray &file, const std::optional<TemporaryRecord> &record)
{
    assertBlockingAllowed("sweepRecord");
    // While the process runs, both its temporary and the record stay. An unreadable record is
    // simply unlinked.
    if (record && record->processRuns())
        return;
    if (record) {
        const PathParts parts = splitPath(record->path);
        // A record only ever names a temporary; anything else it names stays.
        // The directory being elsewhere now keeps the record for later.
        const std::error_code removed = removeTemporary(parts.directory, parts.base, record->device);
        // These two errors mean the record names something that is not a removable temporary, so
        // the record goes and the file stays. Any other error, such as the device being absent,
        // keeps the record for a later sweep.
        if (removed && removed != std::errc::invalid_argument
            && removed != std::errc::operation_not_permitted)
            return;
    }
    ::unlink(file.constData());
}

void sweepRecordsLater(qint64 pid)
{
    const QByteArray directory = recordDirectory();
    runLater(directory, [directory, pid] {
        for (const QByteArray &file : recordFiles(directory)) {
            const std::optional<TemporaryRecord> record = readRecord(file);
            // A positive pid limits the sweep to that process's readable records; otherwise every
            // record is swept, unreadable ones included.
            if (pid > 0 && (!record || record->pid != pid))
                continue;
            // The record already read is handed on, so the file is not read again, and the sweep
            // is queued under the temporary's path, or the directory when it has none.
            runLater(record ? record->path : directory, [file, record] { sweepRecord(file, record); });
        }
    });
}

} // namespace platform
