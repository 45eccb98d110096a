#include "navigation/dirlist.h"
#include "navigation/dirtreemodel.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "platform/devices/volumes.h"
#include "window/mainwindow.h"
#include "window/timergroup.h"

#include "openbox.h"
#include "testdir.h"
#include "tooltip.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFocusFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleOptionButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

const QStringList buttonNames = {"copy1", "move1", "erase1", "copy2",
                                 "move2", "erase2", "Command1"};

QStringList fileNames(const FileList *list)
{
    QStringList names;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        names.append(list->model()->index(row, 0).data().toString());
    return names;
}

} // namespace

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void controls_data();
    void controls();
    void frame();
    void driveListsSayWhichDriveTheyShow();
    void focusShowsClearly_data();
    void focusShowsClearly();
    void controlsKeepTheirPlaceOnResize();
    void tabOrder();
    void noDefaultButton();
    void exits_data();
    void exits();
    void boxHoldsAllButExit();
    void transferButtons_data();
    void transferButtons();
    void panesFollowTheirLists();
    void textFitsTheDesktopFont_data();
    void textFitsTheDesktopFont();

private:
    template <typename T>
    T *control(const char *name) const
    {
        return m_window->findChild<T *>(QLatin1String(name));
    }
    QList<QPushButton *> buttons() const;
    bool showActive();

    TestDir m_top;
    QScopedPointer<MainWindow> m_window;
};

void TestWindow::initTestCase()
{
    // The window's lists start on the working directory; keep them, and
    // whatever the buttons do, away from the source tree.
    QVERIFY(m_top.isValid());
    QVERIFY(m_top.mkdir("sub"));
    QVERIFY(m_top.mkdir("Documents"));
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_top.path())));
}

void TestWindow::init()
{
    m_window.reset(new MainWindow);
}

void TestWindow::cleanup()
{
    m_window.reset();
}

QList<QPushButton *> TestWindow::buttons() const
{
    QList<QPushButton *> found;
    for (const QString &name : buttonNames)
        found.append(m_window->findChild<QPushButton *>(name));
    return found;
}

bool TestWindow::showActive()
{
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window.get());
}

void TestWindow::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("spoken");

    // name, kind, left, top, width, height in twips, caption, accessible name
    auto row = [](const char *name, const char *kind, int left, int top, int width, int height,
                  const char *caption, const char *spoken) {
        QTest::newRow(name) << QString::fromLatin1(kind) << QRect(left, top, width, height)
                            << QString::fromLatin1(caption) << QString::fromLatin1(spoken);
    };
    row("Drive1", "DriveList", 120, 120, 2535, 315, "", "Left pane drive list");
    row("Dir1", "DirList", 120, 480, 2535, 1440, "", "Left pane directory list");
    row("File1", "FileList", 120, 1920, 2535, 1650, "", "Left pane file list");
    row("Drive2", "DriveList", 2640, 120, 2535, 315, "", "Right pane drive list");
    row("Dir2", "DirList", 2640, 480, 2535, 1440, "", "Right pane directory list");
    row("File2", "FileList", 2640, 1920, 2535, 1650, "", "Right pane file list");
    row("copy1", "QPushButton", 120, 3600, 615, 375, "Copy", "Left pane Copy");
    row("move1", "QPushButton", 720, 3600, 615, 375, "Move", "Left pane Move");
    row("erase1", "QPushButton", 1320, 3600, 615, 375, "Erase", "Left pane Erase");
    row("copy2", "QPushButton", 4560, 3600, 615, 375, "Copy", "Right pane Copy");
    row("move2", "QPushButton", 3960, 3600, 615, 375, "Move", "Right pane Move");
    row("erase2", "QPushButton", 3360, 3600, 615, 375, "Erase", "Right pane Erase");
    row("Command1", "QPushButton", 2280, 3600, 735, 255, "E&xit", "Exit");
    // The label speaks what it shows, nothing at first.
    row("tid", "QLabel", 2040, 3840, 1215, 255, "", "");
}

