#include "navigation/filelist.h"

#include "navigation/namedelegate.h"
#include "navigation/namelistmodel.h"
#include "platform/direntries.h"
#include "platform/directorywatch.h"
#include "platform/paths.h"
#include "platform/reader.h"

#include <QKeyEvent>

struct FileList::Listing
{
    QList<QByteArray> names;
    quint64 device = 0;
    bool ok = false;
};

FileList::FileList(QWidget *parent)
    : QListView(parent)
    , m_model(new NameListModel(this))
    , m_watch(new platform::DirectoryWatch(this))
{
    // What other programs do in the directory shows without being asked.
    connect(m_watch, &platform::DirectoryWatch::changed, this, [this] { refresh(); });
    setModel(m_model);
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_path = platform::currentDirectory();
    setPath(m_path);
}

void FileList::setPath(const QByteArray &path, navigation::ReadDone done)
{
    read(path, true, std::move(done));
}

void FileList::refresh(navigation::ReadDone done)
{
    // A move still being read is read again rather than dropped, and the
    // one who asked for it still learns how it ended.
    if (m_read && !done)
        done = std::exchange(m_done, {});
    read(m_read ? m_wanted : m_path, m_read && m_moving, std::move(done));
}

void FileList::setFollowing(bool following)
{
    m_watch->setHeld(!following);
}

QByteArray FileList::selectedName() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QByteArray() : m_model->name(rows.first().row());
}

void FileList::read(const QByteArray &path, bool moving, navigation::ReadDone done)
{
    if (m_read) {
        m_read->drop();
        if (navigation::ReadDone superseded = std::exchange(m_done, {}))
            superseded(navigation::ReadEnd::Superseded);
    }
    m_wanted = path;
    m_moving = moving;
    m_done = std::move(done);
    // Watched before it is read, so that no change falls between the two;
    // what changed before this read shows in it.
    m_watch->watch(path);
    m_watch->discardPending();
    m_read = platform::readLater<Listing>(
        this, path,
        [path] {
            Listing listing;
            listing.ok = !platform::readEntries(path, platform::EntryKind::File, listing.names,
                                                &listing.device);
            return listing;
        },
        [this, path, moving](std::optional<Listing> listing) { showListing(path, moving, listing); });
}

void FileList::showListing(const QByteArray &path, bool moving, const std::optional<Listing> &listing)
{
    m_read.reset();
    navigation::ReadDone done = std::exchange(m_done, {});
    // A device that did not answer: the list keeps what it shows.
    if (!listing) {
        m_watch->watch(m_path);
        emit readEnded(false);
        if (done)
            done(navigation::ReadEnd::Failed);
        return;
    }
    const QByteArray keep = moving ? QByteArray() : selectedName();
    QList<QByteArray> names = listing->names;
    if (moving || m_device == 0)
        m_device = listing->device;
    else if (listing->device != 0 && listing->device != m_device)
        names.clear(); // its drive is gone; what shows now is the bare mount point
    m_path = path;
    m_model->setNames(std::move(names));
    select(keep);
    emit readEnded(listing->ok);
    if (done)
        done(listing->ok ? navigation::ReadEnd::Shown : navigation::ReadEnd::Failed);
}

void FileList::select(const QByteArray &name)
{
    const int row = name.isEmpty() ? -1 : m_model->rowOf(name);
    if (row < 0)
        return;
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void FileList::keyPressEvent(QKeyEvent *event)
{
    QListView::keyPressEvent(event);
    // A key that lands on the entry that already had the focus (Home on the
    // first row, say) leaves it unselected in the base view; the highlighted
    // entry must always be the selected one.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
            selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
        break;
    default:
        break;
    }
}

QModelIndex FileList::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // With no entry focused yet the base view starts every move at the first
    // entry; End and Page Down belong at the last.
    if (!currentIndex().isValid() && m_model->rowCount() > 0
        && (action == MoveEnd || action == MovePageDown))
        return m_model->index(m_model->rowCount() - 1);
    return QListView::moveCursor(action, modifiers);
}
