/*
 * Checks that file names, mount points and labels reach the screen only as escaped plain text:
 * list and tree rows, the drive list, tooltips, message boxes, the replace question and the
 * progress dialog. initTestCase writes a small PNG and a file whose name is an img tag pointing at
 * it, then starts an inotify watch on the image. init runs before each test and fails if the watch
 * has seen the image opened or read, so a view that took a name for markup and loaded the image is
 * caught even where its own check missed it. readBox and labelsOf read the texts of a box's labels
 * and whether all of them are plain text. The question and dialog tests share their rows through
 * sentenceNames.
 */
#include "navigation/dirtreemodel.h"
#include "navigation/drivelist.h"
#include "navigation/filelist.h"
#include "navigation/messagebox.h"
#include "navigation/namedelegate.h"
#include "navigation/namelistmodel.h"
#include "navigation/shownname.h"
#include "platform/devices/fileinfo.h"
#include "platform/devices/volumes.h"
#include "transfer/replacequestion.h"
#include "transfer/transferjob.h"
#include "window/progressdialog.h"

#include "openbox.h"
#include "testdir.h"
#include "tooltip.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// Tells whether a file has been opened or read since the watch began, from
// the kernel's own record of it.
class OpenWatch
{
public:
    // IN_NONBLOCK keeps touched() from blocking when nothing happened; m_ok is true only when both
    // the inotify descriptor and the watch were made, and a failed init leaves m_fd negative so
    // the destructor closes nothing.
    explicit OpenWatch(const QByteArray &path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_ok = m_fd >= 0 && ::inotify_add_watch(m_fd, path.constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Copying is deleted because two copies would close the same descriptor twice.
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    bool isValid() const { return m_ok; }
    // True when the file was opened or read since the last look.
    bool touched() const
    {
        // The buffer is aligned for inotify_event records; each read consumes the events it
        // returns, which is why a second call reports only what happened after the first, and with
        // IN_NONBLOCK a read with nothing pending returns -1, giving false.
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
    bool m_ok = false;
};

// What a window shows in its labels, top to bottom, and whether each of them
// takes its text as plain text, whatever the text looks like.
struct Labels
{
    // Texts of the labels that have any, in the order findChildren returns them.
    QStringList texts;
    // Starts true and is ANDed with each label's format, so one label in rich or automatic format
    // makes it false.
    bool allPlain = true;
};

Labels labelsOf(const QWidget *window)
{
    Labels labels;
    const QList<QLabel *> children = window->findChildren<QLabel *>();
    for (const QLabel *label : children) {
        // Labels with no text, such as one holding only an icon, are left out of both fields.
        if (label->text().isEmpty())
            continue;
        labels.texts.append(readsAs(label));
        labels.allPlain = labels.allPlain && label->textFormat() == Qt::PlainText;
    }
    return labels;
}

// Runs `show`, which puts up a message box, then draws the box, reads its
// labels and closes it with `close`.
Labels readBox(const std::function<void()> &show, const std::function<void(QMessageBox *)> &close)
{
    // The box must still be open when show returns, or openBox finds nothing.
    show();
    QMessageBox *box = openBox();
    // Without a box the result is empty with allPlain true, so callers' checks on the number of
    // texts are what fail.
    if (!box)
        return {};
    // Drawing the box makes any label that read its text as markup load what it points at now,
    // where the watch can see it.
    box->grab();
    const Labels labels = labelsOf(box);
    // Closing before returning leaves no box open for the next test to find.
    close(box);
    return labels;
}

// A one-byte file last modified at `time` and `extraNsecs` nanoseconds.
platform::FileInfo modifiedAt(const QDateTime &time, qint64 extraNsecs = 0)
{
    platform::FileInfo info;
    info.size = 1;
    info.modified = time;
    // Nanoseconds since the epoch, from whole milliseconds times 1000000 plus the extra; e.g.
    // saved and extra 1000 against saved and extra 2000 show the same second yet differ by 1000
    // ns.
    info.modifiedNsecs = time.toMSecsSinceEpoch() * 1000000 + extraNsecs;
    info.regular = true;
    return info;
}

// U+2068 first strong isolate and U+2069 pop directional isolate, which the views put around a
// name inside other text.
const QString fsi = QStringLiteral("\u2068");
const QString pdi = QStringLiteral("\u2069");

} // namespace

// Lets FileInfo serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(platform::FileInfo)

class TestNames : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void rowsShowNamesAsText_data();
    void rowsShowNamesAsText();
    void differentNamesNeverShowAlike();
    void hiddenCharactersShowInPixels_data();
    void hiddenCharactersShowInPixels();
    void driveListShowsMountPointsAndLabelsAsText();

    void tooltipShowsNamesAsText();
    void messageBoxShowsMarkupAsText();
    void questionShowsNamesIsolated_data();
    void questionShowsNamesIsolated();
    void dialogShowsNamesIsolated_data();
    void dialogShowsNamesIsolated();

    void questionGivesSecondsAndWhichIsNewer_data();
    void questionGivesSecondsAndWhichIsNewer();
    void questionSizesTakeTheirPluralForm_data();
    void questionSizesTakeTheirPluralForm();

private:
    // Not a slot, so Qt Test never runs it as a test; both sentence _data functions call it to
    // declare the same columns and rows.
    void sentenceNames();

    // One directory for the whole class; files written in one test, such as the bidirectional
    // name, stay for those after it.
    TestDir m_dir;
    // A real image, which a name that is taken for markup would make the
    // window open and draw, and the name that points at it.
    QByteArray m_image;
    QByteArray m_markupName;
    // Held by pointer so the watch can be made in initTestCase, after the image exists.
    std::unique_ptr<OpenWatch> m_imageOpened;
};

void TestNames::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_image = m_dir.file("seen.png");
    // A 4 by 4 image is enough for a markup view to open and decode it.
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(QFile::decodeName(m_image), "PNG"));
    // A file name holds no slash, but markup reads one from &#47;.
    m_markupName = "<img src=\"" + QByteArray(m_image).replace("/", "&#47;") + "\">y.txt";
    QVERIFY(m_dir.write(m_markupName, "x"));
    // The watch starts only after the save, so writing the image is not counted as opening it.
    m_imageOpened = std::make_unique<OpenWatch>(m_image);
    QVERIFY(m_imageOpened->isValid());
}