void TestWindow::controls()
{
    QFETCH(QString, kind);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(QString, spoken);

    const auto *widget = m_window->findChild<QWidget *>(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(widget);
    QCOMPARE(QString::fromLatin1(widget->metaObject()->className()), kind);
    QCOMPARE(widget->parentWidget(), m_window.get());
    QCOMPARE(widget->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15,
                                       twips.height() / 15));
    if (auto *button = qobject_cast<const QPushButton *>(widget))
        QCOMPARE(button->text(), caption);

    // What a screen reader gets. A drive list gives the drive it shows, once
    // the mount table is read, as its value, and its name alone says what it is.
    QAccessibleInterface *spokenAs =
        QAccessible::queryAccessibleInterface(const_cast<QWidget *>(widget));
    QVERIFY(spokenAs);
    if (auto *drives = qobject_cast<const DriveList *>(widget)) {
        QTRY_VERIFY(!drives->currentText().isEmpty());
        QCOMPARE(spokenAs->role(), QAccessible::ComboBox);
        QCOMPARE(spokenAs->text(QAccessible::Value), drives->currentText());
    }
    QCOMPARE(widget->accessibleName(), spoken);
    QCOMPARE(spokenAs->text(QAccessible::Name), spoken);
    if (qobject_cast<const QLabel *>(widget))
        QCOMPARE(spokenAs->text(QAccessible::Description), QStringLiteral("Time and date"));
}

void TestWindow::driveListsSayWhichDriveTheyShow()
{
    auto *drives = control<DriveList>("Drive2");
    QSignalSpy read(drives, &DriveList::read);
    drives->setVolumeSource([] {
        return QList<platform::Volume>{{"/", ""}, {"/media/stick", "CAMERA"}, {"/mnt/backup", ""}};
    });
    QTRY_VERIFY(!read.isEmpty() && drives->count() == 3);
    QAccessibleInterface *spokenAs = QAccessible::queryAccessibleInterface(drives);
    QVERIFY(spokenAs);
    QAccessibleTextInterface *text = spokenAs->textInterface();
    QVERIFY(text);
    const QString name = QStringLiteral("Right pane drive list");
    // As the drive changes, whoever changes it, the value follows, both as
    // the value and as the list's text; the name stays what the list is.
    const auto says = [&](const QString &drive) {
        return spokenAs->text(QAccessible::Name) == name && spokenAs->text(QAccessible::Value) == drive
               && text->text(0, text->characterCount()) == drive;
    };
    drives->setCurrentIndex(2);
    QVERIFY(says(QStringLiteral("/mnt/backup")));
    drives->setFocus();
    QTest::keyClick(drives, Qt::Key_Up);
    QCOMPARE(drives->currentIndex(), 1);
    QVERIFY(says(QStringLiteral("\u2068/media/stick\u2069  [\u2068CAMERA\u2069]")));
    // Read again with the current drive gone, it stays, and so does its value.
    // (Another program's mount may read the list again meanwhile.)
    drives->setVolumeSource([] { return QList<platform::Volume>{{"/", ""}}; });
    QTRY_COMPARE(drives->count(), 2);
    QCOMPARE(drives->drive(), QByteArray("/media/stick"));
    QVERIFY(says(QStringLiteral("/media/stick")));
}

void TestWindow::focusShowsClearly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("points");
    // Qt's own default font, and a large desktop font.
    for (const int points : {9, 13}) {
        for (const char *name : {"Drive1", "Dir1", "File1", "Drive2", "Dir2", "File2", "copy1",
                                 "move1", "erase1", "copy2", "move2", "erase2", "Command1"})
            QTest::addRow("%s at %d pt", name, points) << QString::fromLatin1(name) << points;
    }
}

