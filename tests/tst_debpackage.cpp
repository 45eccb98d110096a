// The Debian package that CPack builds from the install rules: what it holds
// and what it declares.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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

private:
    QTemporaryDir m_dir;
    QString m_deb;
    QStringList m_listing;  // one line of `dpkg-deb -c` a file
};

void DebPackageTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QString error;
    run(QStringLiteral(CPACK_COMMAND),
        {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("-B"), m_dir.path(),
         QStringLiteral("--config"), QStringLiteral(KELVARN_BUILD_DIR "/CPackConfig.cmake")},
        &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    const QStringList debs = QDir(m_dir.path()).entryList({QStringLiteral("*.deb")}, QDir::Files);
    QCOMPARE(debs.size(), 1);
    m_deb = m_dir.filePath(debs.first());
    m_listing = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}, &error)
                    .split(u'\n', Qt::SkipEmptyParts);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void DebPackageTest::contents_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("mode");

    QTest::newRow("program") << "./usr/bin/kelvarn" << "-rwxr-xr-x";
    QTest::newRow("desktop entry") << "./usr/share/applications/kelvarn.desktop" << "-rw-r--r--";
    for (const int size : {16, 32, 64, 128}) {
        const QString path = QStringLiteral("./usr/share/icons/hicolor/%1x%1/apps/kelvarn.png").arg(size);
        QTest::addRow("icon %d", size) << path << "-rw-r--r--";
    }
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

QTEST_GUILESS_MAIN(DebPackageTest)
#include "tst_debpackage.moc"