void TestNames::init()
{
    // Fails this test for whatever an earlier one opened, as the watch keeps its events until
    // read.
    QVERIFY(!m_imageOpened->touched());
}

void TestNames::rowsShowNamesAsText_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    // Taking a QStringView lets rows give their expected text as u"" literals.
    const auto row = [](const char *title, const QByteArray &name, QStringView shown) {
        QTest::newRow(title) << name << shown.toString();
    };
    // Ordinary names show as they are, in any script.
    row("ASCII with spaces", "my  report .txt", u"my  report .txt");
    row("accents", "café déjà vu.odt", u"café déjà vu.odt");
    row("Greek and Cyrillic", "Αθήνα и Москва", u"Αθήνα и Москва");
    row("Hebrew", "שלום עולם.txt", u"שלום עולם.txt");
    row("Arabic", "تقرير.pdf", u"تقرير.pdf");
    row("Japanese", "日本語のファイル", u"日本語のファイル");
    row("outside the BMP", "\xf0\x9f\x98\x80 \xf0\x90\x8c\xb0", u"\U0001F600 \U00010330");
    row("the replacement character itself", "caf\xef\xbf\xbd.txt", u"caf\uFFFD.txt");
    // Control characters show as escapes.
    row("newline, tab, return", "a\nb\tc\rd", u"a\\nb\\tc\\rd");
    row("other C0 and DEL", "\x01\x1b[31mred\x7f", u"\\x01\\x1B[31mred\\x7F");
    row("C1", "a\xc2\x85z\xc2\x9b", u"a\\u0085z\\u009B");
    row("line and paragraph separators", "a\xe2\x80\xa8z\xe2\x80\xa9", u"a\\u2028z\\u2029");
    // Bytes that are not UTF-8 show as themselves.
    row("Latin-1 byte", "caf\xe9.txt", u"caf\\xE9.txt");
    row("cut sequence", "\xe2\x82!", u"\\xE2\\x82!");
    row("lone continuation", "\x80\xbf", u"\\x80\\xBF");
    row("overlong slash", "\xc0\xaf", u"\\xC0\\xAF");
    row("surrogate", "\xed\xa0\x80", u"\\xED\\xA0\\x80");
    row("past Unicode", "\xf4\x90\x80\x80", u"\\xF4\\x90\\x80\\x80");
    // Bidirectional formatting shows as escapes and turns nothing around.
    row("right-to-left override", "report\xe2\x80\xae" "fdp.exe", u"report\\u202Efdp.exe");
    row("embeddings and pop", "\xe2\x80\xaa" "a\xe2\x80\xab" "b\xe2\x80\xac\xe2\x80\xad",
        u"\\u202Aa\\u202Bb\\u202C\\u202D");
    row("isolates", "\xe2\x81\xa6" "a\xe2\x81\xa7" "b\xe2\x81\xa8" "c\xe2\x81\xa9",
        u"\\u2066a\\u2067b\\u2068c\\u2069");
    row("LRM, RLM, ALM", "a\xe2\x80\x8e" "b\xe2\x80\x8f" "c\xd8\x9c", u"a\\u200Eb\\u200Fc\\u061C");
    // A backslash shows doubled, so that no name can pass for an escape.
    // What a font draws as nothing, or as a blank, shows as an escape; past
    // U+FFFF with eight digits.
    const auto hidden = [&](const char *title, QStringView name, QStringView shown) {
        row(title, name.toUtf8(), shown);
    };
    hidden("soft hyphen", u"invoice\u00AD.pdf", u"invoice\\u00AD.pdf");
    hidden("combining grapheme joiner", u"invoice\u034F.pdf", u"invoice\\u034F.pdf");
    hidden("Hangul fillers", u"a\u115F\u1160b\u3164c\uFFA0", u"a\\u115F\\u1160b\\u3164c\\uFFA0");
    hidden("Khmer inherent vowels", u"a\u17B4\u17B5", u"a\\u17B4\\u17B5");
    hidden("Mongolian variation selectors", u"a\u180B\u180E\u180F", u"a\\u180B\\u180E\\u180F");
    hidden("zero-width space and joiners", u"in\u200Bvo\u200Cic\u200De",
           u"in\\u200Bvo\\u200Cic\\u200De");
    hidden("word joiner and invisible operators", u"a\u2060\u2061\u2064\u2065b",
           u"a\\u2060\\u2061\\u2064\\u2065b");
    hidden("deprecated format characters", u"a\u206A\u206Fb", u"a\\u206A\\u206Fb");
    hidden("variation selectors", u"a\uFE00\uFE0Fb", u"a\\uFE00\\uFE0Fb");
    hidden("byte order mark", u"\uFEFFinvoice.pdf", u"\\uFEFFinvoice.pdf");
    hidden("interlinear annotation", u"a\uFFF9b\uFFFB", u"a\\uFFF9b\\uFFFB");
    hidden("musical formatting", u"a\U0001D173\U0001D17A", u"a\\U0001D173\\U0001D17A");
    hidden("tags", u"a\U000E0001\U000E0041\U000E007F", u"a\\U000E0001\\U000E0041\\U000E007F");
    hidden("variation selectors supplement", u"a\U000E0100\U000E01EF",
           u"a\\U000E0100\\U000E01EF");
    hidden("reserved ignorables", u"a\uFFF0\U000E0000\U000E0FFF", u"a\\uFFF0\\U000E0000\\U000E0FFF");
    hidden("private use", u"a\uE000\uF8FF\U000F0000\U0010FFFD",
           u"a\\uE000\\uF8FF\\U000F0000\\U0010FFFD");
    hidden("noncharacters", u"a\uFDD0\uFDEF\uFFFE\uFFFF\U0001FFFE\U0010FFFF",
           u"a\\uFDD0\\uFDEF\\uFFFE\\uFFFF\\U0001FFFE\\U0010FFFF");
    // A combining mark sits on the letter before it; at the start of a name,
    // or after an escape, there is none of the name's own.
    hidden("combining marks inside", u"re\u0301sume\u0301 \u0915\u093F", u"re\u0301sume\u0301 \u0915\u093F");
    hidden("combining mark at the start", u"\u0301invoice.pdf", u"\\u0301invoice.pdf");
    // The mark at the start is escaped, but U+20DD follows the space, a character of the name, so
    // it stays as it is.
    hidden("spacing and enclosing marks at the start", u"\u093Fa \u20DD", u"\\u093Fa \u20DD");
    // Traced: U+0001 shows as \x01, the U+0301 after it has no letter of the name so it is
    // escaped, the backslash shows doubled, and the U+0301 after that is escaped again.
    hidden("combining mark after an escape", u"a\u0001\u0301\\\u0301", u"a\\x01\\u0301\\\\\\u0301");
    row("backslash", "a\\b", u"a\\\\b");
    row("text that reads as an escape", "caf\\xE9.txt", u"caf\\\\xE9.txt");
}