void TestWindow::focusShowsClearly()
{
    QFETCH(QString, name);
    QFETCH(int, points);
    const QFont standard = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    m_window.reset(new MainWindow);
    QVERIFY(showActive());
    auto *focused = m_window->findChild<QWidget *>(name);
    // Away from it, so that its frame touches none of the control's edges.
    auto *other = m_window->findChild<QWidget *>(name == "Command1" ? "Drive1" : "Command1");

    // The share of the pixels on the line just around the control that are
    // drawn in the highlight colour.
    const QColor highlight = m_window->palette().color(QPalette::Active, QPalette::Highlight);
    const auto highlighted = [&] {
        const QImage shown = m_window->grab().toImage();
        const QRect around = focused->geometry().adjusted(-1, -1, 1, 1);
        int all = 0, lit = 0;
        for (int x = around.left(); x <= around.right(); ++x) {
            for (const int y : {around.top(), around.bottom()}) {
                ++all;
                lit += shown.pixelColor(x, y) == highlight;
            }
        }
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (const int x : {around.left(), around.right()}) {
                ++all;
                lit += shown.pixelColor(x, y) == highlight;
            }
        }
        return double(lit) / all;
    };

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const double without = highlighted();
    focused->setFocus();
    QTRY_VERIFY(focused->hasFocus());
    const double with = highlighted();
    QVERIFY2(with > 0.95 && without < 0.2,
             qPrintable(QStringLiteral("%1% of the line around it in the highlight colour with the "
                                       "focus, %2% without")
                            .arg(with * 100)
                            .arg(without * 100)));
}

void TestWindow::frame()
{
    QCOMPARE(m_window->objectName(), QStringLiteral("KV"));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Kelvarn"));
    QCOMPARE(m_window->size(), QSize(5295 / 15, 4110 / 15));
    // Nothing but the fourteen visible controls, and the frame that shows
    // which of them has the focus.
    const auto children = m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QCOMPARE(std::count_if(children.cbegin(), children.cend(),
                           [](const QWidget *child) { return !qobject_cast<const QFocusFrame *>(child); }),
             14);
    QCOMPARE(m_window->findChildren<QFocusFrame *>().size(), 1);

    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(m_window->minimumSize() != m_window->maximumSize()); // sizable

    QVERIFY(showActive());
    const QPoint offCentre = m_window->geometry().center()
                             - m_window->screen()->availableGeometry().center();
    QVERIFY2(offCentre.manhattanLength() <= 1, qPrintable(QStringLiteral("off centre by %1, %2")
                                                              .arg(offCentre.x())
                                                              .arg(offCentre.y())));

    const auto *tid = control<QLabel>("tid");
    QCOMPARE(tid->text(), QString());
    QCOMPARE(tid->frameShape(), QFrame::Box);
    QCOMPARE(tid->frameShadow(), QFrame::Plain);
    QCOMPARE(tid->lineWidth(), 1);
    QCOMPARE(tid->alignment(), Qt::AlignCenter);

    const auto timers = m_window->findChildren<IntervalTimer *>();
    QCOMPARE(timers.size(), 2);
    QCOMPARE(timers.at(0)->objectName(), QStringLiteral("Timer1"));
    QCOMPARE(timers.at(0)->interval(), 1000);
    QCOMPARE(timers.at(1)->objectName(), QStringLiteral("Timer2"));
    QCOMPARE(timers.at(1)->interval(), 2000);
}

void TestWindow::controlsKeepTheirPlaceOnResize()
{
    QVERIFY(showActive());
    const auto children = m_window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    QList<QRect> before;
    for (const QWidget *child : children)
        before.append(child->geometry());

    for (const QSize size : {QSize(700, 500), QSize(150, 100), QSize(353, 274)}) {
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        for (qsizetype i = 0; i < children.size(); ++i)
            QCOMPARE(children.at(i)->geometry(), before.at(i));
    }
}

