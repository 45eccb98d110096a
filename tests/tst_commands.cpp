/*
 * Tests transfer::Command's copy, move and erase against real directories and mounts. TwoPanes
 * holds two temporary directories, a FileList on each and the transfer::Panes model over the two
 * lists. Each test writes files, reads the lists, selects a file, runs one command through finish
 * and then checks both the disk and what each list shows. Answerer polls for the replace question
 * and answers it, and TestMount and FatStick give full, read-only, pulled or FAT disks.
 * failureIsSaid checks the one sentence a failed command leaves in failure().
 */
#include "transfer/commands.h"
#include "transfer/panes.h"
#include "transfer/transferjob.h"

#include "navigation/filelist.h"

#include "fatstick.h"
#include "openbox.h"
#include "testdir.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QScopeGuard>

#include <unistd.h>

#include <memory>

namespace {

using Kind = transfer::Command::Kind;

// Runs a command to its end, both lists read again: its steps go on after
// the call, as their reads and its transfer answer. `failure` gets what the
// command would have the window say.
bool finish(Kind kind, const transfer::Panes &panes, int pane, QString *failure = nullptr)
{
    // The command borrows the panes by reference, and it lives only for this call.
    transfer::Command command(kind, panes, pane);
    QSignalSpy finished(&command, &transfer::Command::finished);
    command.start();
    // The spy is checked first because finished may already have been sent during start().
    // Otherwise the wait lasts up to 20 seconds, and a timeout returns false while failure is
    // still read.
    const bool ended = !finished.isEmpty() || finished.wait(20000);
    if (failure)
        *failure = command.failure();
    return ended;
}

// The uid of an ordinary user, who may not write where root may.
constexpr uid_t nobody = 65534;

// The panes as the commands see them, with file lists only.
transfer::Panes filePanes(FileList *file1, FileList *file2)
{
    // Panes 1 and 2, each with only its FileList set and its other two members null.
    return {{1, nullptr, nullptr, file1}, {2, nullptr, nullptr, file2}};
}

// Two file lists on two temporary directories, as the window holds them.
struct TwoPanes
{
    TwoPanes()
    {
        // False if either directory cannot be read; each test checks it before going on.
        ready = readPath(&file1, left.path()) && readPath(&file2, right.path());
    }
    // Any pane number other than 1 selects the right pane, and likewise in dir.
    FileList *list(int pane) { return pane == 1 ? &file1 : &file2; }
    TestDir &dir(int pane) { return pane == 1 ? left : right; }

    // The directories are declared before the lists, and the lists before model, which holds
    // pointers to file1 and file2. A copy of TwoPanes would keep pointing at the original's lists.
    TestDir left, right;
    FileList file1, file2;
    transfer::Panes model = filePanes(&file1, &file2);
    bool ready = false;
};

// Answers the replace question whenever one is up, by `answer` (the name of
// a button, "escape" or "close"), and keeps what it was asked.
class Answerer : public QObject
{
public:
    explicit Answerer(const QByteArray &answer) : m_answer(answer)
    {
        connect(&m_poll, &QTimer::timeout, this, &Answerer::answerIfAsked);
        // Keeps polling every 10 ms for as long as the Answerer lives, so one Answerer answers
        // every question raised in its scope.
        m_poll.start(10);
    }

    QStringList asked;
    QString defaultButton;

private:
    void answerIfAsked()
    {
        auto *box = openBox();
        // A box that is not shown is neither recorded nor answered.
        if (!box || !box->isVisible())
            return;
        asked.append(box->text() + '\n' + box->informativeText());
        // Records the default button's object name, or an empty string when the box has none.
        defaultButton = box->defaultButton() ? box->defaultButton()->objectName() : QString();
        if (m_answer == "escape")
            QTest::keyClick(box, Qt::Key_Escape);
        else if (m_answer == "close")
            box->close();
        else
            box->findChild<QPushButton *>(QString::fromLatin1(m_answer))->click();
    }