void TestNames::rowsShowNamesAsText()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    NameListModel files;
    files.setNames({name});
    DirTreeModel directories;
    directories.setTree({"/", name}, {name});

    // The same bytes are checked in the file list and in two tree rows, so all three views escape
    // alike.
    QCOMPARE(files.index(0).data().toString(), shown);
    QCOMPARE(directories.index(1).data().toString(), shown);
    QCOMPARE(directories.index(2).data().toString(), shown);
    // What a screen reader says is what the row shows.
    QCOMPARE(files.index(0).data(Qt::AccessibleTextRole).toString(), shown);
}

void TestNames::differentNamesNeverShowAlike()
{
    // Every name of one or two bytes, and names that would collide if an
    // escape could be told from the text it stands for.
    QSet<QByteArray> names = {"caf\xe9", "caf\xef\xbf\xbd", "caf\\xE9", "caf\\\\xE9", "caf\\\xe9",
                              "a\nb", "a\\nb", "a\\\nb", "\\u0085", "\\x85", "\xe2\x80\xae",
                              "\\u202E", "\\xE2\\x80\\xAE", "\\\xe2\x80\xae"};
    // first starts at 1 so no name begins with a NUL byte, and second 0 stands for a one-byte
    // name; leaving out the slash gives 254 one-byte and 64516 two-byte names, plus 14 longer
    // ones, 64784 in all.
    for (int first = 1; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            if (first == '/' || second == '/')
                continue;
            QByteArray name(1, char(first));
            if (second != 0)
                name += char(second);
            names.insert(name);
        }
    }
    NameListModel model;
    model.setNames(names.values());

    // Maps each shown text back to the name that gave it, so a clash reports both names in hex.
    QHash<QString, QByteArray> seen;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString shown = model.index(row).data().toString();
        // The name is taken from the model row, as the model need not keep the set's order.
        const QByteArray name = model.name(row);
        QVERIFY2(!seen.contains(shown),
                 qPrintable(QStringLiteral("%1 and %2 both show as %3")
                                .arg(QString::fromLatin1(name.toHex()),
                                     QString::fromLatin1(seen.value(shown).toHex()), shown)));
        seen.insert(shown, name);
    }
}

