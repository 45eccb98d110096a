#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

// Keeps the window's controls disabled, all but Exit, while anything holds
// them: a command's file operation, a box of the window that is open. Once
// nothing holds them, they take input again and the focus goes back where
// it was.
class ControlHold : public QObject
{
    Q_OBJECT

public:
    // `controls` are those held: every one but Exit.
    ControlHold(QWidget *window, QList<QWidget *> controls);

    void hold();
    void release();

private:
    void enable(bool enabled);

    QWidget *m_window;
    const QList<QWidget *> m_controls;
    int m_holds = 0;
    QPointer<QWidget> m_focus;
};
