#pragma once

#include <QAccessibleWidget>

class DriveList;

// What a screen reader reads of a drive list. Qt's own combo box gives, on
// Linux, its current item as its name, so that "/" is all a drive list would
// be called; this one gives the list's accessible name, which says whose list
// it is, and the drive it shows as its value. Its value is its text too,
// read-only, as AT-SPI hands a combo box's value to a screen reader.
class DriveListAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DriveListAccessible(DriveList *list);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    int cursorPosition() const override;
    void setCursorPosition(int) override {}
    int selectionCount() const override;
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // The accessible factory that makes one for every DriveList.
    static QAccessibleInterface *create(const QString &className, QObject *object);

private:
    QString drive() const;
};
