#include "navigation/drivelist.h"

#include "platform/paths.h"
#include "platform/volumes.h"

#include <QFile>

namespace {

QString shownText(const platform::Volume &volume)
{
    const QString mountPoint = QFile::decodeName(volume.mountPoint);
    if (volume.label.isEmpty())
        return mountPoint;
    return mountPoint + QStringLiteral("  [") + QFile::decodeName(volume.label) + u']';
}

} // namespace

DriveList::DriveList(QWidget *parent)
    : QComboBox(parent)
    , m_source(&platform::mountedVolumes)
{
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(this, &QComboBox::currentIndexChanged, this, &DriveList::raiseChanged);

    const QList<platform::Volume> volumes = m_source();
    m_rereading = true;
    fill(volumes);
    const int start = platform::volumeHolding(volumes, platform::currentDirectory());
    if (start >= 0)
        setCurrentIndex(start);
    m_rereading = false;
}

QByteArray DriveList::drive() const
{
    return currentData().toByteArray();
}

void DriveList::reread()
{
    const QByteArray current = drive();
    m_rereading = true;
    clear();
    fill(m_source());
    int index = findData(current);
    // A drive that went away stays shown while it is the current one: the
    // directory list may still stand on it.
    if (index < 0 && !current.isEmpty()) {
        addItem(QFile::decodeName(current), current);
        index = count() - 1;
    }
    setCurrentIndex(index);
    m_rereading = false;
}

void DriveList::setVolumeSource(VolumeSource source)
{
    m_source = std::move(source);
    reread();
}

void DriveList::showPopup()
{
    reread();
    QComboBox::showPopup();
}

void DriveList::fill(const QList<platform::Volume> &volumes)
{
    for (const platform::Volume &volume : volumes)
        addItem(shownText(volume), volume.mountPoint);
    // Without a readable mount table the root is still somewhere to go.
    if (count() == 0)
        addItem(QStringLiteral("/"), QByteArray("/"));
}

void DriveList::raiseChanged()
{
    if (!m_rereading)
        emit changed();
}