void TestWindow::tabOrder()
{
    QVERIFY(showActive());
    QTRY_COMPARE(QApplication::focusWidget(), control<QWidget>("Drive1"));

    const QStringList expected = {"Dir1",  "File1",  "Drive2", "Dir2",  "File2",
                                  "copy1", "move1",  "erase1", "copy2", "move2",
                                  "erase2", "Command1", "Drive1"};
    QStringList seen;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(QApplication::focusWidget()->objectName());
    }
    QCOMPARE(seen, expected);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("Command1"));
    QCOMPARE(control<QLabel>("tid")->focusPolicy(), Qt::NoFocus);
}

void TestWindow::noDefaultButton()
{
    QVERIFY(showActive());
    QList<QSignalSpy *> spies;
    for (QPushButton *button : buttons()) {
        QVERIFY(!button->isDefault());
        spies.append(new QSignalSpy(button, &QPushButton::clicked));
    }
    auto clicks = [&spies] {
        QList<int> counts;
        for (QSignalSpy *spy : spies)
            counts.append(int(spy->count()));
        return counts;
    };

    // Enter and Esc where no button has the focus press nothing.
    QWidget *drive1 = control<QWidget>("Drive1");
    QTRY_COMPARE(QApplication::focusWidget(), drive1);
    QTest::keyClick(drive1, Qt::Key_Return);
    QTest::keyClick(drive1, Qt::Key_Escape);
    QCOMPARE(clicks(), QList<int>(7, 0));

    // Enter presses the focused button, Esc still none.
    auto *move2 = control<QPushButton>("move2");
    move2->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), move2);
    QTest::keyClick(move2, Qt::Key_Return);
    QTest::keyClick(move2, Qt::Key_Escape);
    QCOMPARE(clicks(), QList<int>({0, 0, 0, 0, 1, 0, 0}));

    // Only Exit has an access key.
    for (QPushButton *button : buttons())
        QCOMPARE(button->shortcut(), button->objectName() == "Command1"
                                         ? QKeySequence(Qt::ALT | Qt::Key_X)
                                         : QKeySequence());
    qDeleteAll(spies);
}

void TestWindow::exits_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QByteArray>("open"); // what stands open over the window meanwhile
    for (const char *open : {"nothing", "the Replace question", "a box"}) {
        QTest::addRow("Exit clicked, %s open", open) << 0 << QByteArray(open);
        QTest::addRow("access key Alt+x, %s open", open) << 1 << QByteArray(open);
        QTest::addRow("frame closed, %s open", open) << 2 << QByteArray(open);
    }
}

// Exit ends the program at any moment: an open question counts as Skip, an
// open box as OK.
void TestWindow::exits()
{
    QFETCH(int, way);
    QFETCH(QByteArray, open);
    // The question comes up for a file that stands in both panes'
    // directories; the box says that a file cannot be copied onto itself.
    TestDir top;
    QVERIFY(top.mkdir("sub") && top.write("a", "left") && top.write("sub/a", "right"));
    QVERIFY(QDir::setCurrent(QString::fromUtf8(top.path())));
    m_window.reset(new MainWindow);
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_top.path())));
    QVERIFY(showActive());
    if (open != "nothing") {
        if (open == "the Replace question")
            QVERIFY(readPath(control<DirList>("Dir2"), top.file("sub")));
        QTRY_VERIFY(selectFile(control<FileList>("File1"), "a"));
        QTest::mouseClick(control<QPushButton>("copy1"), Qt::LeftButton);
        QTRY_VERIFY(openBox());
        QVERIFY(control<QPushButton>("Command1")->isEnabled());
    }
    MainWindow *window = m_window.get();
    QTimer::singleShot(0, window, [window, way] {
        switch (way) {
        case 0:
            QTest::mouseClick(window->findChild<QPushButton *>("Command1"), Qt::LeftButton);
            break;
        case 1:
            // Where the keyboard is: in the box while one is open.
            QTest::keyClick(openBox() ? static_cast<QWidget *>(openBox()) : window, Qt::Key_X,
                            Qt::AltModifier);
            break;
        default:
            window->close();
            break;
        }
    });
    // Ends the event loop with a failure should the program not end.
    QTimer stuck;
    stuck.setSingleShot(true);
    connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(10000);

    QCOMPARE(QApplication::exec(), 0);
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QVERIFY(!window->isVisible());
    m_window.reset();
    QCOMPARE(top.read("sub/a"), QByteArray("right"));
}

