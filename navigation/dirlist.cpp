#include "navigation/dirlist.h"

#include "navigation/dirtreemodel.h"
#include "navigation/namedelegate.h"
#include "platform/devices/direntries.h"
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
{
    static_assert(DirTreeModel::LevelRole == NameDelegate::LevelRole);
    // Subdirectories that other programs make, remove or rename show
    // without being asked.
    m_reads = new navigation::DirectoryReads(
        platform::EntryKind::Directory, false, this,
        [this](const QByteArray &path, bool moving,
               const std::optional<navigation::DirectoryListing> &listing) {
            return showRead(path, moving, listing);
        });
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
    m_reads->read(m_path, false);
}

void DirList::setPath(const QByteArray &path, navigation::ReadDone done)
{
    if (path.isEmpty()) {
        emit readEnded(false);
        if (done)
            done(navigation::ReadEnd::Failed);
        return;
    }
    m_reads->read(pathOf(componentsOf(path)), true, std::move(done));
}

navigation::ReadEnd DirList::showRead(const QByteArray &path, bool moving,
                                      const std::optional<navigation::DirectoryListing> &listing)
{
    // A directory that cannot be opened, or does not answer, is not moved
    // to, and must not stay highlighted as if the list stood there.
    if (moving && (!listing || !listing->ok)) {
        m_reads->watchAgain(m_path);
        highlight(m_model->currentRow());
        emit readEnded(false);
        return listing ? navigation::ReadEnd::Failed : navigation::ReadEnd::NotAnswered;
    }
    if (!listing) {
        emit readEnded(false);
        return navigation::ReadEnd::NotAnswered;
    }
    // The highlight stays on the row it was on while that is there.
    const QByteArray kept = moving ? QByteArray() : m_model->pathOf(currentIndex().row());
    // A directory that went away, or can no longer be read, is shown with
    // no subdirectories: the list stays where it is.
    const bool moved = path != m_path;
    m_path = path;
    showTree(componentsOf(path), listing->names);
    for (int row = 0; !kept.isEmpty() && row < m_model->rowCount(); ++row) {
        if (m_model->pathOf(row) == kept) {
            highlight(row);
            break;
        }
    }
    if (moved)
        emit changed();
    emit readEnded(listing->ok);
    return listing->ok ? navigation::ReadEnd::Shown : navigation::ReadEnd::Failed;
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
    if (!index.isValid())
        return;
    setPath(m_model->pathOf(index.row()), [this](navigation::ReadEnd end) {
        if (end == navigation::ReadEnd::NotAnswered)
            emit notAnswered();
    });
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
