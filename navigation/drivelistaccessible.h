#pragma once

#include <QAccessibleWidget>

class DriveList;

// What a screen reader reads of a drive list. Qt's own combo box gives, on
// Linux, its current item as its name, so that "/" is all a drive list would
// be called; this one gives the list's accessible name, which says whose list
// it is and which drive it shows, and the current item as its value.
class DriveListAccessible : public QAccessibleWidget
{
public:
    explicit DriveListAccessible(DriveList *list);

    QString text(QAccessible::Text t) const override;

    // The accessible factory that makes one for every DriveList.
    static QAccessibleInterface *create(const QString &className, QObject *object);
};
