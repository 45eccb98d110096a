// The Debian package that CPack builds from the install rules: what it holds
// and what it declares. CTest makes the package and unpacks it beside itself
// (the deb_build test) before this one runs.

#include "kelvarnversion.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Runs a program to its end; the output, or an empty string with *error set.
QString run(const QString &program, const QStringList &args, QString *error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3 %4")
                     .arg(program, args.join(u' '), process.errorString(),
                          QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// Each desktop entry key in one language: Name=..., or Name[de]=... for "de".
QString desktopEntryValue(const QString &entry, const QString &key, const QString &language = {})
{
    const QString prefix = language.isEmpty() ? key + u'=' : QStringLiteral("%1[%2]=").arg(key, language);
    for (const QString &line : entry.split(u'\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return {};
}

} // namespace

class DebPackageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void contents_data();
    void contents();
    void control_data();
    void control();
    void changelog();
    void noRunpath();
    void metainfo();
    void translations_data();
    void translations();

private:
    QString m_deb;
    QStringList m_listing;  // one line of `dpkg-deb -c` a file
};

void DebPackageTest::initTestCase()
{
    const QDir dir(QStringLiteral(KELVARN_DEB_DIR));
    const QStringList debs = dir.entryList({QStringLiteral("*.deb")}, QDir::Files);
    QVERIFY2(debs.size() == 1, "no package in " KELVARN_DEB_DIR ": run this test through CTest");
    m_deb = dir.filePath(debs.first());
    QString error;
    m_listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}, &error)
                    .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void DebPackageTest::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");

    QTest::newRow("program") << "./usr/bin/kelvarn" << "-rwxr-xr-x";
    QTest::newRow("desktop entry")
        << "./usr/share/applications/" KELVARN_APP_ID ".desktop" << "-rw-r--r--";
    QTest::newRow("metainfo")
        << "./usr/share/metainfo/" KELVARN_APP_ID ".metainfo.xml" << "-rw-r--r--";
    QTest::newRow("manual page") << "./usr/share/man/man1/kelvarn.1.gz" << "-rw-r--r--";
    QTest::newRow("copyright") << "./usr/share/doc/kelvarn/copyright" << "-rw-r--r--";
    QTest::newRow("changelog") << "./usr/share/doc/kelvarn/changelog.gz" << "-rw-r--r--";
    for (const int size : {16, 32, 64, 128}) {
        const QString path = QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/kelvarn.png").arg(size);
        QTest::addRow("icon %d", size) << path << "-rw-r--r--";
    }
    QTest::newRow("scalable icon") << "./usr/share/icons/hicolor/scalable/apps/kelvarn.svg" << "-rw-r--r--";
}

void DebPackageTest::contents()
{
    QFETCH(QString, path);
    QFETCH(QString, mode);

    // A line reads: mode owner/group size date time path
    for (const QString &line : std::as_const(m_listing)) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        if (fields.size() >= 6 && fields.last() == path) {
            QCOMPARE(fields.first(), mode);
            QCOMPARE(fields.at(1), QStringLiteral("root/root"));
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("%1 is not in the package:\n%2").arg(path, m_listing.join(u'\n'))));
}

void DebPackageTest::control_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");  // a part of the field's value

    QTest::newRow("package") << "Package" << "kelvarn";
    QTest::newRow("version") << "Version" << "1.0.0.0";
    QTest::newRow("maintainer") << "Maintainer" << "Kelvarn";
    QTest::newRow("description") << "Description" << "two directories";
    // Found by dpkg-shlibdeps in the program's libraries.
    QTest::newRow("Qt Widgets") << "Depends" << "libqt6widgets6";
    // Loaded at run time, so named by hand: without it no window can open.
    QTest::newRow("platform plugins") << "Depends" << "qt6-qpa-plugins";
    QTest::newRow("Wayland platform plugin") << "Depends" << "qt6-wayland";
    // Qt's own texts, such as the OK of a message box, in the user's language.
    QTest::newRow("Qt's translations") << "Recommends" << "qt6-translations-l10n";
}

