/*
 * Checks the file list widgets against real temporary directories: each test writes entries, reads
 * the directory through readPath, readAgain or waitForRead, then compares the shown names, the
 * selected entry's bytes, keyboard moves and tooltips. Name order is also checked directly through
 * platform::sortNames, and FileList and DirList are held to the same order.
 */
#include "navigation/dirlist.h"
#include "navigation/filelist.h"
#include "platform/devices/direntries.h"

#include "testdir.h"
#include "tooltip.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

class TestFileList : public QObject
{
    Q_OBJECT

private slots:
    void listsEveryFileSortedIgnoringCase();
    void namesSortAsPeopleRead_data();
    void namesSortAsPeopleRead();
    void fileAndDirectoryListsShareTheOrder();
    void startsOnWorkingDirectory();
    void unreadableDirectoryGivesNoEntries();
    void selectionIsTheEntrysBytes();
    void keysSelectTheEntryTheyLandOn_data();
    void keysSelectTheEntryTheyLandOn();
    void refreshReadsAgainAndKeepsSelection();
    void newPathClearsSelection();
    void cutNamesShowWholeInATooltip();
};

void TestFileList::listsEveryFileSortedIgnoringCase()
{
    TestDir dir;
    for (const QByteArray name : {"beta", "Alpha", ".hidden", "alpha2", "Zeta", "_under"})
        QVERIFY(dir.write(name, "x"));
    QVERIFY(dir.mkdir("a directory"));
    QVERIFY(dir.mkdir(".hidden dir"));
    QCOMPARE(::symlink("beta", dir.file("link to file").constData()), 0);
    QCOMPARE(::symlink("a directory", dir.file("link to dir").constData()), 0);
    QCOMPARE(::symlink("nowhere", dir.file("dangling").constData()), 0);
    QCOMPARE(::mkfifo(dir.file("fifo").constData(), 0644), 0);

    FileList list;
    QVERIFY(readPath(&list, dir.path()));

    QCOMPARE(list.path(), dir.path());
    // Directories and the link to one are left out, while the link to a file, the dangling link,
    // the fifo and dot files stay; "_under" sorts before the letters.
    QCOMPARE(shownNames(&list), (QByteArrayList{".hidden", "_under", "Alpha", "alpha2", "beta", "dangling",
                                          "fifo", "link to file", "Zeta"}));
}

void TestFileList::namesSortAsPeopleRead_data()
{
    QTest::addColumn<QByteArrayList>("expected");
    // Each row lists names in the order they must sort; here digit runs compare by value, so file9
    // comes before file10, and case is ignored, so File2 sits between file1 and file9.
    QTest::newRow("numbers by value")
        << QByteArrayList{"file1", "File2", "file9", "file10", "file100", "IMG_2", "IMG_10"};
    // Equal values fall back to bytes: a0 and a000 are both zero and "a0" is a prefix, so it comes
    // first; a001, a01 and a1 are all one and sort bytewise.
    QTest::newRow("leading zeros tie, then bytes")
        << QByteArrayList{"a0", "a000", "a001", "a01", "a1", "a2", "a10"};
    // Twenty nines come before a one with twenty zeros, so digit runs are not compared as 64-bit
    // integers.
    QTest::newRow("numbers past 64 bits")
        << QByteArrayList{"n99999999999999999999", "n100000000000000000000"};
    QTest::newRow("digits among punctuation and letters")
        << QByteArrayList{"a-1", "a1", "a1b", "a_1", "ab"};
    // With case ignored, B and b tie and the byte 'B' is lower, so B comes first.
    QTest::newRow("case ignored, ties by bytes")
        << QByteArrayList{"B", "b", "Ba", "bA", "ba", "c"};
    QTest::newRow("accents beside their letters")
        << QByteArrayList{"\xc3\x84pfel", "apple", "eagle", "Eclair", "elan", "\xc3\x89lan",
                          "\xc3\xa9lan", "\xc3\x96stlich", "Ostrich", "zebra"};
    QTest::newRow("compatibility forms beside their letters")
        << QByteArrayList{"\xef\xac\x81le", "film", "fox", "\xef\xbc\xa6ox"};
    // The invalid byte \xe9 puts "caf\xe9" after "cafes" and after the valid "café", while its
    // ASCII prefix still sorts with the other "caf" names.
    QTest::newRow("not UTF-8: ASCII part sorts, other bytes after the letters")
        << QByteArrayList{"cab", "cafe", "caf\xc3\xa9", "cafes", "caf\xe9", "caf\xe9" "1", "d"};
    QTest::newRow("not UTF-8 with numbers")
        << QByteArrayList{"\xff" "2", "\xff" "10"};
}

