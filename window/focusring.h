#pragma once

#include <QFocusFrame>
#include <QPointer>

// A frame in the highlight colour around whichever control of the window has
// the keyboard focus, so that the focus shows as clearly on a list or a drive
// box as on a button, whatever the style draws for each, and at any font size:
// the frame grows with the font. It lies over the controls and takes no
// clicks. A QFocusFrame, so that a screen reader does not take it for a
// control; it places itself rather than as the style would.
class FocusRing : public QFocusFrame
{
    Q_OBJECT

public:
    explicit FocusRing(QWidget *window);

    // How thick the frame is drawn, in pixels.
    int thickness() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *focused);
    void place();

    QPointer<QWidget> m_target;
};
