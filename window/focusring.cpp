#include "window/focusring.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

FocusRing::FocusRing(QWidget *window)
    : QFocusFrame(window)
{
    setObjectName(QStringLiteral("focusRing"));
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { follow(now); });
}

int FocusRing::thickness() const
{
    // Two pixels at Qt's default 9 point font, three from about 13 points.
    return std::max(2, QFontMetrics(font()).height() / 6);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int width = thickness();
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    const QRect all = rect();
    painter.fillRect(QRect(all.left(), all.top(), all.width(), width), colour);
    painter.fillRect(QRect(all.left(), all.bottom() - width + 1, all.width(), width), colour);
    painter.fillRect(QRect(all.left(), all.top(), width, all.height()), colour);
    painter.fillRect(QRect(all.right() - width + 1, all.top(), width, all.height()), colour);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QFocusFrame::eventFilter(watched, event);
}

void FocusRing::follow(QWidget *focused)
{
    if (m_target)
        m_target->removeEventFilter(this);
    // Only the window's own controls: a list's popup is a window of its own.
    QWidget *control = focused;
    while (control && control->parentWidget() != parentWidget())
        control = control->parentWidget();
    m_target = control != this ? control : nullptr;
    if (!m_target) {
        hide();
        return;
    }
    m_target->installEventFilter(this);
    place();
    raise();
    show();
}

void FocusRing::place()
{
    // One pixel outside the control, the rest over its own border: the
    // panes overlap, and more outside would cover the first letters of the
    // neighbouring list.
    setGeometry(m_target->geometry().adjusted(-1, -1, 1, 1));
    update();
}
