/*
 * Checks the program's translations in two ways. The Linguist source files are parsed by
 * readMessages and checked by faults for unfinished messages, lost placeholders and lost or
 * clashing access keys; checksCatchABrokenTranslation feeds small hand-written files to those same
 * checks to prove that each one fires. The other tests install a language with Translated or
 * Language, which stays in force while that object lives. They then build the main window, the
 * replace question, a failed copy's sentence or a child process, and compare what is shown with
 * QCoreApplication::translate. Most data functions share languageTable, one row per .ts file
 * found. initTestCase must run first, since the windows read the working directory.
 */
#include "platform/clock.h"
#include "transfer/failure.h"
#include "transfer/replacequestion.h"
#include "transfer/transferjob.h"
#include "window/commandline.h"
#include "window/language.h"
#include "window/layouttable.h"
#include "window/mainwindow.h"

#include "openbox.h"
#include "pseudotranslator.h"
#include "runkelvarn.h"
#include "testdir.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleOptionButton>
#include <QXmlStreamReader>

#include <memory>

namespace {

// The directory of the source .ts files, given at build time; the compiled .qm files are looked
// for separately, in the resources.
const QString tsDir = QStringLiteral(KELVARN_TRANSLATIONS_DIR);

// The languages that have a Linguist file, as their files name them: de, pt_BR...
QStringList languages()
{
    QStringList found;
    // mid(8) drops "kelvarn_" and chopped(3) drops ".ts", so "kelvarn_pt_BR.ts" gives "pt_BR".
    for (const QString &file : QDir(tsDir).entryList({QStringLiteral("kelvarn_*.ts")}, QDir::Files))
        found.append(file.mid(8).chopped(3));
    return found;
}

QString tsFile(const QString &language)
{
    // The inverse of languages(): "de" gives tsDir + "/kelvarn_de.ts".
    return tsDir + QStringLiteral("/kelvarn_") + language + QStringLiteral(".ts");
}

// The language given, or the pseudo-language read from the German file's
// source texts, installed for as long as this lives.
class Translated
{
public:
    // Exactly one of the two members is set, so isLoaded can tell which kind of language it holds
    // by which pointer is non-null.
    explicit Translated(const QString &language)
    {
        if (language != u"pseudo") {
            m_language = std::make_unique<Language>(QLocale(language));
            return;
        }
        m_pseudo = std::make_unique<PseudoTranslator>();
        // The pseudo-translator is installed only when the German sources load; otherwise nothing
        // is installed, and isLoaded reports an empty translator.
        if (m_pseudo->loadSources(tsFile(QStringLiteral("de"))))
            QCoreApplication::installTranslator(m_pseudo.get());
    }
    bool isLoaded() const { return m_language ? m_language->isTranslated() : !m_pseudo->isEmpty(); }

private:
    // Owned here, so the installed translation ends when a test's Translated goes out of scope,
    // before the next data row.
    std::unique_ptr<Language> m_language;
    // Deleting a QTranslator takes it out of the application, which ends the pseudo-language with
    // this object.
    std::unique_ptr<PseudoTranslator> m_pseudo;
};

// Skips a language that no installed font can show: its widths would be the
// widths of boxes.
#define SKIP_WITHOUT_FONT_FOR(language)                                                        \
    do {                                                                                       \
        const auto system = writingSystem(language);                                           \
        if (system != QFontDatabase::Any && QFontDatabase::families(system).isEmpty())         \
            QSKIP("no installed font shows this language (Debian: fonts-wqy-microhei)");       \
    } while (false)

// Only these two languages need a font of their own; every other name, "pseudo" included, gives
// Any, which the skip macro never skips.
QFontDatabase::WritingSystem writingSystem(const QString &language)
{
    if (language == u"zh_CN")
        return QFontDatabase::SimplifiedChinese;
    if (language == u"ja")
        return QFontDatabase::Japanese;
    return QFontDatabase::Any;
}

// The room a button's style leaves its text, as it draws it.
QRect textRoom(QPushButton *button)
{
    // Built the way the button paints itself, so the rectangle is the one its text is really drawn
    // in.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    // The style may lay out an auto-default button's contents differently, so the option has to
    // carry that feature as the button's own painting does.
    if (button->autoDefault())
        option.features |= QStyleOptionButton::AutoDefaultButton;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

// Asks whatever translators are installed at the time of the call, so the tests compare with the
// current language and not with fixed text; the comment has to match the source's disambiguation
// exactly.
QString translated(const char *context, const char *source, const char *comment = nullptr)
{
    return QCoreApplication::translate(context, source, comment);
}

// A one-byte file's facts, as the question shows them.
platform::FileInfo oneByte(const QDateTime &modified)
{
    // Both files of the question are one byte, so only their times differ, and the question has to
    // say which one is newer.
    platform::FileInfo info;
    info.size = 1;
    info.modified = modified;
    // Milliseconds times a million: the part below a millisecond is always zero. For example, 1500
    // ms gives 1,500,000,000 ns.
    info.modifiedNsecs = modified.toMSecsSinceEpoch() * 1000000;
    info.regular = true;
    return info;
}

// One message of a Linguist file: its source and its translations, one a
// plural form.
struct Message
{
    QString context;
    QString source;
    QString type; // "unfinished", "vanished", "obsolete" or empty once done
    // One entry for a plain translation, one per numerusform for a plural message, in file order;
    // empty when the translation has no text.
    QStringList translations;
};

// Walks the start elements only. A context's name sets the context of every message after it, and
// source, translation and numerusform fill the message appended last, so they must appear inside a
// message.
QList<Message> readMessages(QXmlStreamReader &xml)
{
    QList<Message> messages;
    QString context;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"message") {
            messages.append({context, {}, {}, {}});
        } else if (xml.name() == u"source") {
            messages.last().source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            messages.last().type = xml.attributes().value(QLatin1String("type")).toString();
            // Reads a single token rather than calling readElementText, which stops with an error
            // at a numerusform child. Only non-blank character data counts as a singular
            // translation, so <translation></translation> leaves the list empty.
            if (xml.readNext() == QXmlStreamReader::Characters && !xml.isWhitespace())
                messages.last().translations.append(xml.text().toString());
        } else if (xml.name() == u"numerusform") {
            messages.last().translations.append(xml.readElementText());
        }
    }
    return messages;
}

