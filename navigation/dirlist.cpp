#include "navigation/dirlist.h"

#include "navigation/dirtreemodel.h"
#include "platform/direntries.h"
#include "platform/fileops.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>

namespace {

// Shifts each row right by its depth in the tree.
class IndentDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem shifted = option;
        shifted.rect.setLeft(option.rect.left()
                             + index.data(DirTreeModel::LevelRole).toInt() * indent(option));
        QStyledItemDelegate::paint(painter, shifted, index);
    }

private:
    static int indent(const QStyleOptionViewItem &option)
    {
        return option.fontMetrics.averageCharWidth() * 2;
    }
};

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
    m_model->setIcons(style()->standardIcon(QStyle::SP_DirOpenIcon),
                      style()->standardIcon(QStyle::SP_DirClosedIcon));
    setModel(m_model);
    setItemDelegate(new IndentDelegate(this));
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
    if (platform::readEntries(target, platform::EntryKind::Directory, children))
        return false;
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
    const QModelIndex current = m_model->index(m_model->currentRow());
    selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    scrollTo(current);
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
