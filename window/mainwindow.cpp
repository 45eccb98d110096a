#include "window/mainwindow.h"

#include "navigation/chain.h"
#include "navigation/dirlist.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "platform/clock.h"
#include "transfer/leftoversweep.h"
#include "transfer/panes.h"
#include "window/boxwatch.h"
#include "window/commandrunner.h"
#include "window/controlhold.h"
#include "window/focusring.h"
#include "window/layouttable.h"
#include "window/timergroup.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

#include <vector>

using layout::Control;
using layout::Handler;
using layout::Kind;

namespace {

// The time and the date that the clock label writes widest in most locales:
// two-digit hours, a two-digit day, and the month with the longest name.
const QTime widestTime(23, 58, 58);
const QDate widestDate(2028, 9, 28);

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(platform::systemClock(), parent)
{
}

MainWindow::MainWindow(const platform::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_clock(clock)
    , m_timers(new TimerGroup(clock, TimerGroup::Beat::WallSecond, this))
{
    setObjectName(QStringLiteral("KV"));
    setWindowTitle(QStringLiteral("Kelvarn"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);
    std::vector<QWidget *> tabOrder(layout::controls().size(), nullptr);
    QList<QWidget *> held;
    std::vector<std::pair<const Control *, QObject *>> created;
    for (const Control &control : layout::controls()) {
        QObject *object = create(control);
        created.emplace_back(&control, object);
        if (control.tabIndex >= 0)
            tabOrder[size_t(control.tabIndex)] = static_cast<QWidget *>(object);
        // Everything a person can pick or press, but Exit.
        if (control.pane != 0)
            held.append(static_cast<QWidget *>(object));
    }
    place(created);
    for (std::size_t i = 1; i < tabOrder.size() && tabOrder[i]; ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
    auto *hold = new ControlHold(this, held);
    m_runner = new CommandRunner(this, transfer::Panes(pane(1), pane(2)), hold);
    connect(new BoxWatch(this, hold), &BoxWatch::exitPressed, this, &MainWindow::exitProgram);
    for (const auto &[control, object] : created)
        connectHandler(*control, object);

    new FocusRing(this);
    // What transfers that were killed left on the disks goes, on workers.
    new transfer::LeftoverSweep(this);

    Drive1->setFocus();
    m_timers->start();
}

MainWindow::~MainWindow()
{
    // The commands first, while the lists they read still stand.
    delete m_runner;
}

QObject *MainWindow::create(const Control &control)
{
    const QString name = QString::fromLatin1(control.name);
    if (control.kind == Kind::Timer)
        return m_timers->add(name, control.interval);
    QWidget *widget = createWidget(control);
    widget->setObjectName(name);
    // The clock label's name is the text it shows, which is what a screen
    // reader reads out; what that text is goes into its description.
    if (control.kind == Kind::Label)
        widget->setAccessibleDescription(layout::kindName(control.kind));
    else
        widget->setAccessibleName(layout::spokenName(control));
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
        auto *button = new QPushButton(layout::caption(control), this);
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
    using Command = transfer::Command::Kind;
    switch (control.handler) {
    case Handler::DriveStep:
        connect(static_cast<DriveList *>(object), &DriveList::changed, this,
                [this, number] { navigation::driveStep(pane(number)); });
        break;
    case Handler::DirectoryStep:
        connect(static_cast<DirList *>(object), &DirList::changed, this,
                [this, number] { navigation::directoryStep(pane(number)); });
        connect(static_cast<DirList *>(object), &DirList::notAnswered, this,
                [this, number] { navigation::directoryNotAnswered(pane(number)); });
        break;
    case Handler::Copy:
        connect(button, &QPushButton::clicked, this, [this, number] { m_runner->run(Command::Copy, number); });
        break;
    case Handler::Move:
        connect(button, &QPushButton::clicked, this, [this, number] { m_runner->run(Command::Move, number); });
        break;
    case Handler::Erase:
        connect(button, &QPushButton::clicked, this, [this, number] { m_runner->run(Command::Erase, number); });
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

// Places the window and every control: the table's twips at the desktop's
// font, grown as far as the widest text of the user's language needs, so
// that no caption is clipped.
void MainWindow::place(const std::vector<std::pair<const Control *, QObject *>> &created)
{
    layout::Twips twips(font());
    double growth = 1;
    for (const auto &[control, object] : created) {
        if (object->isWidgetType())
            growth = std::max(growth, neededGrowth(*control, static_cast<QWidget *>(object), twips));
    }
    twips.grow(growth);
    for (const auto &[control, object] : created) {
        if (object->isWidgetType())
            static_cast<QWidget *>(object)->setGeometry(
                twips.rect(control->left, control->top, control->width, control->height));
    }
    // setGeometry places the client area, where move() would place the frame.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                    twips.size(layout::clientWidth, layout::clientHeight),
                                    screen()->availableGeometry()));
}

// How much the layout must grow for the widest text `widget` shows to fit
// the room its frame leaves it. One pixel more covers the rounding of both
// edges.
double MainWindow::neededGrowth(const Control &control, QWidget *widget,
                                const layout::Twips &twips) const
{
    const QRect rect = twips.rect(0, 0, control.width, control.height);
    QRect room;
    QStringList texts;
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = rect;
        option.text = button->text();
        option.features = QStyleOptionButton::AutoDefaultButton;
        room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        texts = {button->text()};
    } else if (widget == tid) {
        const int frame = tid->frameWidth();
        room = rect.adjusted(frame, frame, -frame, -frame);
        texts = {platform::timeText(widestTime), platform::dateText(widestDate)};
    } else {
        return 1;
    }
    double growth = 1;
    for (const QString &text : texts) {
        const QSize size = widget->fontMetrics().size(Qt::TextShowMnemonic, text);
        const QSize inset = rect.size() - room.size();
        growth = std::max({growth, double(size.width() + inset.width() + 1) / rect.width(),
                           double(size.height() + inset.height() + 1) / rect.height()});
    }
    return growth;
}

navigation::Pane MainWindow::pane(int number) const
{
    return number == 1 ? navigation::Pane{1, Drive1, Dir1, File1}
                       : navigation::Pane{2, Drive2, Dir2, File2};
}

// Ends the program at once, a transfer included: it is cancelled, and its
// own process cleans up whenever its device lets it. An open question
// counts as Skip, an open box as OK: neither is answered, and both go with
// the window. The window's close event ends the event loop.
void MainWindow::exitProgram()
{
    close();
}

// Closing the window, by Exit or by the window manager, ends the program,
// whatever box or dialog of it is open; none of them may hold the program up.
void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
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
