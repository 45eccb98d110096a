#include "navigation/dirlist.h"

#include "navigation/dirtreemodel.h"
#include "navigation/namedelegate.h"
#include "platform/direntries.h"
#include "platform/directorywatch.h"
#include "platform/paths.h"
#include "platform/reader.h"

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

struct DirList::Listing
{
    QList<QByteArray> children;
    quint64 device = 0;
    bool ok = false;
};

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

    // The working directory is where the list stands from the start, its
    // subdirectories shown once read, even when it cannot be read.
    const QList<QByteArray> start = componentsOf(platform::currentDirectory());
    m_path = pathOf(start);
    showTree(start, {});
    read(m_path, false, {});
}

void DirList::setPath(const QByteArray &path, navigation::ReadDone done)
{
    if (path.isEmpty()) {
        emit readEnded(false);
        if (done)
            done(navigation::ReadEnd::Failed);
        return;
    }
    read(pathOf(componentsOf(path)), true, std::move(done));
}

void DirList::reread()
{
    // A move still being read is read again, its caller told how it ends.
    navigation::ReadDone done = m_read ? std::exchange(m_done, {}) : navigation::ReadDone();
    read(m_read ? m_wanted : m_path, m_read && m_moving, std::move(done));
}

void DirList::read(const QByteArray &path, bool moving, navigation::ReadDone done)
{
    if (m_read) {
        m_read->drop();
        if (navigation::ReadDone superseded = std::exchange(m_done, {}))
            superseded(navigation::ReadEnd::Superseded);
    }
    m_wanted = path;
    m_moving = moving;
    m_done = std::move(done);
    // Watched before it is read, so that no change falls between the two.
    m_watch->watch(path);
    m_watch->discardPending();
    m_read = platform::readLater<Listing>(
        this, path,
        [path] {
            Listing listing;
            listing.ok = !platform::readEntries(path, platform::EntryKind::Directory,
                                                listing.children, &listing.device);
            return listing;
        },
        [this, path, moving](std::optional<Listing> listing) { showListing(path, moving, listing); });
}

void DirList::showListing(const QByteArray &path, bool moving, const std::optional<Listing> &listing)
{
    m_read.reset();
    navigation::ReadDone done = std::exchange(m_done, {});
    const auto end = [&](navigation::ReadEnd how) {
        emit readEnded(how == navigation::ReadEnd::Shown);
        if (done)
            done(how);
    };
    // A directory that cannot be opened, or does not answer, is not moved
    // to, and must not stay highlighted as if the list stood there.
    if (moving && (!listing || !listing->ok)) {
        m_watch->watch(m_path);
        highlight(m_model->currentRow());
        end(navigation::ReadEnd::Failed);
        return;
    }
    if (!listing) {
        end(navigation::ReadEnd::Failed);
        return;
    }
    // The highlight stays on the row it was on while that is there.
    const QByteArray kept = moving ? QByteArray() : m_model->pathOf(currentIndex().row());
    QList<QByteArray> children = listing->children;
    if (moving || m_device == 0)
        m_device = listing->device;
    else if (listing->device != 0 && listing->device != m_device)
        children.clear(); // its drive is gone; what shows now is the bare mount point
    // A directory that went away, or can no longer be read, is shown with
    // no subdirectories: the list stays where it is.
    const bool moved = path != m_path;
    m_path = path;
    showTree(componentsOf(path), std::move(children));
    for (int row = 0; !kept.isEmpty() && row < m_model->rowCount(); ++row) {
        if (m_model->pathOf(row) == kept) {
            highlight(row);
            break;
        }
    }
    if (moved)
        emit changed();
    end(listing->ok ? navigation::ReadEnd::Shown : navigation::ReadEnd::Failed);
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

void DirList::open(const QModelIndex &index)
{
    if (index.isValid())
        setPath(m_model->pathOf(index.row()));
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
