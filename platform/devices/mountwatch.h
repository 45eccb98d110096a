#pragma once

#include <QObject>

class QSocketNotifier;
struct libmnt_monitor;

namespace platform {

// Tells when a file system is mounted or unmounted anywhere in this
// process's view, as the kernel signals it on /proc/self/mountinfo. Nothing
// is read here: whoever listens reads the mount table again, on a worker.
// The process has one, which every listener shares.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    // The process's watch, made on first use as a child of the application;
    // on the main thread only.
    static MountWatch *instance();
    ~MountWatch() override;

signals:
    void changed();

private:
    explicit MountWatch(QObject *parent);
    void drain();

    libmnt_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
