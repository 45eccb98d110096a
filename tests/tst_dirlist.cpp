/*
 * Drives a DirList through readPath and through simulated keys and mouse clicks on real directory
 * trees made in a TestDir, then checks the rows its model shows, their LevelRole depth, the
 * current and selected row, path() and when changed or readEnded fire. The helpers read the model
 * back as display text or levels, find a row by its text, or find a row's centre on screen for
 * clicks. Each test builds its own tree, so none depends on another's state. Tests that send real
 * events show the widget and wait for it to be exposed before sending keys or clicks.
 */
#include "navigation/dirlist.h"
#include "navigation/dirtreemodel.h"
#include "platform/paths.h"

#include "testdir.h"
#include "tooltip.h"

#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Display text of every row in column 0, in model order; tests compare the whole list, so both the
// rows and their order are checked.
QStringList shownRows(const DirList &list)
{
    QStringList rows;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        rows.append(list.model()->index(row, 0).data().toString());
    return rows;
}

// LevelRole of every row, in the same order as shownRows, so the two lists line up row for row.
QList<int> levels(const DirList &list)
{
    QList<int> result;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        result.append(list.model()->index(row, 0).data(DirTreeModel::LevelRole).toInt());
    return result;
}

// The rows that stand for the components of `path`, from the root down.
QStringList ancestorRows(const QByteArray &path)
{
    // Starts with the root row, then adds one row per non-empty component, so leading or doubled
    // slashes add nothing: for "/tmp/x/here" the rows are "/", "tmp", "x", "here". Components are
    // decoded with QFile::decodeName to match the model's display text.
    QStringList rows{QStringLiteral("/")};
    for (const QByteArray &part : path.split('/')) {
        if (!part.isEmpty())
            rows.append(QFile::decodeName(part));
    }
    return rows;
}

int rowShowing(const DirList &list, const QString &text)
{
    // lastIndexOf, because children come after all ancestors, so a child named like an ancestor is
    // found among the children; -1 when no row shows the text.
    return shownRows(list).lastIndexOf(text);
}

QPoint centreOf(const DirList &list, int row)
{
    // Centre of the row's visual rectangle, in viewport coordinates, which is where QTest mouse
    // events sent to viewport() must land.
    return list.visualRect(list.model()->index(row, 0)).center();
}

// What the window system delivers for a double click: a press and release,
// then the double click itself.
void doubleClick(DirList &list, int row)
{
    // Both events aim at the same point, so the double click falls on the row the first click made
    // current.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, row));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, row));
}

} // namespace

// Each slot builds its own directories and DirList; a slot ending in _data supplies the rows that
// the slot of the same name reads with QFETCH.
class TestDirList : public QObject
{
    Q_OBJECT

private slots:
    void showsAncestorsCurrentAndSortedSubdirectories();
    void pathIsCleanedByName_data();
    void pathIsCleanedByName();
    void unopenableDirectoryLeavesTheList_data();
    void unopenableDirectoryLeavesTheList();
    void changedRaisedAtOnceOnlyWhenThePathMoves();
    void rootChildrenHaveOneSeparator();
    void keyboardMovesHighlightAndEnterOpens();
    void clickHighlightsAndDoubleClickOpens();
    void namesKeepTheirBytes();
    void failedOpenPutsTheHighlightBack_data();
    void failedOpenPutsTheHighlightBack();
    void deepTreesStillShowNames();
};

// Mixed-case names, a hidden directory and links to a directory and to a file check several rules
// at once: hidden entries are listed, the order ignores case (Alpha before beta), and a link shows
// only when it leads to a directory, so "link" appears while "filelink" and file.txt do not.
void TestDirList::showsAncestorsCurrentAndSortedSubdirectories()
{
    TestDir dir;
    QVERIFY(dir.mkdir("here"));
    for (const char *name : {"here/beta", "here/Alpha", "here/gamma", "here/.hidden"})
        QVERIFY(dir.mkdir(name));
    QVERIFY(dir.write("here/file.txt", "x"));
    QCOMPARE(::symlink("gamma", dir.file("here/link").constData()), 0);
    QCOMPARE(::symlink("file.txt", dir.file("here/filelink").constData()), 0);

    DirList list;
    QVERIFY(readPath(&list, dir.file("here")));
    const QStringList ancestors = ancestorRows(dir.file("here"));
    const QStringList children{".hidden", "Alpha", "beta", "gamma", "link"};
    QCOMPARE(shownRows(list), ancestors + children);

    // Indented as a tree: each ancestor one step deeper, the children one below the current.
    const int depth = int(ancestors.size());
    // For a path of three components, depth is 4 (the root plus three), so ancestors get levels 0,
    // 1, 2, 3 and each child gets 4.
    QList<int> expected;
    for (int level = 0; level < depth; ++level)
        expected.append(level);
    // Five children, all one level below the current directory, which is the last ancestor row.
    expected += QList<int>(5, depth);
    QCOMPARE(levels(list), expected);

    // The current directory is the highlighted row.
    QCOMPARE(list.currentIndex().row(), depth - 1);
    // Both current and selected, so the highlighted row is the current directory at row depth - 1.
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
}

