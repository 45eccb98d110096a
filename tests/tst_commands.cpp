#include "transfer/commands.h"
#include "transfer/panes.h"
#include "transfer/transferjob.h"

#include "navigation/filelist.h"

#include "testdir.h"

#include <QAbstractItemModel>
#include <QTest>

#include <memory>

namespace {

// Runs a command to its end: a transfer goes on after the call, on its worker.
bool finish(transfer::TransferJob *started)
{
    const std::unique_ptr<transfer::TransferJob> job(started);
    return !job || QTest::qWaitFor([&] { return job->isFinished(); }, 20000);
}

void select(FileList *list, const QByteArray &name)
{
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data().toString().toUtf8() == name)
            list->setCurrentIndex(list->model()->index(row, 0));
    }
}

// The panes as the commands see them, with file lists only.
transfer::Panes filePanes(FileList *file1, FileList *file2)
{
    return {{1, nullptr, nullptr, file1}, {2, nullptr, nullptr, file2}};
}

// Two file lists on two temporary directories, as the window holds them.
struct TwoPanes
{
    TwoPanes()
    {
        file1.setPath(left.path());
        file2.setPath(right.path());
    }
    FileList *list(int pane) { return pane == 1 ? &file1 : &file2; }
    TestDir &dir(int pane) { return pane == 1 ? left : right; }

    TestDir left, right;
    FileList file1, file2;
    transfer::Panes model = filePanes(&file1, &file2);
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
    QVERIFY(p.left.write("f", "x"));
    const auto expand = [&](QByteArray text) {
        return text.replace("<l>", p.left.path()).replace("<r>", p.right.path());
    };
    QVERIFY(p.file1.setPath(expand(path1)));
    QVERIFY(p.file2.setPath(expand(path2)));
    select(&p.file1, "f");

    QCOMPARE(p.model.fullName(1), expand(full));
    QCOMPARE(p.model.targetName(1), expand(target));
}

void TestCommands::namesFollowTheSelection()
{
    TwoPanes p;
    QVERIFY(p.left.write("a", "x"));
    QVERIFY(p.left.write("b", "x"));
    p.file1.refresh();

    QCOMPARE(p.model.fullName(1), p.left.path() + '/');
    select(&p.file1, "a");
    QCOMPARE(p.model.fullName(1), p.left.file("a"));
    QCOMPARE(p.model.fullName(1), p.left.file("a"));
    QCOMPARE(p.model.targetName(1), p.right.file("a"));
    select(&p.file1, "b");
    QCOMPARE(p.model.fullName(1), p.left.file("b"));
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
    const int other = transfer::Panes::otherPane(pane);
    QVERIFY(p.dir(pane).write("report.txt", "the report"));
    QVERIFY(p.dir(pane).write("other", "x"));
    p.list(pane)->refresh();
    select(p.list(pane), "report.txt");

    QVERIFY(finish((moving ? transfer::move : transfer::copy)(p.model, pane)));

    QCOMPARE(p.dir(other).read("report.txt"), QByteArray("the report"));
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
    file1.setPath(dir.path());
    file2.setPath(dir.path());
    const transfer::Panes panes = filePanes(&file1, &file2);
    select(&file1, "doomed");

    QVERIFY(finish(transfer::erase(panes, 1)));

    QVERIFY(!dir.exists("doomed"));
    QCOMPARE(shownNames(&file1), QByteArrayList{"kept"});
    QCOMPARE(shownNames(&file2), QByteArrayList{"kept"});
}

void TestCommands::nothingSelectedChangesNothing()
{
    TwoPanes p;
    QVERIFY(p.left.write("f", "x"));
    QVERIFY(p.right.write("g", "x"));
    p.file1.refresh();
    p.file2.refresh();

    for (auto command : {transfer::copy, transfer::move, transfer::erase})
        QVERIFY(finish(command(p.model, 1)));

    QCOMPARE(TestDir::entries(p.left.path()), QByteArrayList{"f"});
    QCOMPARE(TestDir::entries(p.right.path()), QByteArrayList{"g"});
}

void TestCommands::sameDirectoryLeavesFileWhole()
{
    TestDir dir;
    QVERIFY(dir.write("precious", "every byte"));
    FileList file1, file2;
    file1.setPath(dir.path());
    file2.setPath(dir.path());
    const transfer::Panes panes = filePanes(&file1, &file2);
    select(&file1, "precious");
    QCOMPARE(panes.targetName(1), panes.fullName(1));

    QVERIFY(finish(transfer::copy(panes, 1)));
    QVERIFY(finish(transfer::move(panes, 1)));

    QCOMPARE(dir.read("precious"), QByteArray("every byte"));
    QCOMPARE(TestDir::entries(dir.path()), QByteArrayList{"precious"});
}

void TestCommands::failedCopyStillRefreshesBoth()
{
    TwoPanes p;
    TestMount disk;
    REQUIRE_MOUNT(disk);
    QVERIFY(p.file2.setPath(disk.path()));
    QVERIFY(disk.makeReadOnly());
    QVERIFY(p.left.write("f", "x"));
    p.file1.refresh();
    select(&p.file1, "f");
    // A file that appears behind the lists' backs shows once they are read again.
    QVERIFY(p.left.write("new", "x"));

    QVERIFY(finish(transfer::copy(p.model, 1)));

    QCOMPARE(shownNames(&p.file1), (QByteArrayList{"f", "new"}));
    QCOMPARE(shownNames(&p.file2), QByteArrayList());
    QCOMPARE(p.file1.selectedName(), QByteArray("f"));
}

void TestCommands::refreshesRunLeftThenRight()
{
    for (int pane : {1, 2}) {
        TwoPanes p;
        QByteArrayList order;
        connect(p.file1.model(), &QAbstractItemModel::modelReset, this, [&] { order.append("File1"); });
        connect(p.file2.model(), &QAbstractItemModel::modelReset, this, [&] { order.append("File2"); });
        for (auto command : {transfer::copy, transfer::move, transfer::erase})
            QVERIFY(finish(command(p.model, pane)));
        QCOMPARE(order, (QByteArrayList{"File1", "File2", "File1", "File2", "File1", "File2"}));
    }
}

void TestCommands::eraseOfNameThatIsNotUtf8()
{
    TwoPanes p;
    QVERIFY(p.left.write("bad\xff", "goes"));
    QVERIFY(p.left.write("bad\xef\xbf\xbd", "displays the same, stays"));
    p.file1.refresh();
    for (int row = 0; row < p.file1.model()->rowCount(); ++row) {
        p.file1.setCurrentIndex(p.file1.model()->index(row, 0));
        if (p.file1.selectedName() == "bad\xff")
            break;
    }
    QCOMPARE(p.file1.selectedName(), QByteArray("bad\xff"));

    QVERIFY(finish(transfer::copy(p.model, 1)));
    QCOMPARE(p.right.read("bad\xff"), QByteArray("goes"));
    QVERIFY(finish(transfer::erase(p.model, 1)));

    QCOMPARE(TestDir::entries(p.left.path()), QByteArrayList{"bad\xef\xbf\xbd"});
    QCOMPARE(p.left.read("bad\xef\xbf\xbd"), QByteArray("displays the same, stays"));
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