    QByteArray m_answer;
    QTimer m_poll;
};

} // namespace

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void namesAreJoinedAsTheyStand_data();
    void namesAreJoinedAsTheyStand();
    void namesFollowTheSelection();
    void copyAndMoveIntoTheOtherPane_data();
    void copyAndMoveIntoTheOtherPane();
    void eraseRefreshesBothPanes();
    void nothingSelectedChangesNothing();
    void sameDirectoryLeavesFileWhole();
    void failedCopyStillRefreshesBoth();
    void refreshesRunLeftThenRight();
    void eraseOfNameThatIsNotUtf8();
    void replaceQuestion_data();
    void replaceQuestion();
    void sameFileIsNeverAsked();
    void pulledDriveIsNeverWrittenThrough();
    void transfersOntoAStick_data();
    void transfersOntoAStick();
    void failureIsSaid_data();
    void failureIsSaid();
};

void TestCommands::namesAreJoinedAsTheyStand_data()
{
    QTest::addColumn<QByteArray>("path1");
    QTest::addColumn<QByteArray>("path2");
    QTest::addColumn<QByteArray>("full");
    QTest::addColumn<QByteArray>("target");
    // <l> and <r> stand for the two panes' directories.
    QTest::newRow("two directories") << QByteArray("<l>") << QByteArray("<r>")
                                     << QByteArray("<l>/f") << QByteArray("<r>/f");
    // The separator is added even when the path already ends in one: "<l>/" with "f" gives
    // "<l>//f".
    QTest::newRow("path ending in a separator") << QByteArray("<l>/") << QByteArray("<r>/")
                                                << QByteArray("<l>//f") << QByteArray("<r>//f");
    QTest::newRow("same directory") << QByteArray("<l>") << QByteArray("<l>")
                                    << QByteArray("<l>/f") << QByteArray("<l>/f");
}

void TestCommands::namesAreJoinedAsTheyStand()
{
    QFETCH(QByteArray, path1);
    QFETCH(QByteArray, path2);
    QFETCH(QByteArray, full);
    QFETCH(QByteArray, target);
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.write("f", "x"));
    // The text is taken by value, so replace changes only the copy it returns.
    const auto expand = [&](QByteArray text) {
        return text.replace("<l>", p.left.path()).replace("<r>", p.right.path());
    };
    QVERIFY(readPath(&p.file1, expand(path1)));
    QVERIFY(readPath(&p.file2, expand(path2)));
    selectFile(&p.file1, "f");

    QCOMPARE(p.model.fullName(1), expand(full));
    QCOMPARE(p.model.targetName(1), expand(target));
}

void TestCommands::namesFollowTheSelection()
{
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.write("a", "x"));
    QVERIFY(p.left.write("b", "x"));
    QVERIFY(readAgain(&p.file1));

    // With nothing selected, fullName is the pane's directory with a separator added.
    QCOMPARE(p.model.fullName(1), p.left.path() + '/');
    selectFile(&p.file1, "a");
    QCOMPARE(p.model.fullName(1), p.left.file("a"));
    QCOMPARE(p.model.fullName(1), p.left.file("a"));
    // The target joins the other pane's directory with the name selected here.
    QCOMPARE(p.model.targetName(1), p.right.file("a"));
    selectFile(&p.file1, "b");
    QCOMPARE(p.model.fullName(1), p.left.file("b"));
    // Pane 2 has nothing selected, so its target is the left directory with a separator added.
    QCOMPARE(p.model.targetName(2), p.left.path() + '/');
}

void TestCommands::copyAndMoveIntoTheOtherPane_data()
{
    QTest::addColumn<int>("pane");
    QTest::addColumn<bool>("moving");
    QTest::newRow("copy from the left") << 1 << false;
    QTest::newRow("copy from the right") << 2 << false;
    QTest::newRow("move from the left") << 1 << true;
    QTest::newRow("move from the right") << 2 << true;
}

