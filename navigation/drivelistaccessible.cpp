/*
 * Presents a DriveList to screen readers. Name comes from the widget's accessible name. Value and
 * the read-only text interface both read the combo box's current text afresh on each call. create
 * makes an interface only for widgets whose class name is DriveList.
 */
#include "navigation/drivelistaccessible.h"

#include "navigation/drivelist.h"

DriveListAccessible::DriveListAccessible(DriveList *list)
    : QAccessibleWidget(list, QAccessible::ComboBox)
{
}

QString DriveListAccessible::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return widget()->accessibleName();
    case QAccessible::Value:
        return drive();
    default:
        return QAccessibleWidget::text(t);
    }
}

void *DriveListAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Only the text interface is added, and every other interface falls through to
    // QAccessibleWidget.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString DriveListAccessible::text(int startOffset, int endOffset) const
{
    // Returns the range from startOffset up to endOffset of the current text, so 0 to 4 of
    // "/mnt/usb" gives "/mnt".
    return drive().mid(startOffset, endOffset - startOffset);
}

int DriveListAccessible::characterCount() const
{
    return int(drive().size());
}

int DriveListAccessible::cursorPosition() const
{
    // The text has no caret, no selection and no geometry, so these give position 0, no
    // selections, an empty rectangle and -1.
    return 0;
}

int DriveListAccessible::selectionCount() const
{
    return 0;
}

void DriveListAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

QRect DriveListAccessible::characterRect(int) const
{
    return {};
}

int DriveListAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

QString DriveListAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = offset < characterCount() ? characterCount() : offset;
    return {};
}

QAccessibleInterface *DriveListAccessible::create(const QString &className, QObject *object)
{
    // The static_cast rests on this class-name check.
    if (className == QLatin1String("DriveList") && object && object->isWidgetType())
        return new DriveListAccessible(static_cast<DriveList *>(object));
    return nullptr;
}

QString DriveListAccessible::drive() const
{
    return static_cast<const DriveList *>(widget())->currentText();
}