void TestFileList::namesSortAsPeopleRead()
{
    QFETCH(QByteArrayList, expected);
    // Any input order gives the same result: the order is total.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        QByteArrayList names = expected;
        std::shuffle(names.begin(), names.end(), random);
        platform::sortNames(names);
        QCOMPARE(names, expected);
    }
}

void TestFileList::fileAndDirectoryListsShareTheOrder()
{
    TestDir files, dirs;
    // Numbers, an accent and two spellings of bird that differ only in case, all in the order both
    // lists must show.
    const QByteArrayList expected{"2 beta", "10 alpha", "\xc3\x84pfel", "Bird", "bird", "zebra"};
    for (const QByteArray &name : expected)
        QVERIFY(files.write(name, "x") && dirs.mkdir(name));

    FileList fileList;
    QVERIFY(readPath(&fileList, files.path()));
    DirList dirList;
    QVERIFY(readPath(&dirList, dirs.path()));

    QCOMPARE(shownNames(&fileList), expected);
    // DirList may show rows ahead of these names, so only its last expected.size() rows are
    // compared.
    QCOMPARE(shownNames(&dirList).mid(shownNames(&dirList).size() - expected.size()), expected);
}

void TestFileList::startsOnWorkingDirectory()
{
    TestDir dir;
    QVERIFY(dir.write("here", "x"));
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(dir.path())));
    FileList list;
    // The working directory is restored right after construction, so the list must take its path
    // then, not when the read ends.
    QDir::setCurrent(before);
    QVERIFY(waitForRead(&list));

    QCOMPARE(list.path(), dir.path());
    QCOMPARE(shownNames(&list), QByteArrayList{"here"});
    QCOMPARE(list.selectedName(), QByteArray());
}

