#pragma once

#include "platform/fd.h"

#include <QByteArray>
#include <QObject>
#include <QSet>

#include <memory>

class QSocketNotifier;
class QTimer;

namespace platform {

// Tells when entries are created, removed or renamed in one directory, or
// when the directory itself goes, whoever does it; and when a directory of
// its name appears again after it went. Changes are gathered: changed()
// comes once the directory has been quiet for as long as the last handling
// of changed() took, never so often that handling it takes more than a
// quarter of the time, and at the latest a quarter second after the first
// change it covers. A burst of changes thus costs a few re-reads of the
// directory, and a single change is reported within some milliseconds.
class DirectoryWatch : public QObject
{
    Q_OBJECT

public:
    explicit DirectoryWatch(QObject *parent = nullptr);
    ~DirectoryWatch() override;

    // Watches `directory` instead of the one watched so far; watching the
    // same directory again renews a watch that its removal ended. The watch
    // is set up on the worker of the directory's device (platform/reader.h),
    // ahead of any read queued there after this call, so that no change
    // falls between the watch and that read. A directory that is not there
    // is watched for in its parent.
    void watch(const QByteArray &directory);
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
    struct Watches
    {
        int directory = -1;
        int parent = -1; // set only while the directory is not there
    };

    void adopt(const Watches &watches);
    void readEvents();
    bool drainEvents();
    void noteChange();
    qint64 due() const;
    void schedule();
    void report();

    std::shared_ptr<Fd> m_inotify;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_timer;
    QByteArray m_directory;
    QByteArray m_name; // the directory's own name, as its parent lists it
    QByteArray m_watched; // the directory m_watch and m_parentWatch belong to
    int m_watch = -1;
    int m_parentWatch = -1;
    quint64 m_setups = 0;    // set-ups asked for; only the last one's answer counts
    bool m_settingUp = false;
    // Watch descriptors that had events before their set-up answered.
    QSet<int> m_early;
    bool m_pending = false;
    bool m_held = false;
    qint64 m_firstChange = 0; // steady milliseconds
    qint64 m_lastChange = 0;
    qint64 m_handlingMsecs = 0;
    qint64 m_lastReport = 0;
};

} // namespace platform