void TestCommands::copyAndMoveIntoTheOtherPane()
{
    QFETCH(int, pane);
    QFETCH(bool, moving);
    TwoPanes p;
    QVERIFY(p.ready);
    // Maps 1 to 2 and 2 to 1.
    const int other = transfer::Panes::otherPane(pane);
    QVERIFY(p.dir(pane).write("report.txt", "the report"));
    // A second file, so the test can check that only the selected one is carried over.
    QVERIFY(p.dir(pane).write("other", "x"));
    QVERIFY(readAgain(p.list(pane)));
    selectFile(p.list(pane), "report.txt");

    QVERIFY(finish(moving ? Kind::Move : Kind::Copy, p.model, pane));

    QCOMPARE(p.dir(other).read("report.txt"), QByteArray("the report"));
    // The other list shows the new file without the test reading it again: the command refreshed
    // it.
    QCOMPARE(shownNames(p.list(other)), QByteArrayList{"report.txt"});
    QCOMPARE(p.dir(pane).exists("report.txt"), !moving);
    QCOMPARE(shownNames(p.list(pane)),
             moving ? QByteArrayList{"other"} : (QByteArrayList{"other", "report.txt"}));
}

void TestCommands::eraseRefreshesBothPanes()
{
    TestDir dir;
    QVERIFY(dir.write("doomed", "x"));
    QVERIFY(dir.write("kept", "x"));
    FileList file1, file2;
    QVERIFY(readPath(&file1, dir.path()));
    // Both lists show one directory, so an erase through one has to refresh the other as well.
    QVERIFY(readPath(&file2, dir.path()));
    const transfer::Panes panes = filePanes(&file1, &file2);
    selectFile(&file1, "doomed");

    QVERIFY(finish(Kind::Erase, panes, 1));

    QVERIFY(!dir.exists("doomed"));
    QCOMPARE(shownNames(&file1), QByteArrayList{"kept"});
    QCOMPARE(shownNames(&file2), QByteArrayList{"kept"});
}

void TestCommands::nothingSelectedChangesNothing()
{
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.write("f", "x"));
    QVERIFY(p.right.write("g", "x"));
    QVERIFY(readAgain(&p.file1));
    QVERIFY(readAgain(&p.file2));

    // Nothing is selected, yet each command must still finish.
    for (Kind command : {Kind::Copy, Kind::Move, Kind::Erase})
        QVERIFY(finish(command, p.model, 1));

    QCOMPARE(TestDir::entries(p.left.path()), QByteArrayList{"f"});
    QCOMPARE(TestDir::entries(p.right.path()), QByteArrayList{"g"});
}

void TestCommands::sameDirectoryLeavesFileWhole()
{
    TestDir dir;
    QVERIFY(dir.write("precious", "every byte"));
    FileList file1, file2;
    QVERIFY(readPath(&file1, dir.path()));
    QVERIFY(readPath(&file2, dir.path()));
    const transfer::Panes panes = filePanes(&file1, &file2);
    selectFile(&file1, "precious");
    // Source and target name one file, and neither a copy nor a move may truncate or remove it.
    QCOMPARE(panes.targetName(1), panes.fullName(1));

    QVERIFY(finish(Kind::Copy, panes, 1));
    QVERIFY(finish(Kind::Move, panes, 1));

    QCOMPARE(dir.read("precious"), QByteArray("every byte"));
    QCOMPARE(TestDir::entries(dir.path()), QByteArrayList{"precious"});
}

void TestCommands::failedCopyStillRefreshesBoth()
{
    TwoPanes p;
    QVERIFY(p.ready);
    TestMount disk;
    REQUIRE_MOUNT(disk);
    QVERIFY(readPath(&p.file2, disk.path()));
    // The right pane's disk turns read-only after its list is read, so the copy fails.
    QVERIFY(disk.makeReadOnly());
    QVERIFY(p.left.write("f", "x"));
    QVERIFY(readAgain(&p.file1));
    selectFile(&p.file1, "f");
    // A file that appears behind the lists' backs shows once they are read again.
    QVERIFY(p.left.write("new", "x"));

    QVERIFY(finish(Kind::Copy, p.model, 1));

    // Both lists were read again despite the failure, and the left one kept "f" selected.
    QCOMPARE(shownNames(&p.file1), (QByteArrayList{"f", "new"}));
    QCOMPARE(shownNames(&p.file2), QByteArrayList());
    QCOMPARE(p.file1.selectedName(), QByteArray("f"));
}