void TestFileList::unreadableDirectoryGivesNoEntries()
{
    TestDir dir;
    QVERIFY(dir.write("f", "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));

    // A failed read still records the path and empties the rows.
    QVERIFY(!readPath(&list, dir.file("missing")));

    QCOMPARE(list.path(), dir.file("missing"));
    QCOMPARE(list.model()->rowCount(), 0);
    QCOMPARE(list.selectedName(), QByteArray());
}

void TestFileList::selectionIsTheEntrysBytes()
{
    TestDir dir;
    // Both names display as "bad?" with a replacement character.
    QVERIFY(dir.write("bad\xff", "x"));
    QVERIFY(dir.write("bad\xef\xbf\xbd", "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    // Two rows, though the names look alike on screen.
    QCOMPARE(list.model()->rowCount(), 2);

    QByteArrayList picked;
    for (int row = 0; row < 2; ++row) {
        list.setCurrentIndex(list.model()->index(row, 0));
        picked.append(list.selectedName());
    }
    // Row order is not checked here, only that each row yields its own bytes.
    std::sort(picked.begin(), picked.end());
    QCOMPARE(picked, (QByteArrayList{"bad\xef\xbf\xbd", "bad\xff"}));
}

void TestFileList::keysSelectTheEntryTheyLandOn_data()
{
    QTest::addColumn<int>("focusRow");
    QTest::addColumn<int>("key");
    QTest::addColumn<QByteArray>("selected");
    QTest::newRow("down") << 0 << int(Qt::Key_Down) << QByteArray("b");
    QTest::newRow("up") << 2 << int(Qt::Key_Up) << QByteArray("b");
    QTest::newRow("end") << 0 << int(Qt::Key_End) << QByteArray("c");
    QTest::newRow("home on the focused first row") << 0 << int(Qt::Key_Home) << QByteArray("a");
    QTest::newRow("up on the focused first row") << 0 << int(Qt::Key_Up) << QByteArray("a");
    QTest::newRow("end on the focused last row") << 2 << int(Qt::Key_End) << QByteArray("c");
    // Row -1 gives an invalid index, so nothing has focus.
    QTest::newRow("end with nothing focused") << -1 << int(Qt::Key_End) << QByteArray("c");
    QTest::newRow("down with nothing focused") << -1 << int(Qt::Key_Down) << QByteArray("a");
}

void TestFileList::keysSelectTheEntryTheyLandOn()
{
    QFETCH(int, focusRow);
    QFETCH(int, key);
    QFETCH(QByteArray, selected);
    TestDir dir;
    for (const QByteArray name : {"a", "b", "c"})
        QVERIFY(dir.write(name, "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    list.show();
    // The keyboard focus sits on an entry that is not selected, or on none.
    list.selectionModel()->setCurrentIndex(list.model()->index(focusRow, 0),
                                           QItemSelectionModel::NoUpdate);
    QCOMPARE(list.currentIndex().row(), focusRow);
    QCOMPARE(list.selectedName(), QByteArray());

    QTest::keyClick(&list, Qt::Key(key));

    QCOMPARE(list.selectedName(), selected);
    // The focused row and the selection move together.
    QCOMPARE(list.currentIndex().data().toString().toUtf8(), selected);
}

void TestFileList::refreshReadsAgainAndKeepsSelection()
{
    TestDir dir;
    QVERIFY(dir.write("b", "x"));
    QVERIFY(dir.write("c", "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    // Row 1 is "c".
    list.setCurrentIndex(list.model()->index(1, 0));
    QCOMPARE(list.selectedName(), QByteArray("c"));

    QVERIFY(dir.write("a", "x"));
    QVERIFY(readAgain(&list));
    QCOMPARE(shownNames(&list), (QByteArrayList{"a", "b", "c"}));
    // The selection follows "c" by name, though a new entry moved it from row 1 to row 2.
    QCOMPARE(list.selectedName(), QByteArray("c"));

    QCOMPARE(::unlink(dir.file("c").constData()), 0);
    QVERIFY(readAgain(&list));
    QCOMPARE(shownNames(&list), (QByteArrayList{"a", "b"}));
    // Once the selected file is gone, nothing is selected.
    QCOMPARE(list.selectedName(), QByteArray());
}

void TestFileList::newPathClearsSelection()
{
    TestDir one, two;
    QVERIFY(one.write("same", "x"));
    QVERIFY(two.write("same", "x"));
    FileList list;
    QVERIFY(readPath(&list, one.path()));
    list.setCurrentIndex(list.model()->index(0, 0));

    // A name that also exists in the new directory does not carry the selection over.
    QVERIFY(readPath(&list, two.path()));

    QCOMPARE(list.selectedName(), QByteArray());
}

void TestFileList::cutNamesShowWholeInATooltip()
{
    TestDir dir;
    const QByteArray longName = "quarterly report for the board, final version 3 (approved).ods";
    QVERIFY(dir.write("short.txt", "x") && dir.write(longName, "x"));
    FileList list;
    QVERIFY(readPath(&list, dir.path()));
    list.resize(169, 110); // as in the window
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // At this width the long name is cut and its tooltip gives it whole; "short.txt" fits and gets
    // no tooltip.
    QCOMPARE(tooltipOver(&list, int(shownNames(&list).indexOf(longName))), QString::fromUtf8(longName));
    QCOMPARE(tooltipOver(&list, int(shownNames(&list).indexOf("short.txt"))), QString());
}

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