// The placeholders of a text, sorted: %1, %L2, %n.
QStringList placeholders(const QString &text)
{
    // Compiled once and matched globally. "%1 of %L2" gives "%1" and "%L2"; %L1 and %1 count as
    // different placeholders.
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d+|n)"));
    QStringList found;
    for (auto match = placeholder.globalMatch(text); match.hasNext();)
        found.append(match.next().captured());
    // Sorted, so word order may change between languages while a missing or doubled placeholder
    // still differs: "%1 %1" is not "%1".
    found.sort();
    return found;
}

// The access keys that a text marks, "&&" being a plain ampersand.
QString accessKeys(const QString &text)
{
    QString keys;
    // Stops one short of the end, so a trailing lone ampersand marks nothing. Keys are lowercased:
    // "Ü&berspringen" gives "b" and "E&&x&it" gives "i".
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text.at(at) != u'&')
            continue;
        if (text.at(at + 1) != u'&')
            keys += text.at(at + 1).toLower();
        // Skips the character after the ampersand, so in "&&x" the second ampersand marks nothing
        // and x is not a key.
        ++at;
    }
    return keys;
}

// What is wrong with the translations of a Linguist file: a message left
// unfinished or no longer in the code, a placeholder lost or doubled, an
// access key lost, added or clashing with another of its context.
QStringList faults(const QList<Message> &messages)
{
    QStringList found;
    QHash<QString, QString> keysOfContext;
    for (const Message &message : messages) {
        // The message as it is named in every fault line, e.g. c: "Close".
        const QString where = message.context + QStringLiteral(": \"") + message.source + u'"';
        // A message gets a single line when it carries any type or has no translation. The word is
        // its type, or "empty" when it has no type.
        if (!message.type.isEmpty() || message.translations.isEmpty())
            found.append(where + QStringLiteral(" is ") + (message.type.isEmpty() ? QStringLiteral("empty") : message.type));
        // Each plural form is checked on its own, so a form that drops %n is caught even when
        // another form keeps it.
        for (const QString &translation : message.translations) {
            if (placeholders(translation) != placeholders(message.source))
                found.append(where + QStringLiteral(" has the placeholders of \"") + translation + u'"');
            const QString keys = accessKeys(translation);
            // Only the number of keys is compared, so a translation may mark a different letter
            // than the source does.
            if (keys.size() != accessKeys(message.source).size())
                found.append(where + QStringLiteral(" has the access keys of \"") + translation + u'"');
            // A key is checked against the keys gathered so far in this context, earlier plural
            // forms included, before this translation's own keys are added.
            for (const QChar key : keys) {
                if (keysOfContext[message.context].contains(key))
                    found.append(where + QStringLiteral(": its access key ") + key + QStringLiteral(" clashes"));
            }
            keysOfContext[message.context] += keys;
        }
    }
    return found;
}

} // namespace