// Each written form must end at the expected directory: "a/b/../b/.." goes a/b, then a, then a/b,
// then a, each ".." dropping the component before it.
void TestDirList::pathIsCleanedByName_data()
{
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("trailing separator") << QByteArray("a/b/") << QByteArray("a/b");
    QTest::newRow("doubled separators") << QByteArray("a//b") << QByteArray("a/b");
    QTest::newRow("dot") << QByteArray("a/./b/.") << QByteArray("a/b");
    QTest::newRow("dot dot") << QByteArray("a/b/../b/..") << QByteArray("a");
}

void TestDirList::pathIsCleanedByName()
{
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, expected);
    TestDir dir;
    QVERIFY(dir.mkdir("a") && dir.mkdir("a/b"));

    DirList list;
    // An absolute path to a directory that exists, so the read succeeds and path() holds the
    // cleaned form, not the written one.
    QVERIFY(readPath(&list, dir.path() + '/' + written));
    QCOMPARE(list.path(), dir.file(expected));

    // A relative path is taken from the working directory.
    const QByteArray saved = platform::currentDirectory();
    // The working directory is changed so that the written form, now relative, is resolved against
    // the test directory.
    QCOMPARE(::chdir(dir.path().constData()), 0);
    // Moving to the root first makes the next read a real move from elsewhere, not a reread of the
    // same directory.
    QVERIFY(readPath(&list, "/"));
    const bool moved = readPath(&list, written);
    // Restored before any check on the result, because a failing check returns from the function
    // and would leave the process in the test directory for later tests.
    QCOMPARE(::chdir(saved.constData()), 0);
    QVERIFY(moved);
    QCOMPARE(list.path(), dir.file(expected));
}

// Ways a name can fail to open as a directory: absent, a regular file, removed after the list
// opened its parent, a dangling symlink, a path through a file, and an empty path.
void TestDirList::unopenableDirectoryLeavesTheList_data()
{
    QTest::addColumn<QByteArray>("name");

    QTest::newRow("missing") << QByteArray("nothing-here");
    QTest::newRow("a file") << QByteArray("plain");
    QTest::newRow("removed") << QByteArray("gone");
    QTest::newRow("link to nowhere") << QByteArray("dangling");
    QTest::newRow("inside a file") << QByteArray("plain/sub");
    QTest::newRow("empty") << QByteArray();
}

void TestDirList::unopenableDirectoryLeavesTheList()
{
    QFETCH(QByteArray, name);
    TestDir dir;
    QVERIFY(dir.mkdir("start") && dir.mkdir("start/sub") && dir.mkdir("gone"));
    QVERIFY(dir.write("plain", "x"));
    QCOMPARE(::symlink("nothing-here", dir.file("dangling").constData()), 0);

    DirList list;
    QVERIFY(readPath(&list, dir.file("start")));
    // Removed only after the list has read start, so the directory existed when the list last
    // looked.
    QCOMPARE(::rmdir(dir.file("gone").constData()), 0);
    // Snapshot of the rows, so the check below proves a failed read leaves the model untouched.
    const QStringList before = shownRows(list);
    QSignalSpy changed(&list, &DirList::changed);

    // A failed read returns false and must leave path, rows and the changed count as they were.
    QVERIFY(!readPath(&list, name.isEmpty() ? QByteArray() : dir.file(name)));
    QCOMPARE(list.path(), dir.file("start"));
    QCOMPARE(shownRows(list), before);
    QCOMPARE(changed.count(), 0);
}