void TestCommands::refreshesRunLeftThenRight()
{
    for (int pane : {1, 2}) {
        TwoPanes p;
        QVERIFY(p.ready);
    QVERIFY(p.ready);
        QByteArrayList order;
        connect(p.file1.model(), &QAbstractItemModel::modelReset, this, [&] { order.append("File1"); });
        connect(p.file2.model(), &QAbstractItemModel::modelReset, this, [&] { order.append("File2"); });
        for (Kind command : {Kind::Copy, Kind::Move, Kind::Erase})
            QVERIFY(finish(command, p.model, pane));
        // Nothing is selected here, yet each of the three commands resets the left list and then
        // the right one, whichever pane it started from.
        QCOMPARE(order, (QByteArrayList{"File1", "File2", "File1", "File2", "File1", "File2"}));
    }
}

void TestCommands::eraseOfNameThatIsNotUtf8()
{
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.write("bad\xff", "goes"));
    // The second name is the UTF-8 form of U+FFFD, the character the invalid byte 0xff decodes to,
    // so the two names look alike on screen.
    QVERIFY(p.left.write("bad\xef\xbf\xbd", "displays the same, stays"));
    QVERIFY(readAgain(&p.file1));
    // Selects by comparing each row's raw bytes, because the shown text cannot tell the two names
    // apart.
    for (int row = 0; row < p.file1.model()->rowCount(); ++row) {
        p.file1.setCurrentIndex(p.file1.model()->index(row, 0));
        if (p.file1.selectedName() == "bad\xff")
            break;
    }
    QCOMPARE(p.file1.selectedName(), QByteArray("bad\xff"));

    QVERIFY(finish(Kind::Copy, p.model, 1));
    QCOMPARE(p.right.read("bad\xff"), QByteArray("goes"));
    QVERIFY(finish(Kind::Erase, p.model, 1));

    // Only the name with the invalid byte was erased; its look-alike is untouched.
    QCOMPARE(TestDir::entries(p.left.path()), QByteArrayList{"bad\xef\xbf\xbd"});
    QCOMPARE(p.left.read("bad\xef\xbf\xbd"), QByteArray("displays the same, stays"));
}

void TestCommands::replaceQuestion_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("copy, Replace") << QByteArray("copy") << QByteArray("replace") << true;
    QTest::newRow("copy, Skip") << QByteArray("copy") << QByteArray("skip") << false;
    QTest::newRow("copy, Esc") << QByteArray("copy") << QByteArray("escape") << false;
    QTest::newRow("move, Replace") << QByteArray("move") << QByteArray("replace") << true;
    QTest::newRow("move, Skip") << QByteArray("move") << QByteArray("skip") << false;
    QTest::newRow("move, closing the question") << QByteArray("move") << QByteArray("close") << false;
}

void TestCommands::replaceQuestion()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, answer);
    QFETCH(bool, replaced);
    // The draft is 29 bytes and signedFinal 16, and the question has to give both sizes.
    const QByteArray draft = "the new draft of it, 29 bytes", signedFinal = "OLD signed final";
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.write("letter", draft));
    QVERIFY(p.right.write("letter", signedFinal));
    QVERIFY(readAgain(&p.file1));
    QVERIFY(readAgain(&p.file2));
    selectFile(&p.file1, "letter");

    Answerer answerer(answer);
    QVERIFY(finish(command == "copy" ? Kind::Copy : Kind::Move, p.model, 1));

    QCOMPARE(answerer.asked.size(), 1);
    const QString question = answerer.asked.first();
    // The name stands in quotes, wrapped in the Unicode isolate marks U+2068 and U+2069.
    QVERIFY2(question.contains(u"\"\u2068letter\u2069\"") && question.contains("16 bytes")
                 && question.contains("29 bytes"),
             qPrintable(question));
    // Skip is the default button, so pressing Enter keeps the old file.
    QCOMPARE(answerer.defaultButton, QStringLiteral("skip"));
    QCOMPARE(p.right.read("letter"), replaced ? draft : signedFinal);
    const bool sourceGone = replaced && command == "move";
    // "<missing>" is what read gives here once a replacing move has taken the file.
    QCOMPARE(p.left.read("letter"), sourceGone ? QByteArray("<missing>") : draft);
    // The right directory holds only "letter", with nothing else left behind.
    QCOMPARE(TestDir::entries(p.right.path()), QByteArrayList{"letter"});
    QCOMPARE(shownNames(&p.file1), sourceGone ? QByteArrayList{} : QByteArrayList{"letter"});
}

