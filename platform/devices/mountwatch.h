#pragma once

#include <QObject>

class QSocketNotifier;
struct libmnt_monitor;

namespace platform {

// Tells when a file system is mounted or unmounted anywhere in this
// process's view, as the kernel signals it on /proc/self/mountinfo. Nothing
// is read here: the owner reads the mount table again, on a worker.
class MountWatch : public QObject
{
    Q_OBJECT

public:
    explicit MountWatch(QObject *parent = nullptr);
    ~MountWatch() override;

signals:
    void changed();

private:
    void drain();

    libmnt_monitor *m_monitor = nullptr;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace platform
