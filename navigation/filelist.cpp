#include "navigation/filelist.h"

#include "navigation/namedelegate.h"
#include "navigation/namelistmodel.h"
#include "platform/direntries.h"
#include "platform/directorywatch.h"
#include "platform/paths.h"

#include <QKeyEvent>

FileList::FileList(QWidget *parent)
    : QListView(parent)
    , m_model(new NameListModel(this))
    , m_watch(new platform::DirectoryWatch(this))
{
    // What other programs do in the directory shows without being asked.
    connect(m_watch, &platform::DirectoryWatch::changed, this, &FileList::refresh);
    setModel(m_model);
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setPath(platform::currentDirectory());
}

bool FileList::setPath(const QByteArray &path)
{
    m_path = path;
    return load({});
}

bool FileList::refresh()
{
    return load(selectedName());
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

bool FileList::load(const QByteArray &keepSelected)
{
    // Watched before it is read, so that no change falls between the two;
    // what changed before this read shows in it.
    m_watch->watch(m_path);
    m_watch->discardPending();
    QList<QByteArray> names;
    const std::error_code ec = platform::readEntries(m_path, platform::EntryKind::File, names);
    m_model->setNames(std::move(names));
    const int row = keepSelected.isEmpty() ? -1 : m_model->rowOf(keepSelected);
    if (row >= 0) {
        const QModelIndex index = m_model->index(row);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        scrollTo(index);
    }
    return !ec;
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