void TestCommands::sameFileIsNeverAsked()
{
    // Two names of one file: in one directory both panes show, and a hard
    // link in the other pane's directory.
    for (bool linked : {false, true}) {
        TwoPanes p;
        QVERIFY(p.ready);
    QVERIFY(p.ready);
        QVERIFY(p.left.write("precious", "every byte"));
        if (linked)
            QVERIFY(::link(p.left.file("precious").constData(),
                           p.right.file("precious").constData()) == 0);
        else
            QVERIFY(readPath(&p.file2, p.left.path()));
        QVERIFY(readAgain(&p.file1));
        selectFile(&p.file1, "precious");

        Answerer answerer("replace");
        QVERIFY(finish(Kind::Copy, p.model, 1));
        QVERIFY(finish(Kind::Move, p.model, 1));

        // Neither command asked a question, since source and target are one file.
        QCOMPARE(answerer.asked, QStringList());
        QCOMPARE(p.left.read("precious"), QByteArray("every byte"));
        QCOMPARE(TestDir::entries(p.left.path()), QByteArrayList{"precious"});
        // The hard link in the right directory survives, as does the original name.
        QCOMPARE(TestDir::entries(p.right.path()), linked ? QByteArrayList{"precious"} : QByteArrayList{});
    }
}

// A stick pulled from under a pane leaves its bare mount point, a folder of
// the disk below, which must not take the files meant for the stick.
void TestCommands::pulledDriveIsNeverWrittenThrough()
{
    TwoPanes p;
    QVERIFY(p.ready);
    QVERIFY(p.left.mkdir("stick") && p.left.write("stick/below", "on the disk under the stick"));
    const QByteArray point = p.left.file("stick");
    // The 1 MiB mount hides the disk's own "below" under the mount point.
    TestMount stick("size=1m", point);
    REQUIRE_MOUNT(stick);
    QVERIFY(TestDir::writeFile(point + "/below", "on the stick"));
    QVERIFY(p.right.write("report", "r"));
    QVERIFY(readPath(&p.file1, point));
    QVERIFY(readAgain(&p.file2));
    selectFile(&p.file2, "report");
    selectFile(&p.file1, "below");
    QCOMPARE(p.file1.selectedName(), QByteArray("below"));
    // The list has not yet heard of the pull when Erase runs.
    p.file1.setFollowing(false);

    // From here on, the folder under the mount point is on the disk below.
    stick.unmount();
    Answerer skip("skip");
    QVERIFY(finish(Kind::Erase, p.model, 1));
    // The erase in pane 1 left pane 2's selection on "report".
    QCOMPARE(p.file2.selectedName(), QByteArray("report"));
    QVERIFY(finish(Kind::Copy, p.model, 2));
    // The copy and the move carry "report" from the right pane into the bare mount point, and
    // neither may land there.
    QVERIFY(finish(Kind::Move, p.model, 2));

    QCOMPARE(TestDir::entries(point), QByteArrayList{"below"});
    QCOMPARE(TestDir::readFile(point + "/below"), QByteArray("on the disk under the stick"));
    QCOMPARE(p.right.read("report"), QByteArray("r"));
    // No question came up, and the folder still holds only the disk's file, unchanged.
    QCOMPARE(skip.asked, QStringList());
    // The pane shows the pulled drive's directory as empty.
    QCOMPARE(p.file1.path(), point);
    QCOMPARE(shownNames(&p.file1), QByteArrayList{});
}

