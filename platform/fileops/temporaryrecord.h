#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <optional>
#include <system_error>

// The record a transfer's process keeps of the temporary it builds its copy
// under, for as long as the temporary exists, so that one the process could
// not remove (it was killed, or the machine went down) is removed later.
//
// One record a file, in a directory of the program's state, written whole or
// not at all: a first line naming the format, then "pid", "start" and
// "device" lines of decimal numbers, then the temporary's full path, as the
// file system's bytes, to the end of the file.
namespace platform {

struct TemporaryRecord
{
    QByteArray path;         // the temporary's full path
    quint64 device = 0;      // the file system it is on (st_dev)
    qint64 pid = 0;          // the transfer's process
    quint64 startTime = 0;   // when that process started, in clock ticks since boot

    // Whether the process that wrote this record still runs: a process of
    // its pid that started when it did. A pid taken again by another process
    // does not count, nor a process that has ended but not been reaped.
    bool processRuns() const;
};

// Where the records are kept: $XDG_STATE_HOME/kelvarn, by default
// ~/.local/state/kelvarn. Takes no lock, for a forked process.
QByteArray recordDirectory();

// When the process `pid` started, in clock ticks since boot; nothing when
// there is no such process or it has ended.
std::optional<quint64> processStartTime(qint64 pid);

// Writes the record of the temporary `record.path` into `directory`, made if
// need be, under a name taken from the temporary's own name.
std::error_code writeRecord(const QByteArray &directory, const TemporaryRecord &record);
// Removes the record of the temporary whose name is `base`.
void dropRecord(const QByteArray &directory, const QByteArray &base);

// The record files in `directory`, as full paths; those that are being
// written are not among them.
QByteArrayList recordFiles(const QByteArray &directory);
// The record in `file`; nothing when it is not one.
std::optional<TemporaryRecord> readRecord(const QByteArray &file);

// Removes the temporary that `file` records once its process has ended, and
// then the record: a record that is not one goes too. The record stays while
// the process runs, or while the temporary's directory is not on its file
// system (the stick is not plugged in). Nothing but a regular file with a
// temporary's name on the recorded file system is ever removed.
void sweepRecord(const QByteArray &file);
// The same with `record` as read from `file` already: a record is written
// once and whole, so reading it again would find the same.
void sweepRecord(const QByteArray &file, const std::optional<TemporaryRecord> &record);

// Sweeps every record, or only those of the process `pid`, away from the
// calling thread: the records are listed on the worker of the device that
// holds them, and each is swept on the worker of the device that holds its
// temporary, whenever that device answers.
void sweepRecordsLater(qint64 pid = 0);

} // namespace platform