class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void linguistFileIsSound_data();
    void linguistFileIsSound();
    void checksCatchABrokenTranslation_data();
    void checksCatchABrokenTranslation();
    void everyLanguageIsBuiltIn();
    void englishStaysAsItIs_data();
    void englishStaysAsItIs();
    void followsTheSystemLocale();
    void windowFits_data();
    void windowFits();
    void pseudoLanguageReachesEveryText();
    void replaceQuestion_data();
    void replaceQuestion();
    void failureSentence_data();
    void failureSentence();
    void commandLine_data();
    void commandLine();

private:
    void languageTable();

    // Scratch directory that becomes the working directory for the whole test case.
    TestDir m_top;
};

void TestTranslations::initTestCase()
{
    // The window's lists start on the working directory.
    QVERIFY(m_top.isValid());
    QVERIFY(QDir::setCurrent(QString::fromUtf8(m_top.path())));
    // Needs at least nine languages; the message names tsDir, so a wrong directory shows at once.
    QVERIFY2(languages().size() >= 9, qPrintable(tsDir));
}

void TestTranslations::languageTable()
{
    QTest::addColumn<QString>("language");
    // Each row is tagged with the language name, e.g. "pt_BR".
    for (const QString &language : languages())
        QTest::newRow(qPrintable(language)) << language;
}

void TestTranslations::linguistFileIsSound_data()
{
    languageTable();
}

void TestTranslations::linguistFileIsSound()
{
    QFETCH(QString, language);
    QFile file(tsFile(language));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    const QList<Message> messages = readMessages(xml);
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // Guards against a file that parses as nearly empty, since faults reports nothing for no
    // messages.
    QVERIFY(messages.size() > 30);
    const QStringList found = faults(messages);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void TestTranslations::checksCatchABrokenTranslation_data()
{
    QTest::addColumn<QString>("messages");
    QTest::addColumn<QString>("fault");
    const auto row = [](const char *name, const char *translations, const char *fault) {
        QTest::newRow(name) << QString::fromUtf8(translations) << QString::fromUtf8(fault);
    };
    // Ersetzen marks r and Überspringen marks b, so no key clashes and no line is expected.
    row("sound", R"(<message><source>%1 of %2</source><translation>%1 von %2</translation></message>
                    <message><source>&amp;Replace</source><translation>&amp;Ersetzen</translation></message>
                    <message><source>&amp;Skip</source><translation>Ü&amp;berspringen</translation></message>)", "");
    row("placeholder lost", R"(<message><source>%1 of %2</source><translation>%1 von</translation></message>)",
        "placeholders");
    row("placeholder doubled", R"(<message><source>Copying %1</source><translation>%1 %1</translation></message>)",
        "placeholders");
    // The first form keeps %n and the second drops it, so the sorted placeholders of "Dateien"
    // differ from the source's.
    row("plural form without %n", R"(<message numerus="yes"><source>%n file(s)</source>
        <translation><numerusform>%n Datei</numerusform><numerusform>Dateien</numerusform></translation></message>)",
        "placeholders");
    row("access key lost", R"(<message><source>E&amp;xit</source><translation>Beenden</translation></message>)",
        "access keys");
    // Both translations mark s in context c, so the second one clashes with the first.
    row("access keys clash", R"(<message><source>&amp;Replace</source><translation>&amp;Sostituisci</translation></message>
                                <message><source>&amp;Skip</source><translation>&amp;Salta</translation></message>)",
        "clashes");
    row("unfinished", R"(<message><source>Close</source><translation type="unfinished">Schließen</translation></message>)",
        "unfinished");
    row("gone from the code", R"(<message><source>Close</source><translation type="vanished">Schließen</translation></message>)",
        "vanished");
    row("empty", R"(<message><source>Close</source><translation></translation></message>)", "empty");
}

// The checks above find each kind of fault they look for, and only that.
void TestTranslations::checksCatchABrokenTranslation()
{
    QFETCH(QString, messages);
    QFETCH(QString, fault);
    // Wraps the rows in a context named c, so every message has a context and the clash check sees
    // them together.
    QXmlStreamReader xml(QStringLiteral("<TS><context><name>c</name>") + messages
                         + QStringLiteral("</context></TS>"));
    const QStringList found = faults(readMessages(xml));
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    if (fault.isEmpty())
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    else
        QVERIFY2(found.size() == 1 && found.first().contains(fault), qPrintable(found.join(u'\n')));
}