void TestDirList::changedRaisedAtOnceOnlyWhenThePathMoves()
{
    TestDir dir;
    QVERIFY(dir.mkdir("one") && dir.mkdir("two"));
    DirList list;
    QVERIFY(readPath(&list, dir.file("one")));
    QByteArray seen;
    // The slot runs while readPath is still going; recording path() there shows the path is
    // already updated when changed fires.
    connect(&list, &DirList::changed, &list, [&] { seen = list.path(); });
    QSignalSpy changed(&list, &DirList::changed);

    QVERIFY(readPath(&list, dir.file("two")));
    QCOMPARE(changed.count(), 1); // raised as the list moved, before the read ended
    QCOMPARE(seen, dir.file("two"));

    // Writing the same directory again reads it again but is no change.
    QVERIFY(dir.mkdir("two/new"));
    QVERIFY(readPath(&list, dir.file("two/")));
    QCOMPARE(changed.count(), 1);
    // "new" was made after the first read, so it shows only if "two/" was read again even though
    // it cleans to the same path and raised no changed.
    QVERIFY(shownRows(list).contains("new"));
}

// At the root the only ancestor is "/" at row 0, so Down reaches the first child, and the opened
// path must be "/" plus its name with no doubled separator.
void TestDirList::rootChildrenHaveOneSeparator()
{
    DirList list;
    QVERIFY(readPath(&list, "/"));
    QCOMPARE(list.currentIndex().row(), 0);
    QVERIFY(list.model()->rowCount() > 1);
    QTest::keyClick(&list, Qt::Key_Down);
    // Turned back into bytes with QFile::encodeName, the inverse of the decoding used for display,
    // so the path compares against the file system name.
    const QByteArray child = QFile::encodeName(list.currentIndex().data().toString());
    QTest::keyClick(&list, Qt::Key_Return);
    QTRY_COMPARE(list.path(), "/" + child);
}

void TestDirList::keyboardMovesHighlightAndEnterOpens()
{
    TestDir dir;
    QVERIFY(dir.mkdir("top") && dir.mkdir("top/a") && dir.mkdir("top/b") && dir.mkdir("top/c"));
    DirList list;
    QVERIFY(readPath(&list, dir.file("top")));
    list.show();
    list.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &DirList::changed);
    // Row of the current directory, the last ancestor; the children a, b and c follow it.
    const int current = list.currentIndex().row();

    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.currentIndex().row(), current + 1);
    // End reaches the last row, the child c, since children come after every ancestor.
    QTest::keyClick(&list, Qt::Key_End);
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("c"));
    QTest::keyClick(&list, Qt::Key_Home);
    QCOMPARE(list.currentIndex().row(), 0);
    QTest::keyClick(&list, Qt::Key_Down);
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
    QCOMPARE(changed.count(), 0); // moving the highlight opens nothing
    QCOMPARE(list.path(), dir.file("top"));

    // End then Up lands on b, the middle child; Enter here and Return below, so both keys are
    // shown to open.
    QTest::keyClick(&list, Qt::Key_End);
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Enter);
    // QTRY_COMPARE polls until the path matches or times out, because the open may finish after
    // keyClick returns.
    QTRY_COMPARE(list.path(), dir.file("top/b"));
    QCOMPARE(changed.count(), 1);

    // Up from the current row is the parent.
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("b"));
    // After opening b, b is the last ancestor row, so the row above it is top, and Return opens
    // it; changed counts each move.
    QTest::keyClick(&list, Qt::Key_Up);
    QTest::keyClick(&list, Qt::Key_Return);
    QTRY_COMPARE(list.path(), dir.file("top"));
    QCOMPARE(changed.count(), 2);
}

void TestDirList::clickHighlightsAndDoubleClickOpens()
{
    TestDir dir;
    QVERIFY(dir.mkdir("top") && dir.mkdir("top/sub"));
    DirList list;
    QVERIFY(readPath(&list, dir.file("top")));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QSignalSpy changed(&list, &DirList::changed);
    const int sub = rowShowing(list, "sub");

    // A single click only moves the highlight; path and changed stay as they were.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, sub));
    QCOMPARE(list.currentIndex().row(), sub);
    QCOMPARE(list.path(), dir.file("top"));
    QCOMPARE(changed.count(), 0);

    doubleClick(list, sub);
    QTRY_COMPARE(list.path(), dir.file("top/sub"));
    QCOMPARE(changed.count(), 1);

    // An ancestor opens by double click as well.
    doubleClick(list, 0);
    // Row 0 is the root, since ancestors start there, so this opens "/".
    QTRY_COMPARE(list.path(), QByteArray("/"));
}

