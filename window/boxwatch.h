#pragma once

#include <QObject>
#include <QSet>

class ControlHold;
class QWidget;

// Stands in for Qt's modality, which would shut Exit out along with the
// rest of the window: while a message box over the window is open, the
// window's controls are held, and Alt+X in any box or dialog of the window
// asks to end the program, as it does in the window itself.
class BoxWatch : public QObject
{
    Q_OBJECT

public:
    BoxWatch(QWidget *window, ControlHold *hold);
    ~BoxWatch() override;

signals:
    void exitPressed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOwnDialog(const QWidget *widget) const;
    void boxClosed(QObject *box);

    QWidget *m_window;
    ControlHold *m_hold;
    QSet<QObject *> m_open;
};