// Every Linguist file is compiled into the program, which loads it by the
// locale's name, and the region-less name finds it as well.
void TestTranslations::everyLanguageIsBuiltIn()
{
    for (const QString &language : languages()) {
        QVERIFY2(QFile::exists(QStringLiteral(":/translations/kelvarn_%1.qm").arg(language)),
                 qPrintable(language));
        // Built and destroyed in each pass of the loop, so only one language is installed at a
        // time.
        const Language loaded{QLocale(language)};
        QVERIFY2(loaded.isTranslated(), qPrintable(language));
    }
    const Language germanSwiss{QLocale(QStringLiteral("de_CH"))};
    QVERIFY(germanSwiss.isTranslated());
    // translated() runs while germanSwiss lives, so the German text has to come back through the
    // de_CH locale.
    QCOMPARE(translated("layout", "Copy", "verb, button: copies the selected file into the other "
                                          "pane's directory"),
             QStringLiteral("Kopieren"));
}

void TestTranslations::englishStaysAsItIs_data()
{
    QTest::addColumn<QString>("locale");
    for (const char *locale : {"C", "en_US", "en_GB", "sw_KE"})
        QTest::newRow(locale) << QString::fromLatin1(locale);
}

// English, the C locale and a language without a translation show the
// program's own texts in the window that the table gives, Qt's buttons too.
void TestTranslations::englishStaysAsItIs()
{
    QFETCH(QString, locale);
    // Measured in a temporary window before any language is installed, as the reference size.
    const QSize english = MainWindow().size();
    // Builds a new box at every call, so its button shows whatever translation is installed at
    // that moment.
    const auto okText = [] {
        return QMessageBox(QMessageBox::NoIcon, {}, {}, QMessageBox::Ok).button(QMessageBox::Ok)->text();
    };
    const QString ok = okText();
    const Language language{QLocale(locale)};
    QVERIFY(!language.isTranslated());

    MainWindow window;
    QCOMPARE(window.size(), english);
    QStringList captions;
    for (const char *name : {"copy1", "move1", "erase1", "Command1"})
        captions.append(window.findChild<QPushButton *>(QLatin1String(name))->text());
    // The raw captions, so Exit keeps its ampersand.
    QCOMPARE(captions, QStringList({"Copy", "Move", "Erase", "E&xit"}));
    QCOMPARE(window.findChild<QWidget *>(QStringLiteral("File1"))->accessibleName(),
             QStringLiteral("Left pane file list"));
    QCOMPARE(okText(), ok);
}

// The program takes its language from the environment as the desktop sets
// it: CTest runs this once in the C locale and once each with LANG and
// LANGUAGE naming another, and says what to expect in KELVARN_EXPECTED_CAPTION.
void TestTranslations::followsTheSystemLocale()
{
    // Unset in the plain run, which then expects the untranslated "Copy".
    const QString expected = qEnvironmentVariable("KELVARN_EXPECTED_CAPTION", QStringLiteral("Copy"));
    // Built with no locale, so it takes its language from the environment; translated exactly when
    // a non-English caption is expected.
    const Language language;
    QCOMPARE(language.isTranslated(), expected != u"Copy");
    MainWindow window;
    QCOMPARE(window.findChild<QPushButton *>(QStringLiteral("copy1"))->text(), expected);
}

void TestTranslations::windowFits_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("points");
    // Each language plus the pseudo-language, at 9 and at 13 points, e.g. "de 13 pt".
    const QStringList all = languages() << QStringLiteral("pseudo");
    for (const QString &language : all) {
        for (const int points : {9, 13})
            QTest::addRow("%s %d pt", qPrintable(language), points) << language << points;
    }
}

