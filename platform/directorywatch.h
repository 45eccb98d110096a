#pragma once

#include "platform/fd.h"

#include <QByteArray>
#include <QObject>

class QSocketNotifier;
class QTimer;

namespace platform {

// Tells when entries are created, removed or renamed in one directory, or
// when the directory itself goes, whoever does it. Changes are gathered:
// changed() comes once the directory has been quiet for as long as the last
// handling of changed() took, never so often that handling it takes more than
// a quarter of the time, and at the latest a quarter second after the first
// change it covers. A burst of changes thus costs a few re-reads of the
// directory, and a single change is reported within some milliseconds.
class DirectoryWatch : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryWatch(QObject *parent = nullptr);
    ~DirectoryWatch() override;

    // Watches `directory` instead of the one watched so far; watching the
    // same directory again renews a watch that its removal ended. False when
    // it cannot be watched (it does not exist, or the system has no watches
    // left), in which case nothing is watched.
    bool watch(const QByteArray &directory);
    QByteArray directory() const { return m_directory; }

    // Forgets the changes seen so far, for an owner about to read the
    // directory anyway.
    void discardPending();
    // While held, changes are forgotten as they come: the owner reads the
    // directory itself once it lets go.
    void setHeld(bool held);

    // The longest a change waits to be reported, in milliseconds.
    static constexpr int latestMsecs = 250;

signals:
    void changed();

private:
    void readEvents();
    bool drainEvents();
    qint64 due() const;
    void schedule();
    void report();

    Fd m_inotify;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer;
    QByteArray m_directory;
    int m_watch = -1;
    bool m_pending = false;
    bool m_held = false;
    qint64 m_firstChange = 0; // steady milliseconds
    qint64 m_lastChange = 0;
    qint64 m_handlingMsecs = 0;
    qint64 m_lastReport = 0;
};

} // namespace platform
