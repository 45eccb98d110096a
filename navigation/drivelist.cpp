#include "navigation/drivelist.h"

#include "navigation/drivelistaccessible.h"
#include "navigation/shownname.h"
#include "platform/devices/mountwatch.h"
#include "platform/paths.h"
#include "platform/devices/reader.h"
#include "platform/devices/volumes.h"

#include <QAccessible>

namespace {

// The mount point, and the label after it, each isolated from the other so
// that right-to-left names in both cannot trade places.
QString shownText(const platform::Volume &volume)
{
    const QString mountPoint = navigation::shownName(volume.mountPoint);
    if (volume.label.isEmpty())
        return mountPoint;
    return navigation::isolated(mountPoint) + QStringLiteral("  [")
           + navigation::isolated(navigation::shownName(volume.label)) + u']';
}

} // namespace

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
    , m_source(&platform::mountedVolumes)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    static const bool spoken = [] {
        QAccessible::installFactory(&DriveListAccessible::create);
        return true;
    }();
    Q_UNUSED(spoken);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::raiseChanged);
    // A stick plugged in shows, and one pulled out goes, with no list opened.
    connect(platform::MountWatch::instance(), &platform::MountWatch::changed, this,
            &DriveList::reread);
    reread();
}

QByteArray DriveList::drive() const
{
    return currentData().toByteArray();
}

void DriveList::reread()
{
    if (m_read)
        m_read->drop();
    // The mount table is the kernel's own; its one worker is keyed apart
    // from every device.
    m_read = platform::readLater<QList<platform::Volume>>(
        this, QByteArray(), m_source, [this](std::optional<QList<platform::Volume>> volumes) {
            m_read.reset();
            if (volumes)
                fill(*volumes);
        });
}

void DriveList::setVolumeSource(VolumeSource source)
{
    m_source = std::move(source);
    reread();
}

void DriveList::fill(const QList<platform::Volume> &volumes)
{
    const QByteArray current = m_started ? drive() : QByteArray();
    m_rereading = true;
    clear();
    for (const platform::Volume &volume : volumes)
        addItem(shownText(volume), volume.mountPoint);
    // Without a readable mount table the root is still somewhere to go.
    if (count() == 0)
        addItem(QStringLiteral("/"), QByteArray("/"));
    int index = 0;
    if (!m_started) {
        index = std::max(0, platform::volumeHolding(volumes, platform::currentDirectory()));
        m_started = true;
    } else {
        index = findData(current);
        // A drive that went away stays shown while it is the current one:
        // the directory list may still stand on it.
        if (index < 0 && !current.isEmpty()) {
            addItem(navigation::shownName(current), current);
            index = count() - 1;
        }
    }
    setCurrentIndex(index);
    m_rereading = false;
    emit read();
}

void DriveList::raiseChanged()
{
    if (!m_rereading)
        emit changed();
}