// At Qt's own font and a large one, the window grows until every caption and
// the clock's texts fit their controls, keeping its proportions; every
// caption is translated, and no two access keys clash.
void TestTranslations::windowFits()
{
    QFETCH(QString, language);
    QFETCH(int, points);
    SKIP_WITHOUT_FONT_FOR(language);
    const QFont standard = QApplication::font();
    // Set before the reference window is measured, so both sizes use the same font; the guard
    // restores it even when a check returns early.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    const QSize english = MainWindow().size();
    const Translated translation(language);
    QVERIFY(translation.isLoaded());

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<int> accessKeys;
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        // The English caption of this button, found in the layout table by its object name.
        const QString source = QString::fromLatin1(
            std::find_if(layout::controls().begin(), layout::controls().end(),
                         [&](const layout::Control &c) { return button->objectName() == QLatin1String(c.name); })
                ->caption);
        // A caption equal to its source was left untranslated.
        QVERIFY2(button->text() != source, qPrintable(button->objectName()));
        const QRect room = textRoom(button);
        // TextShowMnemonic measures the ampersand as an underline, not as a character.
        const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
        QVERIFY2(text.width() <= room.width() && text.height() <= room.height(),
                 qPrintable(QStringLiteral("%1 \"%2\": text %3x%4, room %5x%6")
                                .arg(button->objectName(), button->text())
                                .arg(text.width()).arg(text.height())
                                .arg(room.width()).arg(room.height())));
        // The Alt-based key that the caption's ampersand marks, or 0 when it marks none.
        const int key = QKeySequence::mnemonic(button->text())[0].toCombined();
        QVERIFY2(key == 0 || !accessKeys.contains(key), qPrintable(button->text()));
        if (key)
            accessKeys.append(key);
    }
    // At least one button, Exit, still has to have an access key.
    QVERIFY2(!accessKeys.isEmpty(), "Exit lost its access key");

    auto *clock = window.findChild<QLabel *>(QStringLiteral("tid"));
    // A moment whose time fields all have two digits, so the clock texts come out at their widest.
    const QDateTime wide(QDate(2028, 9, 28), QTime(23, 58, 58));
    for (const QString &text : {platform::timeText(wide.time()), platform::dateText(wide.date())}) {
        const int width = clock->fontMetrics().horizontalAdvance(text);
        QVERIFY2(width <= clock->contentsRect().width(),
                 qPrintable(QStringLiteral("%1: %2 > %3").arg(text).arg(width)
                                .arg(clock->contentsRect().width())));
    }

    // Grown alike both ways, to within the rounding of a pixel.
    QVERIFY(window.width() >= english.width() && window.height() >= english.height());
    // The growth ratio across and down, compared in pixels: 353x274 grown to 706x549 gives 2.0 and
    // about 2.0036, a gap of 1.3 and 1.0 pixels, within 2.
    const double across = double(window.width()) / english.width();
    const double down = double(window.height()) / english.height();
    QVERIFY2(qAbs(across - down) * english.width() <= 2 && qAbs(across - down) * english.height() <= 2,
             qPrintable(QStringLiteral("grew %1 across, %2 down").arg(across).arg(down)));
}

// Everything that the window says, on screen and to a screen reader, goes
// through tr(): in the pseudo-language it all stands in brackets.
void TestTranslations::pseudoLanguageReachesEveryText()
{
    const Translated pseudo(QStringLiteral("pseudo"));
    QVERIFY(pseudo.isLoaded());
    MainWindow window;
    // Direct children only: the window's own controls.
    for (const QWidget *widget : window.findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QString name = widget->objectName();
        for (const QString &text : {widget->accessibleName(), widget->accessibleDescription()}) {
            if (!text.isEmpty())
                QVERIFY2(text.startsWith(u'['), qPrintable(name + QStringLiteral(": ") + text));
        }
        if (auto *button = qobject_cast<const QPushButton *>(widget))
            QVERIFY2(button->text().startsWith(u'['), qPrintable(name + QStringLiteral(": ") + button->text()));
    }
}

void TestTranslations::replaceQuestion_data()
{
    languageTable();
}

