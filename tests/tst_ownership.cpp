// A move whose file cannot keep its owner: the file arrives under the
// mover's owner, and a set-user-ID or set-group-ID bit on it would hand the
// mover's rights to whoever runs it. The test runs itself again to move the
// file as an ordinary user, whom the kernel refuses to give a file to
// another owner.
#include "platform/blockingcall.h"
#include "platform/fileops/fileops.h"

#include "testdir.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// The file's owner and group, and the ordinary user who moves it.
constexpr uid_t stranger = 4321;
constexpr gid_t strangers = 4321;
constexpr uid_t mover = 4322;
constexpr gid_t movers = 4322;

// The mode the test runs itself in: `--move <source> <target>`, as the mover.
int runMove(const QByteArray &source, const QByteArray &target)
{
    if (::setgroups(0, nullptr) != 0 || ::setresgid(movers, movers, movers) != 0
        || ::setresuid(mover, mover, mover) != 0) {
        std::perror("becoming the mover");
        return 2;
    }
    platform::allowBlockingInThisProcess();
    const std::error_code error = platform::moveFile(source, target);
    if (error)
        std::fprintf(stderr, "%s\n", error.message().c_str());
    return error ? 1 : 0;
}

// Moves `source` to `target` in a process of the mover's; what went wrong,
// or nothing.
QString moveAsMover(const QByteArray &source, const QByteArray &target)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QCoreApplication::applicationFilePath(),
                  {"--move", QFile::decodeName(source), QFile::decodeName(target)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return "exit " + QString::number(process.exitCode()) + ": "
               + QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

} // namespace

class TestOwnership : public QObject
{
    Q_OBJECT

private slots:
    void setIdBitsGoWithTheOwner_data();
    void setIdBitsGoWithTheOwner();
};

void TestOwnership::setIdBitsGoWithTheOwner_data()
{
    QTest::addColumn<int>("mode");

    // Each readable by others: the mover is none of the file's owners.
    QTest::newRow("set-user-ID") << 04755;
    QTest::newRow("set-group-ID") << 02755;
    QTest::newRow("both") << 06755;
    QTest::newRow("neither") << 0754;
}

void TestOwnership::setIdBitsGoWithTheOwner()
{
    QFETCH(int, mode);
    TestMount from("size=1m"), to("size=1m");
    REQUIRE_MOUNT(from);
    REQUIRE_MOUNT(to);
    // The mover may remove the file from its directory and write the other.
    const QByteArray directory = from.path() + "/in";
    QCOMPARE(::mkdir(directory.constData(), 0755), 0);
    const QByteArray source = directory + "/tool";
    QVERIFY(TestDir::writeFile(source, "#!/bin/sh\n"));
    if (::chown(source.constData(), stranger, strangers) != 0
        || ::chown(directory.constData(), mover, movers) != 0
        || ::chown(to.path().constData(), mover, movers) != 0)
        QSKIP("this test cannot give files to other owners (it needs to be root)");
    // After the owner: a change of owner clears the set-id bits.
    QCOMPARE(::chmod(source.constData(), mode_t(mode)), 0);
    struct stat before;
    QCOMPARE(::stat(source.constData(), &before), 0);
    QCOMPARE(QByteArray::number(before.st_mode & 07777, 8), QByteArray::number(mode, 8));

    const QByteArray target = to.path() + "/tool";
    const QString failure = moveAsMover(source, target);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    struct stat after;
    QCOMPARE(::stat(target.constData(), &after), 0);
    QCOMPARE(TestDir::readFile(target), QByteArray("#!/bin/sh\n"));
    QVERIFY(::access(source.constData(), F_OK) != 0);
    // The owner and the group could not be kept; the permission bits are,
    // the set-id bits are not.
    QCOMPARE(after.st_uid, mover);
    QCOMPARE(after.st_gid, movers);
    QCOMPARE(QByteArray::number(after.st_mode & 07777, 8), QByteArray::number(mode & 0777, 8));
}

int main(int argc, char *argv[])
{
    if (argc == 4 && qstrcmp(argv[1], "--move") == 0)
        return runMove(argv[2], argv[3]);
    QCoreApplication app(argc, argv);
    TestOwnership test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ownership.moc"
