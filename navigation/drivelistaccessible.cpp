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
        return static_cast<const DriveList *>(widget())->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessibleInterface *DriveListAccessible::create(const QString &className, QObject *object)
{
    if (className == QLatin1String("DriveList") && object && object->isWidgetType())
        return new DriveListAccessible(static_cast<DriveList *>(object));
    return nullptr;
}