void TestNames::hiddenCharactersShowInPixels_data()
{
    // One character of each kind that a font may draw as nothing, set into a
    // name, at its start where it hides there.
    QTest::addColumn<char32_t>("character");
    QTest::addColumn<bool>("atStart");
    // These are set at index 7 of "invoice.pdf", between "invoice" and ".pdf".
    for (const char32_t c : {0x00ADu, 0x034Fu, 0x115Fu, 0x1160u, 0x17B4u, 0x17B5u, 0x180Bu, 0x180Eu,
                             0x180Fu, 0x200Bu, 0x200Cu, 0x200Du, 0x2060u, 0x2062u, 0x2064u, 0x206Au,
                             0x206Fu, 0x3164u, 0xFE00u, 0xFE0Fu, 0xFEFFu, 0xFFA0u, 0x1D173u,
                             0x1D17Au, 0xE0001u, 0xE0020u, 0xE0041u, 0xE007Fu, 0xE0100u, 0xE01EFu,
                             0xE0FFFu, 0xE000u, 0xF0000u, 0xFDD0u, 0xFFFFu})
        QTest::addRow("U+%04X", uint(c)) << c << false;
    // Marks that join the letter before them are tested only at the start, where the name has no
    // letter of its own.
    for (const char32_t c : {0x0301u, 0x0308u, 0x20DDu, 0x093Fu})
        QTest::addRow("U+%04X at the start", uint(c)) << c << true;
}

