// A test that mounts runs in namespaces of its own, so that a crash or a
// time-out leaves nothing mounted and no FUSE daemon running on the machine,
// where every drive list would show it.
#include "fatstick.h"
#include "testdir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <unistd.h>

#include <cstdio>

namespace {

// The mode the test runs itself in, through the script that runs every
// test that mounts: mounts a tmpfs and a FAT stick, names them, and waits
// to be killed.
int mountAndWait()
{
    TestMount disk;
    FatStick stick(16);
    if (!disk.isMounted() || !stick.isMounted()) {
        std::printf("unmountable %s\n", stick.reason().constData());
        return 0;
    }
    std::printf("mounted %s %s\n", disk.path().constData(), stick.path().constData());
    std::fflush(stdout);
    for (;;)
        ::pause();
}

bool mountedOnHost(const QByteArray &point)
{
    return TestDir::readFile("/proc/self/mountinfo").contains(' ' + point + ' ');
}

// Whether a fusefat process serving `point` runs anywhere on the machine.
bool daemonRuns(const QByteArray &point)
{
    for (const QByteArray &entry : TestDir::entries("/proc")) {
        const QByteArrayList arguments =
            TestDir::readFile("/proc/" + entry + "/cmdline").split('\0');
        if (!arguments.isEmpty() && arguments.first().endsWith("fusefat") && arguments.contains(point))
            return true;
    }
    return false;
}

} // namespace

class TestIsolation : public QObject
{
    Q_OBJECT

private slots:
    void killedTestLeavesNothingMounted();
};

void TestIsolation::killedTestLeavesNothingMounted()
{
    QProcess probe;
    probe.start(KELVARN_WITH_MOUNTS, {"true"});
    QVERIFY(probe.waitForFinished());
    if (probe.readAllStandardError().contains("note:"))
        QSKIP("no mount namespace can be made here, so tests that mount skip");

    QProcess test;
    test.start(KELVARN_WITH_MOUNTS, {QCoreApplication::applicationFilePath(), "--mount-and-wait"});
    QVERIFY(test.waitForStarted());
    QVERIFY2(test.waitForReadyRead(60000), test.readAllStandardError().constData());
    const QByteArrayList words = test.readLine().trimmed().split(' ');
    if (words.value(0) == "unmountable") {
        test.kill();
        test.waitForFinished();
        QSKIP(words.mid(1).join(' ').constData());
    }
    QCOMPARE(words.value(0), QByteArray("mounted"));
    const QByteArray disk = words.value(1), stick = words.value(2);
    // Seen only inside the test's own namespace.
    QVERIFY(!mountedOnHost(disk));
    QVERIFY(!mountedOnHost(stick));
    QVERIFY(daemonRuns(stick));

    // As a time-out ends a test.
    test.kill();
    QVERIFY(test.waitForFinished());
    QTRY_VERIFY_WITH_TIMEOUT(!daemonRuns(stick), 10000);
    QVERIFY(!mountedOnHost(disk));
    QVERIFY(!mountedOnHost(stick));
}

int main(int argc, char *argv[])
{
    if (argc == 2 && qstrcmp(argv[1], "--mount-and-wait") == 0)
        return mountAndWait();
    QCoreApplication app(argc, argv);
    TestIsolation test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_isolation.moc"