// The question before a file is replaced, in each language: its title, its
// sentences with both names and both files' facts filled in, and its answers.
void TestTranslations::replaceQuestion()
{
    QFETCH(QString, language);
    const Translated translation(language);
    QVERIFY(translation.isLoaded());
    // The existing file, whose name and directory have to appear in the question.
    const QByteArray target = m_top.file("Brief.txt");
    const QDateTime saved(QDate(2026, 12, 13), QTime(4, 29, 31));

    QObject receiver;
    bool answered = false, replaced = true;
    // The new file is 60 s newer than the one already there. replaced starts true, so only an
    // answer of Skip can make it false.
    transfer::askReplace(nullptr, target, oneByte(saved.addSecs(60)), oneByte(saved), &receiver,
                         [&](bool replace) { answered = true, replaced = replace; });
    // The question comes up later, from the event loop, so this waits for it.
    QTRY_VERIFY(openBox());
    QMessageBox *box = openBox();
    const QString title = box->windowTitle();
    QStringList texts;
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            texts.append(label->text());
    }
    const QString replace = box->findChild<QPushButton *>(QStringLiteral("replace"))->text();
    const QString skip = box->findChild<QPushButton *>(QStringLiteral("skip"))->text();
    // Answers before the checks below, so the box is closed even when one of them fails.
    box->findChild<QPushButton *>(QStringLiteral("skip"))->click();
    QTRY_VERIFY(answered);
    QVERIFY(!replaced);

    QCOMPARE(title, translated("transfer::ReplaceQuestion", "Replace file?"));
    QVERIFY(title != u"Replace file?");
    QCOMPARE(texts.size(), 2);
    const QString all = texts.join(u'\n');
    QVERIFY2(all.contains(u"Brief.txt") && all.contains(QString::fromUtf8(m_top.path())),
             qPrintable(all));
    QVERIFY2(all.contains(translated("transfer::ReplaceQuestion", "The new file is newer.")),
             qPrintable(all));
    // A % left in the text is a placeholder that was never filled in.
    QVERIFY2(!all.contains(u'%'), qPrintable(all));
    // English text left in a translated question.
    QVERIFY2(!all.contains(u"already exists"), qPrintable(all));
    QVERIFY(QKeySequence::mnemonic(replace) != QKeySequence::mnemonic(skip));
    QVERIFY(!QKeySequence::mnemonic(replace).isEmpty() && !QKeySequence::mnemonic(skip).isEmpty());
}

void TestTranslations::failureSentence_data()
{
    languageTable();
}

// A copy that finds a file of its name already there, as after a Skip,
// fails with a sentence in the language that names the file and says why.
void TestTranslations::failureSentence()
{
    QFETCH(QString, language);
    const Translated translation(language);
    QVERIFY(translation.isLoaded());
    QVERIFY(m_top.write("Bericht.odt", "new"));
    QVERIFY(m_top.mkdir("there"));
    QVERIFY(m_top.write("there/Bericht.odt", "old"));
    // Removes both files after each row, so the next language starts with neither file there.
    const auto clean = qScopeGuard([&] {
        QFile::remove(QString::fromUtf8(m_top.file("Bericht.odt")));
        QDir(QString::fromUtf8(m_top.file("there"))).removeRecursively();
    });

    // Never replaces, so the file that already stands in there makes the copy fail.
    transfer::TransferJob job(transfer::TransferJob::Kind::Copy, m_top.file("Bericht.odt"),
                              m_top.file("there/Bericht.odt"), platform::Replace::Never);
    QSignalSpy finished(&job, &transfer::TransferJob::finished);
    job.start();
    // Waits up to 30 s for the job to finish.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);

    const QString sentence = transfer::failureSentence(job);
    QVERIFY2(sentence.contains(u"Bericht.odt"), qPrintable(sentence));
    // The reason has to be this exact phrase in the installed language.
    QVERIFY2(sentence.contains(translated("transfer::Failure", "a file of that name appeared meanwhile")),
             qPrintable(sentence));
    QVERIFY2(!sentence.contains(u"%") && !sentence.contains(u"was not copied"), qPrintable(sentence));
}

void TestTranslations::commandLine_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("help");
    // C is added to check that it stays untranslated.
    const QStringList all = languages() << QStringLiteral("C");
    for (const QString &language : all) {
        QTest::addRow("%s --help", qPrintable(language)) << language << true;
        QTest::addRow("%s without a display", qPrintable(language)) << language << false;
    }
}

// What the program says on a terminal, before any window: its help, and
// that it found no display, in the language of the environment.
void TestTranslations::commandLine()
{
    QFETCH(QString, language);
    QFETCH(bool, help);
    QProcessEnvironment environment = withoutDesktop();
    // These take precedence over LANG in the locale lookup, so they are removed for LANG alone to
    // choose the language.
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LANG"), language + QStringLiteral(".UTF-8"));
    // Forces the X11 platform, so that with no display the program fails and says so instead of
    // choosing another platform.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    const Run run = runKelvarn(help ? QStringList{QStringLiteral("--help")} : QStringList{}, environment);
    QCOMPARE(run.status, QProcess::NormalExit);

    // Installs the same language in this process, so helpText and noDesktopText give the text that
    // the child should have printed.
    const Language translation{QLocale(language)};
    QCOMPARE(translation.isTranslated(), language != u"C");
    if (help)
        QCOMPARE(run.out, CommandLine::helpText());
    else
        QCOMPARE(run.err, CommandLine::noDesktopText());
    // Help ends with 0, and the missing display with 1.
    QCOMPARE(run.code, help ? 0 : 1);
}

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