// Directory names whose bytes are not valid UTF-8 must be opened by their own bytes and shown with
// the odd byte escaped, as the expected \xFC text shows.
void TestDirList::namesKeepTheirBytes()
{
    TestDir dir;
    const QByteArray latin1 = "caf\xe9";
    QVERIFY(dir.mkdir(latin1) && dir.mkdir(latin1 + "/d\xfc"));
    DirList list;
    QVERIFY(readPath(&list, dir.file(latin1)));
    // The last row is the only child, since children follow the ancestors.
    list.setCurrentIndex(list.model()->index(list.model()->rowCount() - 1, 0));
    QTest::keyClick(&list, Qt::Key_Return);
    QTRY_COMPARE(list.path(), dir.file(latin1 + "/d\xfc"));
    QCOMPARE(list.currentIndex().data().toString(), QStringLiteral("d\\xFC"));
}

void TestDirList::failedOpenPutsTheHighlightBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<bool>("byMouse");
    QTest::newRow("removed, Enter") << "removed" << false;
    QTest::newRow("removed, double click") << "removed" << true;
    QTest::newRow("replaced by a file, Enter") << "file" << false;
}

void TestDirList::failedOpenPutsTheHighlightBack()
{
    QFETCH(QString, fault);
    QFETCH(bool, byMouse);
    TestDir dir;
    QVERIFY(dir.mkdir("top") && dir.mkdir("top/a") && dir.mkdir("top/b"));
    DirList list;
    QVERIFY(readPath(&list, dir.file("top")));
    list.show();
    list.setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const int current = list.currentIndex().row();
    QSignalSpy changed(&list, &DirList::changed);

    // Taken away behind the list's back, before the list hears of it.
    QCOMPARE(::rmdir(dir.file("top/b").constData()), 0);
    // For this row a regular file takes b's name, so the row still names something, but it is no
    // directory.
    if (fault == "file")
        QVERIFY(dir.write("top/b", "x"));
    const int b = rowShowing(list, QStringLiteral("b"));
    // b sits two rows below the current directory, after a, and is the last child, so End reaches
    // it.
    QCOMPARE(b, current + 2);
    // readEnded is awaited rather than changed, because a failed open raises no changed.
    QSignalSpy ended(&list, &DirList::readEnded);
    if (byMouse) {
        doubleClick(list, b);
    } else {
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.currentIndex().row(), b);
        QTest::keyClick(&list, Qt::Key_Return);
    }

    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(list.path(), dir.file("top"));
    QCOMPARE(changed.count(), 0);
    // The highlight goes back to the current directory's row, and that row alone is selected,
    // rather than staying on the row that failed.
    QCOMPARE(list.currentIndex().row(), current);
    QVERIFY(list.selectionModel()->isSelected(list.currentIndex()));
    QCOMPARE(list.selectionModel()->selectedRows().size(), 1);
}

void TestDirList::deepTreesStillShowNames()
{
    // Ten levels and more below the root, at the window's width.
    TestDir dir;
    QByteArray deep = "top";
    QVERIFY(dir.mkdir(deep));
    // Adds level1, level2 and so on until the whole path, test directory included, holds ten
    // slashes; with a test directory of two slashes, eight levels are added.
    while (deep.count('/') + dir.path().count('/') < 10) {
        deep += "/level" + QByteArray::number(deep.count('/') + 1);
        QVERIFY(dir.mkdir(deep));
    }
    const QByteArray longName = "a subdirectory whose name is far too long for the list.d";
    QVERIFY(dir.mkdir(deep + "/Documents") && dir.mkdir(deep + "/" + longName));
    DirList list;
    QVERIFY(readPath(&list, dir.file(deep)));
    // A narrow size, so deep indentation leaves little room: the long name cannot fit, while
    // Documents does.
    list.resize(169, 96);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    const int documents = rowShowing(list, QStringLiteral("Documents"));
    QVERIFY(list.model()->index(documents, 0).data(DirTreeModel::LevelRole).toInt() >= 10);
    // A name that fits is shown whole, with no tooltip; one that does not
    // is shown whole in its tooltip.
    QCOMPARE(tooltipOver(&list, documents), QString());
    // The current directory's row, named by the last level, also fits and gets no tooltip.
    QCOMPARE(tooltipOver(&list, list.currentIndex().row()), QString());
    QCOMPARE(tooltipOver(&list, rowShowing(list, QString::fromUtf8(longName))),
             QString::fromUtf8(longName));
}

// QTEST_MAIN rather than the GUI-less form, since DirList is a widget and needs an application
// object with a GUI.
QTEST_MAIN(TestDirList)
#include "tst_dirlist.moc"