void TestCommands::transfersOntoAStick_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<bool>("fromStick");
    QTest::newRow("copy onto the stick") << QByteArray("copy") << false;
    QTest::newRow("move onto the stick") << QByteArray("move") << false;
    QTest::newRow("move within the stick") << QByteArray("move") << true;
}

// A FAT stick has no hard links, and FUSE takes no flags for a rename: a
// transfer that may not replace anything still goes through.
void TestCommands::transfersOntoAStick()
{
    QFETCH(QByteArray, command);
    QFETCH(bool, fromStick);
    FatStick stick;
    REQUIRE_STICK(stick);
    TwoPanes p;
    QVERIFY(p.ready);
    // With fromStick, the source is on the stick too, so the move is a rename within the FAT
    // filesystem.
    const QByteArray from = fromStick ? stick.path() + "/from" : p.left.path();
    const QByteArray to = stick.path() + "/to";
    // mkpath, because the source directory may lie inside the stick.
    QVERIFY(QDir().mkpath(QString::fromUtf8(from)) && QDir().mkdir(QString::fromUtf8(to)));
    QVERIFY(TestDir::writeFile(from + "/note", "on the stick"));
    QVERIFY(readPath(&p.file1, from));
    QVERIFY(readPath(&p.file2, to));
    selectFile(&p.file1, "note");

    QVERIFY(finish(command == "copy" ? Kind::Copy : Kind::Move, p.model, 1));

    QCOMPARE(TestDir::readFile(to + "/note"), QByteArray("on the stick"));
    QCOMPARE(TestDir::entries(to), QByteArrayList{"note"});
    QCOMPARE(TestDir::entries(from), command == "copy" ? QByteArrayList{"note"} : QByteArrayList{});
}

void TestCommands::failureIsSaid_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("fault");
    QTest::addColumn<QString>("said");
    // The file name as the messages give it, wrapped in the isolate marks.
    const QString f = QStringLiteral("\u2068f\u2069");
    const auto row = [&](const char *name, const char *command, const char *fault, const QString &said) {
        QTest::newRow(name) << QByteArray(command) << QByteArray(fault) << said;
    };
    row("copy of 5 MiB onto a full disk", "copy", "full disk", f + " was not copied: the disk is full.");
    row("move of 5 MiB onto a full disk", "move", "full disk", f + " was not moved: the disk is full.");
    row("copy onto a read-only disk", "copy", "read-only target",
        f + " was not copied: the disk is read-only.");
    row("erase on a read-only disk", "erase", "read-only source",
        f + " was not erased: the disk is read-only.");
    row("copy, as an ordinary user, into a directory only root may write", "copy", "ordinary user",
        f + " was not copied: permission was denied.");
    row("erase, as an ordinary user, from a directory only root may write", "erase", "ordinary user",
        f + " was not erased: permission was denied.");
    row("copy with Replace, another file put there meanwhile", "copy", "target replaced",
        f + " was not copied: another file now stands where it was to go.");
    row("copy into a pane whose drive was pulled", "copy", "target pulled",
        f + " was not copied: the drive is no longer there.");
    row("erase in a pane whose drive was pulled", "erase", "source pulled",
        f + " was not erased: the drive is no longer there.");
    row("copy onto itself", "copy", "same file",
        f + " was not copied: the source and the target are the same file.");
    row("move onto itself", "move", "same file",
        f + " was not moved: the source and the target are the same file.");
    row("copy onto a directory of that name", "copy", "directory in the way",
        f + " was not copied: a directory of that name stands where it was to go.");
    row("erase of a file gone meanwhile", "erase", "source gone",
        f + " was not erased: it is no longer there.");
    // What the user chose, or did not ask for, is no failure.
    row("copy, Skip on the question", "copy", "skip", {});
    row("copy, nothing selected", "copy", "nothing selected", {});
    row("move, nothing selected", "move", "nothing selected", {});
    row("erase, nothing selected", "erase", "nothing selected", {});
    row("copy done", "copy", "none", {});
}