void TestNames::hiddenCharactersShowInPixels()
{
    QFETCH(char32_t, character);
    QFETCH(bool, atStart);
    // The list supplies the font and style the rows are drawn with.
    const FileList list;
    // A name drawn as a file list draws its rows, after an opening quote as
    // in a sentence, which a mark at the start could otherwise sit on.
    const auto drawn = [&](const QString &name) {
        NameListModel model;
        model.setNames({name.toUtf8()});
        NameDelegate delegate;
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.font = list.font();
        option.fontMetrics = QFontMetrics(list.font());
        // 400 pixels wide and two lines high, room for the name and its escapes.
        option.rect = QRect(0, 0, 400, option.fontMetrics.height() * 2);
        QImage image(option.rect.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(list.font());
        painter.drawText(QPoint(0, option.fontMetrics.ascent()), QStringLiteral("\""));
        // The row's rectangle starts after the quote's advance, so the name is drawn right after
        // it.
        option.rect.setLeft(option.fontMetrics.horizontalAdvance(u'"'));
        delegate.paint(&painter, option, model.index(0));
        return image;
    };

    const QString plain = QStringLiteral("invoice.pdf");
    QString hiding = plain;
    // fromUcs4 gives two UTF-16 units for code points past U+FFFF, e.g. U+1D173, so the whole
    // character is inserted.
    hiding.insert(atStart ? 0 : 7, QStringView(QChar::fromUcs4(character)));
    // The images are compared pixel by pixel; an escape drawn in the name's place makes them
    // differ.
    QVERIFY2(drawn(hiding) != drawn(plain),
             qPrintable(QStringLiteral("\"%1\" is drawn as \"%2\"").arg(navigation::shownName(hiding.toUtf8()), plain)));
}

void TestNames::driveListShowsMountPointsAndLabelsAsText()
{
    DriveList list;
    QSignalSpy read(&list, &DriveList::read);
    list.setVolumeSource([] {
        return QList<platform::Volume>{{"/", ""},
                                       {"/media/a\nb", "caf\xe9"},
                                       {"/mnt/report\xe2\x80\xae" "fdp", ""},
                                       {"/media/\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", "\xd7\x90"}};
    });
    // Waits through the event loop until the list has read the source and holds all four volumes.
    QTRY_VERIFY(!read.isEmpty() && list.count() == 4);

    // Mount point and label are each escaped and wrapped in their own isolate pair, inside the
    // brackets.
    QCOMPARE(list.itemText(1), fsi + "/media/a\\nb" + pdi + "  [" + fsi + "caf\\xE9" + pdi + "]");
    // With an empty label the row holds the escaped mount point alone, with no isolates or
    // brackets.
    QCOMPARE(list.itemText(2), QStringLiteral("/mnt/report\\u202Efdp"));
    // Right to left on both sides: each stays on its side of the brackets.
    const QString hebrew = QStringLiteral("/media/שלום"), alef = QStringLiteral("א");
    QCOMPARE(list.itemText(3), fsi + hebrew + pdi + "  [" + fsi + alef + pdi + "]");
}

void TestNames::tooltipShowsNamesAsText()
{
    const QByteArray bidiName = "quarterly report for the board, version\xe2\x80\xae" "fdp.exe";
    QVERIFY(m_dir.write(bidiName, "x"));
    FileList list;
    QVERIFY(readPath(&list, m_dir.path()));
    list.resize(169, 110); // as in the window
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const auto rowOf = [&](const QByteArray &name) {
        return static_cast<NameListModel *>(list.model())->rowOf(name);
    };

    // The tooltip is drawn below before the watch is read, so a tooltip that took the name for
    // markup would already have loaded the image.
    const QString markupTip = tooltipOver(&list, rowOf(m_markupName));
    QVERIFY(tooltipLabel());
    tooltipLabel()->grab();
    QVERIFY2(!m_imageOpened->touched(), "the tooltip opened the file its name points at");
    // The markup name comes back exactly as written, since it is shown as text.
    QCOMPARE(markupTip, QString::fromUtf8(m_markupName));

    // The override shows as an escape, so the end of the name does not turn around.
    QCOMPARE(tooltipOver(&list, rowOf(bidiName)),
             QStringLiteral("quarterly report for the board, version\\u202Efdp.exe"));
}

void TestNames::messageBoxShowsMarkupAsText()
{
    // decodeName gives the text for the name's bytes, the same text the box must show unchanged.
    const QString text = QFile::decodeName(m_markupName);
    const Labels shown =
        readBox([&] { navigation::showMessage(nullptr, "KV", text); },
                [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); });

    QVERIFY2(!m_imageOpened->touched(), "the message box opened the file its text points at");
    // Exactly one label holds text, and it is the name as written.
    QCOMPARE(shown.texts, QStringList{text});
    QVERIFY(shown.allPlain);
}

