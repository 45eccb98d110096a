#include "navigation/dirlist.h"

#include "navigation/dirtreemodel.h"
#include "navigation/namedelegate.h"
#include "platform/direntries.h"
#include "platform/directorywatch.h"
#include "platform/paths.h"

#include <QKeyEvent>

namespace {

// The components of `path` from the root down, made absolute and with "."
// and ".." resolved by name; the first is always "/".
QList<QByteArray> componentsOf(const QByteArray &path)
{
    const QByteArray absolute =
        path.startsWith('/') ? path : platform::currentDirectory() + '/' + path;
    QList<QByteArray> components{"/"};
    for (const QByteArray &part : absolute.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (components.size() > 1)
                components.removeLast();
            continue;
        }
        components.append(part);
    }
    return components;
}

QByteArray pathOf(const QList<QByteArray> &components)
{
    if (components.size() == 1)
        return "/";
    QByteArray path;
    for (qsizetype i = 1; i < components.size(); ++i)
        path += '/' + components.at(i);
    return path;
}

} // namespace

DirList::DirList(QWidget *parent)
    : QListView(parent)
    , m_model(new DirTreeModel(this))
    , m_watch(new platform::DirectoryWatch(this))
{
    static_assert(DirTreeModel::LevelRole == NameDelegate::LevelRole);
    // Subdirectories that other programs make, remove or rename show
    // without being asked.
    connect(m_watch, &platform::DirectoryWatch::changed, this, &DirList::reread);
    m_model->setIcons(style()->standardIcon(QStyle::SP_DirOpenIcon),
                      style()->standardIcon(QStyle::SP_DirClosedIcon));
    setModel(m_model);
    setItemDelegate(new NameDelegate(this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::doubleClicked, this, &DirList::open);

    // A working directory that cannot be read is still where the list stands.
    const QByteArray start = platform::currentDirectory();
    if (!setPath(start)) {
        m_path = pathOf(componentsOf(start));
        showTree(componentsOf(start), {});
    }
}

bool DirList::setPath(const QByteArray &path)
{
    if (path.isEmpty())
        return false;
    QList<QByteArray> components = componentsOf(path);
    const QByteArray target = pathOf(components);
    QList<QByteArray> children;
    m_watch->watch(target);
    if (platform::readEntries(target, platform::EntryKind::Directory, children)) {
        m_watch->watch(m_path);
        return false;
    }
    const bool moved = target != m_path;
    m_path = target;
    showTree(std::move(components), std::move(children));
    if (moved)
        emit changed();
    return true;
}

void DirList::showTree(QList<QByteArray> components, QList<QByteArray> children)
{
    m_model->setTree(std::move(components), std::move(children));
    highlight(m_model->currentRow());
}

void DirList::highlight(int row)
{
    const QModelIndex index = m_model->index(row);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    scrollTo(index);
}

void DirList::reread()
{
    // The highlight stays on the row it was on while that is there.
    const QByteArray kept = m_model->pathOf(currentIndex().row());
    // Watched before it is read, so that no change falls between the two.
    m_watch->watch(m_path);
    QList<QByteArray> children;
    // A directory that went away, or can no longer be read, is shown with
    // no subdirectories: the list stays where it is.
    (void)platform::readEntries(m_path, platform::EntryKind::Directory, children);
    showTree(componentsOf(m_path), std::move(children));
    for (int row = 0; !kept.isEmpty() && row < m_model->rowCount(); ++row) {
        if (m_model->pathOf(row) == kept) {
            highlight(row);
            break;
        }
    }
}

void DirList::open(const QModelIndex &index)
{
    // A directory that cannot be opened must not stay highlighted, as if the
    // list and the file list under it stood there.
    if (index.isValid() && !setPath(m_model->pathOf(index.row())))
        highlight(m_model->currentRow());
}

void DirList::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        open(currentIndex());
        event->accept();
        return;
    default:
        break;
    }
    QListView::keyPressEvent(event);
    // A key that lands on the row that already had the focus leaves it
    // unselected in the base view; the highlight must always be visible.
    if (currentIndex().isValid() && !selectionModel()->isSelected(currentIndex()))
        selectionModel()->select(currentIndex(), QItemSelectionModel::ClearAndSelect);
}