// Every failure of a command the user asked for comes with one sentence that
// names the file and says why, from real faults: a silent failure reads as
// success.
void TestCommands::failureIsSaid()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, fault);
    QFETCH(QString, said);
    const Kind kind = command == "copy" ? Kind::Copy : command == "move" ? Kind::Move : Kind::Erase;
    TwoPanes p;
    QVERIFY(p.ready);
    // 5 << 20 is 5242880 bytes, 5 MiB, which cannot fit on the 1 MiB mount below.
    QVERIFY(p.left.write("f", fault == "full disk" ? pattern(5 << 20) : QByteArray("x")));
    QVERIFY(readAgain(&p.file1));
    std::unique_ptr<TestMount> disk;
    if (fault.startsWith("full") || fault.startsWith("read-only") || fault.endsWith("pulled")) {
        // A fault on the source puts the mount under the left pane; every other fault puts it
        // under the right one.
        const bool source = fault.startsWith("read-only source") || fault == "source pulled";
        // 1 MiB for the full disk, 256 KiB for the other mounts.
        disk = std::make_unique<TestMount>(fault == "full disk" ? "size=1m" : "size=256k");
        REQUIRE_MOUNT(*disk);
        if (source)
            QVERIFY(TestDir::writeFile(disk->path() + "/f", "x"));
        QVERIFY(readPath(source ? &p.file1 : &p.file2, disk->path()));
        if (fault.startsWith("read-only"))
            QVERIFY(disk->makeReadOnly());
        if (fault.endsWith("pulled")) {
            // The lists have not yet heard of the pull when the command runs.
            p.file1.setFollowing(false);
            p.file2.setFollowing(false);
            // The unmount happens after the lists were read, so they still show the vanished
            // files.
            disk->unmount();
        }
    }
    if (fault == "same file")
        QVERIFY(readPath(&p.file2, p.left.path()));
    if (fault == "directory in the way")
        QVERIFY(p.right.mkdir("f"));
    if (fault == "skip" || fault == "target replaced")
        QVERIFY(p.right.write("f", "old"));
    if (fault != "nothing selected")
        QVERIFY(selectFile(&p.file1, "f"));
    if (fault == "source gone")
        QVERIFY(::unlink(p.left.file("f").constData()) == 0);

    // Another program puts a file where the one the user agreed to replace
    // stood, while the question is up.
    QTimer answer;
    // Acts on the first box only and then stops polling. For "target replaced" it renames another
    // file onto "f" before clicking Replace, so the file the user agreed to replace is gone.
    connect(&answer, &QTimer::timeout, this, [&] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        answer.stop();
        if (fault == "target replaced") {
            QVERIFY(p.right.write("other", "another file"));
            QVERIFY(::rename(p.right.file("other").constData(), p.right.file("f").constData()) == 0);
        }
        box->findChild<QPushButton *>(fault == "skip" ? "skip" : "replace")->click();
    });
    answer.start(10);

    // An ordinary user: root writes anywhere. The saved uid lets the test
    // be root again once the command is over.
    const bool ordinary = fault == "ordinary user";
    if (ordinary) {
        // For erase the left directory becomes 0555, so nothing may be removed from it. For copy
        // it stays readable, and the right directory, at 0555, takes no new file.
        QVERIFY(::chmod(p.left.path().constData(), kind == Kind::Erase ? 0555 : 0755) == 0);
        QVERIFY(::chmod(p.right.path().constData(), 0555) == 0);
        // Real and effective uid become the ordinary user while the saved uid stays root. That is
        // what lets setresuid(0, 0, 0) later return to root.
        if (::setresuid(nobody, nobody, 0) != 0)
            QSKIP("no ordinary user can be taken on here (needs root outside a user namespace)");
    }
    // If a check inside the test returns early, the guard still makes the test root again.
    auto beRoot = qScopeGuard([&] {
        if (ordinary)
            QVERIFY(::setresuid(0, 0, 0) == 0);
    });
    QString failure;
    QVERIFY(finish(kind, p.model, 1, &failure));
    // The guard is dismissed so that root is taken back here, where a failure to do so can be
    // reported.
    beRoot.dismiss();
    if (ordinary)
        QVERIFY(::setresuid(0, 0, 0) == 0);

    // The sentence, or its absence, must match the row exactly.
    QCOMPARE(failure, said);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