// Names inside a sentence: each shows escaped and isolated from the words
// around it, whatever its bytes say about markup or direction.
void TestNames::sentenceNames()
{
    QTest::addColumn<QByteArray>("directory");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shownDirectory");
    QTest::addColumn<QString>("shownName");
    const QByteArray here = m_dir.path();
    const QString shownHere = QFile::decodeName(here);
    QTest::newRow("markup") << here << m_markupName << shownHere << QString::fromUtf8(m_markupName);
    QTest::newRow("right-to-left override")
        << here << QByteArray("report\xe2\x80\xae" "fdp.exe") << shownHere
        << QStringLiteral("report\\u202Efdp.exe");
    // The name holds U+2069 then U+202E; both show escaped, so the name cannot close the isolate
    // it sits in.
    QTest::newRow("a name that pops the isolate")
        << here << QByteArray("x\xe2\x81\xa9\xe2\x80\xae" "y") << shownHere
        << QStringLiteral("x\\u2069\\u202Ey");
    QTest::newRow("right to left, as it should be")
        << here << QByteArray("\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d.txt") << shownHere
        << QStringLiteral("שלום.txt");
    // The directory part is escaped too, and both parts of the path are isolated separately.
    QTest::newRow("newline, in the directory too")
        << QByteArray("/srv/a\nb\xe2\x80\xae") << QByteArray("c\nd")
        << QStringLiteral("/srv/a\\nb\\u202E") << QStringLiteral("c\\nd");
}

void TestNames::questionShowsNamesIsolated_data()
{
    sentenceNames();
}

void TestNames::questionShowsNamesIsolated()
{
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, name);
    QFETCH(QString, shownDirectory);
    QFETCH(QString, shownName);
    // The same file info serves as both files, so only the names vary between rows.
    const platform::FileInfo file = modifiedAt(QDateTime(QDate(2026, 12, 13), QTime(4, 29, 31)));
    // Starts true so the check below passes only if the callback ran and got false from Skip.
    bool replaced = true;

    QObject receiver;
    const Labels shown = readBox(
        [&] {
            transfer::askReplace(nullptr, directory + '/' + name, file, file, &receiver,
                                 [&](bool replace) { replaced = replace; });
        },
        [](QMessageBox *box) { box->findChild<QPushButton *>("skip")->click(); });

    QVERIFY(!replaced);
    QVERIFY2(!m_imageOpened->touched(), "the question opened the file a name points at");
    // Two labels: the sentence with the names, and the details.
    QCOMPARE(shown.texts.size(), 2);
    QCOMPARE(shown.texts.first(), "A file named \"" + fsi + shownName + pdi
                                      + "\" already exists in " + fsi + shownDirectory + pdi + ".");
    QVERIFY(shown.allPlain);
}

void TestNames::dialogShowsNamesIsolated_data()
{
    sentenceNames();
}

void TestNames::dialogShowsNamesIsolated()
{
    QFETCH(QByteArray, directory);
    QFETCH(QByteArray, name);
    QFETCH(QString, shownName);
    // Never started: the dialog only shows what it is given.
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, directory + '/' + name,
                              m_dir.file("elsewhere"), platform::Replace::Never);
    QWidget window;
    // Parented to window, so it is deleted with it at the end of the test.
    auto *dialog = new ProgressDialog(&job, &window);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    dialog->grab();

    QVERIFY2(!m_imageOpened->touched(), "the dialog opened the file a name points at");
    // The title holds the file name alone, isolated, not its directory.
    const QString title = "Copying " + fsi + shownName + pdi;
    QCOMPARE(dialog->windowTitle(), title);
    const Labels shown = labelsOf(dialog);
    QCOMPARE(shown.texts, QStringList{title});
    QVERIFY(shown.allPlain);
}

