/*
 * Counts nested holds: the first disables the listed controls, and the last release enables them
 * again and restores the focus.
 */
#include "window/controlhold.h"

#include <QWidget>

ControlHold::ControlHold(QWidget *window, QList<QWidget *> controls)
    : QObject(window)
    , m_window(window)
    , m_controls(std::move(controls))
{
}

void ControlHold::hold()
{
    if (m_holds++ == 0)
        enable(false);
}

void ControlHold::release()
{
    // A release without a matching hold is ignored, so the count stays at zero or above.
    if (m_holds > 0 && --m_holds == 0)
        enable(true);
}

void ControlHold::enable(bool enabled)
{
    // Disabling the focused control moves the focus on; it comes back after.
    if (!enabled)
        m_focus = m_window->focusWidget();
    for (QWidget *control : m_controls)
        control->setEnabled(enabled);
    if (enabled && m_focus)
        m_focus->setFocus();
}
