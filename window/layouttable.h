#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <span>

class QFont;

// The window's sixteen controls as one table, in tab order, with their
// places in twips, and how twips become pixels.
namespace layout {

enum class Kind { DriveList, DirList, FileList, Button, Label, Timer };

// What a control's event runs.
enum class Handler {
    None, Empty, DriveStep, DirectoryStep, Copy, Move, Erase, Exit, ShowTime, ShowDate
};

// One row of the table.
struct Control
{
    const char *name;
    Kind kind;
    int pane; // 1 left, 2 right, 0 neither
    int left, top, width, height; // twips
    int tabIndex; // -1 for the timers, which are not in the tab order
    const char *caption;
    int interval; // milliseconds, timers only
    Handler handler;
};

// The controls in tab order, the timers last.
std::span<const Control> controls();

// The window's client area, in twips.
constexpr int clientWidth = 5295;
constexpr int clientHeight = 4110;

// Converts twips to device-independent pixels, which Qt scales for high-DPI
// screens. Twips are 1/1440 inch, so 15 make one pixel at 96 dpi with the
// font that Qt picks when no desktop sets one. Like dialog units, they grow
// with the desktop's font: across by its average character width, down by
// its line height, so that every text keeps the room it has at that font.
class Twips
{
public:
    explicit Twips(const QFont &font);

    // Grows every place and size by `factor`, both ways, so that the layout
    // keeps its proportions.
    void grow(double factor)
    {
        m_across *= factor;
        m_down *= factor;
    }

    QSize size(int width, int height) const { return {x(width), y(height)}; }
    // Both edges are converted, so controls that meet or overlap in the
    // table still do on the screen.
    QRect rect(int left, int top, int width, int height) const
    {
        return QRect(QPoint(x(left), y(top)), QPoint(x(left + width) - 1, y(top + height) - 1));
    }

private:
    int x(int twips) const { return qRound(twips * m_across / 15); }
    int y(int twips) const { return qRound(twips * m_down / 15); }

    double m_across;
    double m_down;
};

// The control's caption in the user's language.
QString caption(const Control &control);
// What a control without a caption is, for a screen reader.
QString kindName(Kind kind);
// What a screen reader says for the control: what it is and whose it is, so
// that the two Copy buttons can be told apart.
QString spokenName(const Control &control);

} // namespace layout