// A box over the window holds every control but Exit, as a command does,
// until it is closed; then the focus is back where it was.
void TestWindow::boxHoldsAllButExit()
{
    TestDir top;
    QVERIFY(top.write("a", "left"));
    QVERIFY(QDir::setCurrent(QString::fromUtf8(top.path())));
    m_window.reset(new MainWindow);
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_top.path())));
    QVERIFY(showActive());
    auto *file1 = control<FileList>("File1");
    QTRY_VERIFY(selectFile(file1, "a"));

    // Both panes on one directory: a Copy would copy the file onto itself.
    QTest::mouseClick(control<QPushButton>("copy1"), Qt::LeftButton);
    QTRY_VERIFY(openBox());
    QMessageBox *box = openBox();
    QCOMPARE(box->windowTitle(), QStringLiteral("KV"));
    QCOMPARE(box->text(), QStringLiteral("\u2068a\u2069 was not copied: the source and the target are the same file."));
    QCOMPARE(box->icon(), QMessageBox::Warning);
    QCOMPARE(box->parentWidget(), m_window.get());
    for (const char *name : {"Drive1", "Dir1", "File1", "Drive2", "Dir2", "File2", "copy1",
                             "move1", "erase1", "copy2", "move2", "erase2"})
        QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
    QVERIFY(control<QPushButton>("Command1")->isEnabled());
    QCOMPARE(m_window->cursor().shape(), Qt::ArrowCursor);

    box->button(QMessageBox::Ok)->click();
    QTRY_VERIFY(control<QWidget>("copy1")->isEnabled());
    QCOMPARE(openBox(), nullptr);
    QVERIFY(file1->isEnabled());
    QTRY_COMPARE(m_window->focusWidget(), control<QWidget>("copy1"));
    QCOMPARE(top.read("a"), QByteArray("left"));
}

void TestWindow::transferButtons_data()
{
    // The left pane stays on the top directory and the right one moves into
    // sub; each pane has its own file selected when the button is clicked.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("left"); // the files on disk after the click
    QTest::addColumn<QStringList>("right");

    QTest::newRow("copy1") << "copy1" << QStringList{"a"} << QStringList{"a", "b"};
    QTest::newRow("move1") << "move1" << QStringList{} << QStringList{"a", "b"};
    QTest::newRow("erase1") << "erase1" << QStringList{} << QStringList{"b"};
    QTest::newRow("copy2") << "copy2" << QStringList{"a", "b"} << QStringList{"b"};
    QTest::newRow("move2") << "move2" << QStringList{"a", "b"} << QStringList{};
    QTest::newRow("erase2") << "erase2" << QStringList{"a"} << QStringList{};
}