void DebPackageTest::control()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);

    QString error;
    const QString value = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, field}, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(value.contains(expected), qPrintable(QStringLiteral("%1: %2").arg(field, value)));
}

// The changelog's latest entry is the package's version, so that a new
// version cannot go out without its entry.
void DebPackageTest::changelog()
{
    QString error;
    const QString version =
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Version")}, &error)
            .trimmed();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString text = run(QStringLiteral("gzip"),
                             {QStringLiteral("-dc"),
                              QStringLiteral(KELVARN_DEB_DIR "/root/usr/share/doc/kelvarn/changelog.gz")},
                             &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(text.section(u' ', 0, 1), QStringLiteral("kelvarn (%1)").arg(version));
}

// Found beside the system's Qt by the loader alone: no RPATH, no RUNPATH.
void DebPackageTest::noRunpath()
{
    QString error;
    const QString dynamic = run(QStringLiteral("readelf"),
                                {QStringLiteral("-d"), QStringLiteral(KELVARN_DEB_DIR "/root/usr/bin/kelvarn")},
                                &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(dynamic.contains(QStringLiteral("NEEDED")), qPrintable(dynamic));
    QVERIFY2(!dynamic.contains(QStringLiteral("RPATH")) && !dynamic.contains(QStringLiteral("RUNPATH")),
             qPrintable(dynamic));
}

// What software centres show and the validator cannot know: the release is
// the version the program shows, and the screenshot is the repository's.
void DebPackageTest::metainfo()
{
    QFile file(QStringLiteral(KELVARN_DEB_DIR
                              "/root/usr/share/metainfo/" KELVARN_APP_ID ".metainfo.xml"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    QStringList releases;
    QStringList images;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"release")
            releases.append(xml.attributes().value(QLatin1String("version")).toString());
        else if (xml.name() == u"image")
            images.append(xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(releases.value(0), QString::fromLatin1(Version::text));

    QCOMPARE(images.size(), 1);
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^https://.*/raw/main/(.+)$")).match(images.first());
    QVERIFY2(match.hasMatch(), qPrintable(images.first()));
    QVERIFY2(QFile::exists(QStringLiteral(KELVARN_SOURCE_DIR "/") + match.captured(1)),
             qPrintable(match.captured(1)));
}

void DebPackageTest::translations_data()
{
    QTest::addColumn<QString>("language");  // as the desktop entry and man's folders name it
    QTest::addColumn<QString>("locale");    // a user's locale in that language

    QTest::newRow("German") << "de" << "de_DE.UTF-8";
    QTest::newRow("French") << "fr" << "fr_FR.UTF-8";
    QTest::newRow("Spanish") << "es" << "es_ES.UTF-8";
    QTest::newRow("Brazilian Portuguese") << "pt_BR" << "pt_BR.UTF-8";
    QTest::newRow("Russian") << "ru" << "ru_RU.UTF-8";
    QTest::newRow("Simplified Chinese") << "zh_CN" << "zh_CN.UTF-8";
    QTest::newRow("Japanese") << "ja" << "ja_JP.UTF-8";
    QTest::newRow("Italian") << "it" << "it_IT.UTF-8";
    QTest::newRow("Polish") << "pl" << "pl_PL.UTF-8";
}

// A user of each language finds the program described in it: in the
// desktop entry, in software centres (the metainfo's summary, the same words
// as the entry's comment), and in the manual page that man picks for the
// user's locale, whose NAME line is what whatis and apropos show.
void DebPackageTest::translations()
{
    QFETCH(QString, language);
    QFETCH(QString, locale);

    QFile desktopFile(QStringLiteral(KELVARN_DEB_DIR
                                     "/root/usr/share/applications/" KELVARN_APP_ID ".desktop"));
    QVERIFY2(desktopFile.open(QIODevice::ReadOnly), qPrintable(desktopFile.errorString()));
    const QString entry = QString::fromUtf8(desktopFile.readAll());
    for (const char *key : {"GenericName", "Comment", "Keywords"}) {
        const QString translated = desktopEntryValue(entry, QLatin1String(key), language);
        QVERIFY2(!translated.isEmpty() && translated != desktopEntryValue(entry, QLatin1String(key)),
                 qPrintable(QStringLiteral("%1[%2]=%3").arg(QLatin1String(key), language, translated)));
    }
    const QString comment = desktopEntryValue(entry, QStringLiteral("Comment"), language);

    QFile metainfoFile(QStringLiteral(KELVARN_DEB_DIR
                                      "/root/usr/share/metainfo/" KELVARN_APP_ID ".metainfo.xml"));
    QVERIFY2(metainfoFile.open(QIODevice::ReadOnly), qPrintable(metainfoFile.errorString()));
    QStringList summaries;
    QXmlStreamReader xml(&metainfoFile);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"summary"
            && xml.attributes().value(QLatin1String("xml:lang")) == language)
            summaries.append(xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QCOMPARE(summaries, QStringList{comment});

    // man finds the page by the locale alone, as it does for a user; -L
    // needs no such locale installed here.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MANPATH"), QStringLiteral(KELVARN_DEB_DIR "/root/usr/share/man"));
    environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
    QProcess man;
    man.setProcessEnvironment(environment);
    man.start(QStringLiteral("man"), {QStringLiteral("-L"), locale, QStringLiteral("-w"), QStringLiteral("kelvarn")});
    QVERIFY(man.waitForFinished(-1));
    const QString page = QString::fromLocal8Bit(man.readAllStandardOutput()).trimmed();
    QCOMPARE(page, QStringLiteral(KELVARN_DEB_DIR "/root/usr/share/man/%1/man1/kelvarn.1.gz").arg(language));

    // Shown without a warning from man or groff.
    man.start(QStringLiteral("man"), {QStringLiteral("--warnings"), QStringLiteral("-L"), locale,
                                      QStringLiteral("-l"), page});
    QVERIFY(man.waitForFinished(-1));
    QCOMPARE(man.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(man.readAllStandardError()), QString());

    // The NAME line as man-db's indexer reads it: the name, then a summary of
    // the page's own language.
    QString error;
    const QString whatis = run(QStringLiteral("lexgrog"), {page}, &error).trimmed();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QString english = run(QStringLiteral("lexgrog"),
                                {QStringLiteral(KELVARN_DEB_DIR "/root/usr/share/man/man1/kelvarn.1.gz")},
                                &error).trimmed();
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\"kelvarn - (.+)\"$")).match(whatis);
    QVERIFY2(match.hasMatch(), qPrintable(whatis));
    const QString summary = match.captured(1);
    QVERIFY2(!english.contains(summary), qPrintable(whatis));

    // Of the same date and version as the English page: a new version's page
    // does not go out beside translations of an older one.
    const auto titleLine = [&error](const QString &path) {
        const QString text = run(QStringLiteral("gzip"), {QStringLiteral("-dc"), path}, &error);
        const QRegularExpressionMatch title =
            QRegularExpression(QStringLiteral("^\\.TH (\\S+ \\S+ \\S+ \"[^\"]*\")"),
                               QRegularExpression::MultilineOption)
                .match(text);
        return title.captured(1);
    };
    const QString englishTitle =
        titleLine(QStringLiteral(KELVARN_DEB_DIR "/root/usr/share/man/man1/kelvarn.1.gz"));
    QVERIFY2(!englishTitle.isEmpty(), qPrintable(error));
    QCOMPARE(titleLine(page), englishTitle);
}

QTEST_GUILESS_MAIN(DebPackageTest)
#include "tst_debpackage.moc"
