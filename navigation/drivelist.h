#pragma once

#include <QByteArray>
#include <QComboBox>
#include <QList>

#include <functional>
#include <memory>

namespace platform {
class PendingRead;
struct Volume;
}

// The mounted file systems that hold the user's files, each named by its
// mount point and, where one is known, its label. It starts on the file
// system of the working directory, and follows the mount table as drives
// are mounted and unmounted. The table is read on a worker.
class DriveList : public QComboBox
{
    Q_OBJECT

public:
    explicit DriveList(QWidget *parent = nullptr);

    // The current drive text: the mount point of the current drive.
    QByteArray drive() const;

    // Reads the mounted file systems again. The current drive stays current,
    // and stays listed even when it is no longer mounted; changed() is not
    // raised. read() tells when the new list shows.
    void reread();

    // Where the mounted file systems are read from, on a worker; the
    // kernel's mount table unless replaced, as a test does on a machine
    // where it cannot mount.
    using VolumeSource = std::function<QList<platform::Volume>()>;
    void setVolumeSource(VolumeSource source);

signals:
    // Another drive became current: picked by the user, or set through
    // setCurrentIndex. Reading the mounts again never raises it.
    void changed();
    // A reading of the mounted file systems shows now.
    void read();

private:
    void fill(const QList<platform::Volume> &volumes);
    void raiseChanged();

    VolumeSource m_source;
    std::shared_ptr<platform::PendingRead> m_read;
    bool m_started = false; // the first reading, which picks the working directory's drive
    bool m_rereading = false;
};