void TestWindow::transferButtons()
{
    QFETCH(QString, button);
    QFETCH(QStringList, left);
    QFETCH(QStringList, right);

    // A fresh directory for each row, with the window started on it.
    TestDir top;
    QVERIFY(top.mkdir("sub") && top.write("a", "left file") && top.write("sub/b", "right file"));
    QVERIFY(QDir::setCurrent(QString::fromUtf8(top.path())));
    m_window.reset(new MainWindow);
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_top.path())));

    auto *file1 = control<FileList>("File1");
    auto *file2 = control<FileList>("File2");
    QVERIFY(readPath(control<DirList>("Dir2"), top.file("sub")));
    QTRY_COMPARE(file2->path(), top.file("sub"));
    QTRY_VERIFY(selectFile(file1, "a"));
    QTRY_VERIFY(selectFile(file2, "b"));

    // A command goes on after the click, its steps answered by workers.
    // Until its file operation ends, the window takes nothing but Exit and
    // shows the wait cursor; the lists are read again after that.
    QList<int> cursors;
    QObject watching;
    for (FileList *list : {file1, file2}) {
        connect(list->model(), &QAbstractItemModel::modelReset, &watching, [&] {
            cursors.append(m_window->cursor().shape());
        });
    }
    control<QPushButton>(button.toLatin1().constData())->click();
    QCOMPARE(m_window->cursor().shape(), Qt::WaitCursor);
    for (const char *name : {"Drive1", "Dir1", "File1", "Drive2", "Dir2", "File2", "copy1",
                             "move1", "erase1", "copy2", "move2", "erase2"})
        QVERIFY2(!control<QWidget>(name)->isEnabled(), name);
    QVERIFY(control<QPushButton>("Command1")->isEnabled());
    QTRY_COMPARE(cursors.size(), 2);
    QCOMPARE(cursors, QList<int>({Qt::ArrowCursor, Qt::ArrowCursor}));
    QVERIFY(control<QWidget>("File1")->isEnabled());

    QCOMPARE(QDir(QString::fromUtf8(top.path())).entryList(QDir::Files), left);
    QCOMPARE(QDir(QString::fromUtf8(top.file("sub"))).entryList(QDir::Files), right);
    QCOMPARE(fileNames(file1), left);
    QCOMPARE(fileNames(file2), right);
}

void TestWindow::panesFollowTheirLists()
{
    auto *dir1 = control<DirList>("Dir1");
    auto *file1 = control<FileList>("File1");
    auto *file2 = control<FileList>("File2");
    const QByteArray top = m_top.path();

    QVERIFY(readPath(control<DirList>("Dir2"), m_top.file("sub")));
    QTRY_COMPARE(file2->path(), m_top.file("sub"));
    QCOMPARE(file1->path(), top);

    // A change of Drive1 takes the left pane to that drive, and only it.
    auto *drive1 = control<DriveList>("Drive1");
    QTRY_VERIFY(!drive1->drive().isEmpty());
    emit drive1->changed();
    QTRY_COMPARE(file1->path(), drive1->drive());
    QCOMPARE(dir1->path(), drive1->drive());
    QCOMPARE(file2->path(), m_top.file("sub"));
}

void TestWindow::textFitsTheDesktopFont_data()
{
    QTest::addColumn<int>("points");
    // Qt's own default font, and what desktops commonly set.
    for (const int points : {9, 10, 11, 13})
        QTest::addRow("%d pt", points) << points;
}

void TestWindow::textFitsTheDesktopFont()
{
    QFETCH(int, points);
    const QFont standard = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    m_window.reset(new MainWindow);
    QVERIFY(showActive());

    for (QPushButton *button : buttons()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QVERIFY2(text.width() <= room.width() && text.height() <= room.height(),
                 qPrintable(QStringLiteral("%1: text %2x%3, room %4x%5")
                                .arg(button->objectName())
                                .arg(text.width()).arg(text.height())
                                .arg(room.width()).arg(room.height())));
    }

    // A directory three levels down shows its whole name.
    auto *dir1 = control<DirList>("Dir1");
    QVERIFY(readPath(dir1, m_top.path()));
    const int row = int(shownNames(dir1).lastIndexOf("Documents"));
    QVERIFY(row > 0);
    QVERIFY(dir1->model()->index(row, 0).data(DirTreeModel::LevelRole).toInt() >= 3);
    QCOMPARE(tooltipOver(dir1, row), QString());

    // The table's size at Qt's own font, more with a larger one.
    const QSize client = m_window->size();
    if (points == 9)
        QCOMPARE(client, QSize(353, 274));
    else
        QVERIFY(client.width() > 353 && client.height() > 274);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