void TestNames::questionGivesSecondsAndWhichIsNewer_data()
{
    QTest::addColumn<platform::FileInfo>("existing");
    QTest::addColumn<platform::FileInfo>("source");
    QTest::addColumn<QString>("existingTime");
    QTest::addColumn<QString>("sourceTime");
    QTest::addColumn<QString>("verdict");
    // In the German locale used below the time shows with its seconds, e.g. 13.12.26 04:29:31.
    const QDateTime saved(QDate(2026, 12, 13), QTime(4, 29, 31));
    const QString at31 = QStringLiteral("13.12.26 04:29:31");
    const QString at35 = QStringLiteral("13.12.26 04:29:35");
    const QString newer = QStringLiteral("The new file is newer.");
    const QString older = QStringLiteral("The existing file is newer.");
    QTest::newRow("new one saved 4 s later")
        << modifiedAt(saved) << modifiedAt(saved.addSecs(4)) << at31 << at35 << newer;
    QTest::newRow("existing one saved 4 s later")
        << modifiedAt(saved.addSecs(4)) << modifiedAt(saved) << at35 << at31 << older;
    // Both show 04:29:31; the verdict comes from the nanoseconds, 2000 against 1000.
    QTest::newRow("new one later within the second")
        << modifiedAt(saved, 1000) << modifiedAt(saved, 2000) << at31 << at31 << newer;
    // The existing file is 999999999 ns past the second, the new one 1 ns, so the existing one is
    // newer though both show the same second.
    QTest::newRow("existing one later within the second")
        << modifiedAt(saved, 999999999) << modifiedAt(saved, 1) << at31 << at31 << older;
    QTest::newRow("equally old")
        << modifiedAt(saved, 500) << modifiedAt(saved, 500) << at31 << at31
        << QStringLiteral("Both files were last modified at the same time.");
}

void TestNames::questionGivesSecondsAndWhichIsNewer()
{
    QFETCH(platform::FileInfo, existing);
    QFETCH(platform::FileInfo, source);
    QFETCH(QString, existingTime);
    QFETCH(QString, sourceTime);
    QFETCH(QString, verdict);
    // The default locale before the change, put back by the guard.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The guard restores it even when a failed check returns from the test early.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });

    QObject receiver;
    const Labels shown = readBox(
        [&] { transfer::askReplace(nullptr, m_dir.file("letter"), source, existing, &receiver, [](bool) {}); },
        [](QMessageBox *box) { box->findChild<QPushButton *>("skip")->click(); });

    QCOMPARE(shown.texts.size(), 2);
    // The details label holds one fact per line, so each line is looked for on its own.
    const QStringList lines = shown.texts.last().split(u'\n');
    const QByteArray question = shown.texts.last().toUtf8();
    QVERIFY2(lines.contains("Existing: 1 byte, modified " + existingTime), question.constData());
    QVERIFY2(lines.contains("New: 1 byte, modified " + sourceTime), question.constData());
    QVERIFY2(lines.contains(verdict), question.constData());
}

void TestNames::questionSizesTakeTheirPluralForm_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("unit");
    // Zero takes the plural, as every size here but exactly 1 does.
    QTest::newRow("empty") << qint64(0) << QStringLiteral("bytes");
    QTest::newRow("one byte") << qint64(1) << QStringLiteral("byte");
    QTest::newRow("two bytes") << qint64(2) << QStringLiteral("bytes");
    QTest::newRow("eleven bytes") << qint64(11) << QStringLiteral("bytes");
    // A size past the range of int that ends in 1 still takes the plural.
    QTest::newRow("past what an int holds, ending in 1") << qint64(5000000001) << QStringLiteral("bytes");
}

void TestNames::questionSizesTakeTheirPluralForm()
{
    QFETCH(qint64, size);
    QFETCH(QString, unit);
    // The number is formatted in the default locale, as the question prints it, so digit grouping
    // matches.
    const QString shown = QLocale().toString(size) + u' ' + unit;
    platform::FileInfo file = modifiedAt(QDateTime(QDate(2026, 12, 13), QTime(4, 29, 31)));
    file.size = size;
    QObject receiver;

    const Labels labels = readBox(
        [&] { transfer::askReplace(nullptr, m_dir.file("letter"), file, file, &receiver, [](bool) {}); },
        [](QMessageBox *box) { box->findChild<QPushButton *>("skip")->click(); });

    QCOMPARE(labels.texts.size(), 2);
    const QStringList lines = labels.texts.last().split(u'\n');
    // The existing file's line comes first in the details and holds its size with the unit.
    QVERIFY2(lines.first().startsWith("Existing: " + shown + ", modified "), qPrintable(lines.first()));
}

QTEST_MAIN(TestNames)
#include "tst_names.moc"
