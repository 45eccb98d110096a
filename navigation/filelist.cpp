#include "navigation/filelist.h"

#include "navigation/namedelegate.h"
#include "navigation/namelistmodel.h"
#include "platform/devices/direntries.h"
#include "platform/paths.h"

#include <QKeyEvent>

FileList::FileList(QWidget *parent)
    : QListView(parent)
    , m_model(new NameListModel(this))
    , m_path(platform::currentDirectory())
{
    // What other programs do in the directory shows without being asked.
    m_reads = new navigation::DirectoryReads(
        platform::EntryKind::File, true, this,
        [this](const QByteArray &path, bool moving,
               const std::optional<navigation::DirectoryListing> &listing) {
            return showRead(path, moving, listing);
        });
    setModel(m_model);
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setPath(m_path);
}

quint64 FileList::device() const
{
    return m_reads->device();
}

void FileList::setPath(const QByteArray &path, navigation::ReadDone done)
{
    m_reads->read(path, true, std::move(done));
}

void FileList::refresh(navigation::ReadDone done)
{
    m_reads->reread(m_path, std::move(done));
}

void FileList::setFollowing(bool following)
{
    m_reads->setFollowing(following);
}

QByteArray FileList::selectedName() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? QByteArray() : m_model->name(rows.first().row());
}

navigation::ReadEnd FileList::showRead(const QByteArray &path, bool moving,
                                       const std::optional<navigation::DirectoryListing> &listing)
{
    // A device that did not answer: the list keeps what it shows.
    if (!listing) {
        m_reads->watchAgain(m_path);
        emit readEnded(false);
        return navigation::ReadEnd::NotAnswered;
    }
    const QByteArray keep = moving ? QByteArray() : selectedName();
    m_path = path;
    m_model->setNames(listing->names);
    select(keep);
    emit readEnded(listing->ok);
    return listing->ok ? navigation::ReadEnd::Shown : navigation::ReadEnd::Failed;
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
