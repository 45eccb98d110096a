/*
 * Turns message boxes over the window into holds on its controls, and Alt+X in any of the window's
 * dialogs into exitPressed(), by filtering every application event. Each box holds once, from its
 * first Show until its Hide or its destruction, whichever comes first.
 */
#include "window/boxwatch.h"

#include "window/controlhold.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

BoxWatch::BoxWatch(QWidget *window, ControlHold *hold)
    : QObject(window)
    , m_window(window)
    , m_hold(hold)
{
    // The boxes are made deep in the lists and the commands; the window
    // sees them come and go from the application's events.
    qApp->installEventFilter(this);
}

BoxWatch::~BoxWatch()
{
    qApp->removeEventFilter(this);
}

bool BoxWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show: {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && isOwnDialog(box) && !m_open.contains(box)) {
            m_open.insert(box);
            connect(box, &QObject::destroyed, this, &BoxWatch::boxClosed);
            m_hold->hold();
        }
        break;
    }
    case QEvent::Hide:
        if (m_open.contains(watched))
            boxClosed(watched);
        break;
    case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        const auto *key = static_cast<QKeyEvent *>(event);
        if (widget && key->key() == Qt::Key_X && (key->modifiers() & Qt::AltModifier)
            && isOwnDialog(widget->window())) {
            emit exitPressed();
            // Returning true swallows the key.
            return true;
        }
        break;
    }
    default:
        break;
    }
    return false;
}

bool BoxWatch::isOwnDialog(const QWidget *widget) const
{
    // True only for a top-level widget other than the window whose parent lies inside the window,
    // so parentless boxes and other windows' dialogs are ignored.
    return widget->isWindow() && widget != m_window && widget->parentWidget()
           && widget->parentWidget()->window() == m_window;
}

void BoxWatch::boxClosed(QObject *box)
{
    // A box already released, by a Hide before its destruction, stops here, so each hold is
    // released once.
    if (!m_open.remove(box))
        return;
    disconnect(box, &QObject::destroyed, this, &BoxWatch::boxClosed);
    m_hold->release();
}
