/*
 * Runs the built program as a separate process through runKelvarn, with an environment that
 * withoutDesktop strips of any desktop, and checks its exit status, exit code and both output
 * streams. The help and version options must print a short text on standard output and exit with
 * code 0 without opening a window. A plain start with no usable display must print a single line
 * on standard error and exit with code 1 instead of aborting. Each test slot gets its rows from
 * the data function just before it.
 */
#include "kelvarnversion.h"

#include "runkelvarn.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void helpAndVersionNeedNoWindow_data();
    void helpAndVersionNeedNoWindow();
    void withoutDisplaySaysSoInOneLine_data();
    void withoutDisplaySaysSoInOneLine();
};

void TestCommandLine::helpAndVersionNeedNoWindow_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("firstLine");
    const QString usage = QStringLiteral("Usage: kelvarn");
    const QString version = QStringLiteral("Kelvarn ") + QString::fromLatin1(Version::text);
    QTest::newRow("--help") << QStringList{"--help"} << usage;
    QTest::newRow("-h") << QStringList{"-h"} << usage;
    // "-reverse" is an option QApplication takes itself; help must still be found when one comes
    // first.
    QTest::newRow("after a Qt option") << QStringList{"-reverse", "--help"} << usage;
    QTest::newRow("--version") << QStringList{"--version"} << version;
    QTest::newRow("-v") << QStringList{"-v"} << version;
}

void TestCommandLine::helpAndVersionNeedNoWindow()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, firstLine);
    // Pins the version text, so the rows built from Version::text check a known string.
    QCOMPARE(QString::fromLatin1(Version::text), QStringLiteral("1.00"));

    // Without a display: a program that tried to open its window would fail.
    const Run run = runKelvarn(arguments, withoutDesktop());
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.err, QString());
    QCOMPARE(run.code, 0);
    // The first line must be exactly the expected text, since a newline has to follow it at once.
    QVERIFY2(run.out.startsWith(firstLine + u'\n'), qPrintable(run.out));
    // One short text, that fits a terminal.
    const QStringList lines = run.out.split(u'\n');
    QVERIFY(lines.size() <= 15);
    for (const QString &line : lines)
        QVERIFY2(line.size() <= 80, qPrintable(line));
    // Only the usage text is required to mention the version option.
    if (firstLine.startsWith(QLatin1String("Usage")))
        QVERIFY(run.out.contains(QLatin1String("--version")));
}

void TestCommandLine::withoutDisplaySaysSoInOneLine_data()
{
    QTest::addColumn<QStringList>("environment");
    // An empty list leaves the environment exactly as withoutDesktop gives it.
    QTest::newRow("no display at all") << QStringList{};
    QTest::newRow("an X display that is not there") << QStringList{"DISPLAY=:4711"};
    QTest::newRow("a Wayland session that is not there")
        << QStringList{"XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=kelvarn-none"};
    QTest::newRow("X asked for by name") << QStringList{"QT_QPA_PLATFORM=xcb"};
}

void TestCommandLine::withoutDisplaySaysSoInOneLine()
{
    QFETCH(QStringList, environment);
    QProcessEnvironment without = withoutDesktop();
    for (const QString &setting : environment)
        without.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    // As a login session has it, where a Wayland display would be looked for.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    without.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());

    // No arguments: a normal start, which has to look for a display.
    const Run run = runKelvarn({}, without);
    // Exited, rather than killed by SIGABRT with a core dump.
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err,
             QStringLiteral("Kelvarn needs a desktop session, and could not open a display.\n"));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
