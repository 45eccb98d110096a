#include "window/mainwindow.h"

#include "navigation/chain.h"
#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "platform/clock.h"
#include "transfer/commands.h"
#include "transfer/panes.h"
#include "transfer/transferjob.h"
#include "window/progressdialog.h"
#include "window/timergroup.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <iterator>

namespace {

enum class Kind { DriveList, DirList, FileList, Button, Label, Timer };

// What a control's event runs.
enum class Handler {
    None, Empty, DriveStep, DirectoryStep, Copy, Move, Erase, Exit, ShowTime, ShowDate
};

} // namespace

struct MainWindow::Control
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

namespace {

using Control = MainWindow::Control;

// The window's controls in tab order, positions and sizes in twips.
constexpr Control controls[] = {
//   name        kind             pane left  top   width height tab caption  interval handler
    {"Drive1",   Kind::DriveList, 1,   120,  120,  2535, 315,   0,  "",      0,       Handler::DriveStep},
    {"Dir1",     Kind::DirList,   1,   120,  480,  2535, 1440,  1,  "",      0,       Handler::DirectoryStep},
    {"File1",    Kind::FileList,  1,   120,  1920, 2535, 1650,  2,  "",      0,       Handler::Empty},
    {"Drive2",   Kind::DriveList, 2,   2640, 120,  2535, 315,   3,  "",      0,       Handler::DriveStep},
    {"Dir2",     Kind::DirList,   2,   2640, 480,  2535, 1440,  4,  "",      0,       Handler::DirectoryStep},
    {"File2",    Kind::FileList,  2,   2640, 1920, 2535, 1650,  5,  "",      0,       Handler::None},
    {"copy1",    Kind::Button,    1,   120,  3600, 615,  375,   6,  "Copy",  0,       Handler::Copy},
    {"move1",    Kind::Button,    1,   720,  3600, 615,  375,   7,  "Move",  0,       Handler::Move},
    {"erase1",   Kind::Button,    1,   1320, 3600, 615,  375,   8,  "Erase", 0,       Handler::Erase},
    {"copy2",    Kind::Button,    2,   4560, 3600, 615,  375,   9,  "Copy",  0,       Handler::Copy},
    {"move2",    Kind::Button,    2,   3960, 3600, 615,  375,   10, "Move",  0,       Handler::Move},
    {"erase2",   Kind::Button,    2,   3360, 3600, 615,  375,   11, "Erase", 0,       Handler::Erase},
    {"Command1", Kind::Button,    0,   2280, 3600, 735,  255,   12, "E&xit", 0,       Handler::Exit},
    {"tid",      Kind::Label,     0,   2040, 3840, 1215, 255,   13, "",      0,       Handler::None},
    {"Timer1",   Kind::Timer,     0,   0,    0,    0,    0,     -1, "",      1000,    Handler::ShowTime},
    {"Timer2",   Kind::Timer,     0,   0,    0,    0,    0,     -1, "",      2000,    Handler::ShowDate},
};

constexpr int clientWidth = 5295; // twips
constexpr int clientHeight = 4110;

// Converts twips to device-independent pixels, which Qt scales for high-DPI
// screens. Twips are 1/1440 inch, so 15 make one pixel at 96 dpi with the
// font that Qt picks when no desktop sets one. Like dialog units, they grow
// with the desktop's font: across by its average character width, down by
// its line height, so that every text keeps the room it has at that font.
class Twips
{
public:
    explicit Twips(const QFont &font)
    {
        const QFontMetricsF desktop(font);
        const QFontMetricsF standard(QFont(QStringLiteral("Sans Serif"), 9));
        m_across = desktop.averageCharWidth() / standard.averageCharWidth();
        m_down = desktop.height() / standard.height();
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

// What a control without a caption is, for a screen reader.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::DriveList:
        return QStringLiteral("drive list");
    case Kind::DirList:
        return QStringLiteral("directory list");
    case Kind::FileList:
        return QStringLiteral("file list");
    case Kind::Label:
        return QStringLiteral("Time and date");
    case Kind::Button:
    case Kind::Timer:
        break;
    }
    return {};
}

// What a screen reader says for the control: what it is and whose it is, so
// that the two Copy buttons can be told apart.
QString spokenName(const Control &control)
{
    const QString what = *control.caption ? QString::fromLatin1(control.caption).remove(u'&')
                                          : kindName(control.kind);
    switch (control.pane) {
    case 1:
        return QStringLiteral("Left pane ") + what;
    case 2:
        return QStringLiteral("Right pane ") + what;
    default:
        return what;
    }
}

// What a person does to a window with the mouse or the keyboard.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(platform::systemClock(), parent)
{
}

MainWindow::MainWindow(const platform::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(new TimerGroup(clock, this))
{
    setObjectName(QStringLiteral("KV"));
    setWindowTitle(QStringLiteral("Kelvarn"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    // setGeometry places the client area, where move() would place the frame.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                    Twips(font()).size(clientWidth, clientHeight),
                                    screen()->availableGeometry()));

    QWidget *tabOrder[std::size(controls)] = {};
    for (const Control &control : controls) {
        QObject *object = create(control);
        if (control.tabIndex >= 0)
            tabOrder[control.tabIndex] = static_cast<QWidget *>(object);
        connectHandler(control, object);
    }
    for (std::size_t i = 1; i < std::size(tabOrder) && tabOrder[i]; ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    Drive1->setFocus();
    m_timers->start();
}

MainWindow::~MainWindow() = default;

QObject *MainWindow::create(const Control &control)
{
    const QString name = QString::fromLatin1(control.name);
    if (control.kind == Kind::Timer)
        return m_timers->add(name, control.interval);
    QWidget *widget = createWidget(control);
    widget->setObjectName(name);
    widget->setGeometry(Twips(font()).rect(control.left, control.top, control.width,
                                           control.height));
    // The clock label's name is the text it shows, which is what a screen
    // reader reads out; what that text is goes into its description.
    if (control.kind == Kind::Label)
        widget->setAccessibleDescription(kindName(control.kind));
    else
        widget->setAccessibleName(spokenName(control));
    return widget;
}

QWidget *MainWindow::createWidget(const Control &control)
{
    const bool left = control.pane == 1;
    switch (control.kind) {
    case Kind::DriveList:
        return (left ? Drive1 : Drive2) = new DriveList(this);
    case Kind::DirList:
        return (left ? Dir1 : Dir2) = new DirList(this);
    case Kind::FileList:
        return (left ? File1 : File2) = new FileList(this);
    case Kind::Button: {
        auto *button = new QPushButton(QString::fromLatin1(control.caption), this);
        // No button is the window's default: Enter presses the focused button
        // only, and outside a dialog that is all that autoDefault does.
        button->setAutoDefault(true);
        return button;
    }
    case Kind::Label:
        tid = new QLabel(this);
        tid->setFrameStyle(QFrame::Box | QFrame::Plain);
        tid->setAlignment(Qt::AlignCenter);
        return tid;
    case Kind::Timer:
        break;
    }
    return nullptr;
}

void MainWindow::connectHandler(const Control &control, QObject *object)
{
    const int number = control.pane;
    auto *button = qobject_cast<QPushButton *>(object);
    auto *timer = qobject_cast<IntervalTimer *>(object);
    switch (control.handler) {
    case Handler::DriveStep:
        connect(static_cast<DriveList *>(object), &DriveList::changed, this,
                [this, number] { navigation::driveStep(pane(number)); });
        break;
    case Handler::DirectoryStep:
        connect(static_cast<DirList *>(object), &DirList::changed, this,
                [this, number] { navigation::directoryStep(pane(number)); });
        break;
    case Handler::Copy:
        connect(button, &QPushButton::clicked, this,
                [this, number] { run(transfer::copy, number); });
        break;
    case Handler::Move:
        connect(button, &QPushButton::clicked, this,
                [this, number] { run(transfer::move, number); });
        break;
    case Handler::Erase:
        connect(button, &QPushButton::clicked, this,
                [this, number] { run(transfer::erase, number); });
        break;
    case Handler::Exit:
        connect(button, &QPushButton::clicked, this, &MainWindow::exitProgram);
        break;
    case Handler::ShowTime:
        connect(timer, &IntervalTimer::timeout, this, &MainWindow::showTime);
        break;
    case Handler::ShowDate:
        connect(timer, &IntervalTimer::timeout, this, &MainWindow::showDate);
        break;
    case Handler::Empty: // File1's click handler does nothing: a click only selects.
    case Handler::None:
        break;
    }
}

navigation::Pane MainWindow::pane(int number) const
{
    return number == 1 ? navigation::Pane{1, Drive1, Dir1, File1}
                       : navigation::Pane{2, Drive2, Dir2, File2};
}

void MainWindow::run(Command command, int pane)
{
    // One command at a time: a click that arrives while one runs, through
    // its question or its transfer, does nothing.
    if (m_commandRunning)
        return;
    m_commandRunning = true;
    if (transfer::TransferJob *job = command(transfer::Panes(this->pane(1), this->pane(2)), pane))
        follow(job);
    else
        m_commandRunning = false;
}

// The command goes on without this call: its bytes move on the job's worker,
// and when they have, the job reads the lists again and the command ends.
// Meanwhile the event loop serves the window, which takes no input.
void MainWindow::follow(transfer::TransferJob *job)
{
    m_job.reset(job);
    connect(job, &transfer::TransferJob::finished, this, &MainWindow::transferEnded);
    qApp->installEventFilter(this);
    setCursor(Qt::WaitCursor);
    new ProgressDialog(job, this);
}

void MainWindow::transferEnded()
{
    unsetCursor();
    qApp->removeEventFilter(this);
    m_job.release()->deleteLater();
    m_commandRunning = false;
    if (m_closeWhenStopped)
        exitProgram();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Before the progress dialog shows, and beside it, input meant for this
    // window goes nowhere. The dialog, a window of its own, still takes it.
    if (m_job && isUserInput(event->type())) {
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this)
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // A running transfer is cancelled first, and the window closes once it
    // has stopped and taken its traces with it.
    if (m_job) {
        m_closeWhenStopped = true;
        m_job->cancel();
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void MainWindow::exitProgram()
{
    if (close())
        QCoreApplication::exit();
}

void MainWindow::showTime()
{
    tid->setText(platform::timeText(m_clock.now().time()));
}

void MainWindow::showDate()
{
    tid->setText(platform::dateText(m_clock.now().date()));
}
