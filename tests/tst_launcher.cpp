// Transfers started from the launcher, the program started anew to fork them:
// what they do, and what happens when the launcher is gone, does not answer,
// or outlives the program that forked it.
#include "platform/devices/fileinfo.h"
#include "platform/fileops/transferlauncher.h"
#include "platform/fileops/transferprocess.h"
#include "launcherprocess.h"
#include "stoppedprocess.h"
#include "testdir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <signal.h>

namespace {

// A process's parent and name, from /proc; nothing once it has been reaped.
struct ProcessInfo
{
    pid_t parent = 0;
    QByteArray name;
};

std::optional<ProcessInfo> processInfo(pid_t pid)
{
    const QByteArray stat = TestDir::readFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype open = stat.indexOf('('), close = stat.lastIndexOf(')');
    if (open < 0 || close < open)
        return std::nullopt;
    const QByteArrayList fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    return ProcessInfo{pid_t(fields[1].toInt()), stat.mid(open + 1, close - open - 1)};
}

// Run as `--launch-and-wait`: starts a launcher, prints its pid, and waits
// to be ended.
int launchAndWait()
{
    platform::transferlauncher::start();
    const pid_t launcher = launcherOf(::getpid(), 3000);
    std::printf("%d\n", int(launcher));
    std::fflush(stdout);
    char line[16];
    return std::fgets(line, sizeof line, stdin) ? 0 : 1;
}

} // namespace

class TestLauncher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void ordersTravelWhole_data();
    void ordersTravelWhole();
    void orderBytesThatAreNotAnOrder();
    void launcherThatDoesNotAnswerIsReplaced();
    void launcherGoneTransfersStillRun();
    void launcherEndsWithTheProgram_data();
    void launcherEndsWithTheProgram();

private:
    // Runs `order` to its end; its error, and the parent its process had.
    std::error_code transfer(platform::TransferOrder order, pid_t *parent = nullptr);

    QByteArray m_content = pattern(32 << 20);
};

void TestLauncher::initTestCase()
{
    QVERIFY(launcherOf(::getpid(), 5000) > 0);
}

std::error_code TestLauncher::transfer(platform::TransferOrder order, pid_t *parent)
{
    platform::TransferProcess process(std::move(order));
    QSignalSpy finished(&process, &platform::TransferProcess::finished);
    if (!process.start())
        return finished.value(0).value(0).value<std::error_code>();
    // Taken at once, while a copy of 32 MiB still runs; 0 once it has ended.
    if (parent)
        *parent = processInfo(pid_t(process.pid())).value_or(ProcessInfo{}).parent;
    if (!finished.wait(60000))
        return std::make_error_code(std::errc::timed_out);
    return finished.value(0).value(0).value<std::error_code>();
}

// Each kind of order, as the launcher's process receives it: what the file
// to replace looked like included, since that decides whether it is replaced.
void TestLauncher::ordersTravelWhole_data()
{
    QTest::addColumn<platform::TransferOrder::Kind>("kind");
    QTest::addColumn<bool>("replacing");
    QTest::addColumn<bool>("changedSinceSeen");
    QTest::addColumn<std::error_code>("expected");
    const auto copy = platform::TransferOrder::Kind::Copy, move = platform::TransferOrder::Kind::Move;
    QTest::newRow("copy") << copy << false << false << std::error_code();
    QTest::newRow("move") << move << false << false << std::error_code();
    QTest::newRow("copy replacing the file seen") << copy << true << false << std::error_code();
    QTest::newRow("copy replacing a file changed since it was seen")
        << copy << true << true << make_error_code(platform::TransferError::TargetChanged);
}

void TestLauncher::ordersTravelWhole()
{
    QFETCH(platform::TransferOrder::Kind, kind);
    QFETCH(bool, replacing);
    QFETCH(bool, changedSinceSeen);
    QFETCH(std::error_code, expected);
    TestDir dir;
    QVERIFY(dir.write("source", m_content));
    platform::TransferOrder order{kind, dir.file("source"), dir.file("target"),
                                  platform::Replace::Never, std::nullopt, 0, 0};
    if (replacing) {
        QVERIFY(dir.write("target", "the old one"));
        order.replace = platform::Replace::Allowed;
        order.seen = offMainThread([&] { return platform::fileInfo(order.target); });
        QVERIFY(order.seen);
        if (changedSinceSeen) {
            --order.seen->modifiedNsecs;
            ++order.seen->changedNsecs;
        }
    }
    pid_t parent = 0;
    QCOMPARE(transfer(order, &parent), expected);
    // A move within a file system is a rename, over before it can be looked
    // at; a copy of 32 MiB is not.
    if (kind == platform::TransferOrder::Kind::Copy)
        QCOMPARE(parent, launcherOf(::getpid()));
    QCOMPARE(dir.read("target"), expected ? QByteArray("the old one") : m_content);
    QCOMPARE(dir.exists("source"), kind == platform::TransferOrder::Kind::Copy || bool(expected));
    QCOMPARE(TestDir::temporaries(dir.path()), QByteArrayList{});
}

// What the launcher reads from its socket: bytes cut short, or added to,
// are no order at all.
void TestLauncher::orderBytesThatAreNotAnOrder()
{
    platform::TransferOrder order{platform::TransferOrder::Kind::Move, "/a/source", "/b/target",
                                  platform::Replace::Allowed, platform::FileInfo{}, 7, 9};
    order.seen->size = 42;
    const QByteArray bytes = platform::serialized(order);
    const auto back = platform::orderFrom(bytes);
    QVERIFY(back);
    QCOMPARE(back->target, order.target);
    QCOMPARE(back->seen.value_or(platform::FileInfo{}).size, 42);
    QCOMPARE(back->targetDevice, quint64(9));
    for (qsizetype cut = 0; cut < bytes.size(); ++cut)
        QVERIFY2(!platform::orderFrom(bytes.left(cut)), qPrintable(QString::number(cut)));
    QVERIFY(!platform::orderFrom(bytes + 'x'));
    QByteArray otherKind = bytes;
    otherKind[3] = 7;
    QVERIFY(!platform::orderFrom(otherKind));
}

// A launcher that stops answering (held by a debugger, say) costs a
// moment: the transfer then starts from the program, once, and the held
// launcher goes, with whatever it might still start.
void TestLauncher::launcherThatDoesNotAnswerIsReplaced()
{
    const pid_t launcher = launcherOf(::getpid());
    QVERIFY(stopProcess(launcher));
    TestDir dir;
    QVERIFY(dir.write("source", m_content));
    QElapsedTimer waited;
    waited.start();
    pid_t parent = 0;
    QCOMPARE(transfer({platform::TransferOrder::Kind::Copy, dir.file("source"), dir.file("target"),
                       platform::Replace::Never, std::nullopt, 0, 0},
                      &parent),
             std::error_code());
    QVERIFY(waited.elapsed() < 30000);
    QCOMPARE(parent, ::getpid());
    QCOMPARE(dir.read("target"), m_content);
    QTRY_VERIFY(!running(launcher));
    QCOMPARE(TestDir::temporaries(dir.path()), QByteArrayList{});
    // A program without a launcher forks each transfer itself, and may start one anew.
    platform::transferlauncher::start();
    QVERIFY(launcherOf(::getpid(), 5000) > 0);
}

void TestLauncher::launcherGoneTransfersStillRun()
{
    const pid_t launcher = launcherOf(::getpid());
    QVERIFY(launcher > 0);
    QVERIFY(::kill(launcher, SIGKILL) == 0);
    QTRY_VERIFY(!running(launcher));
    TestDir dir;
    QVERIFY(dir.write("source", m_content));
    pid_t parent = 0;
    QCOMPARE(transfer({platform::TransferOrder::Kind::Move, dir.file("source"), dir.file("target"),
                       platform::Replace::Never, std::nullopt, 0, 0},
                      &parent),
             std::error_code());
    QCOMPARE(parent, ::getpid());
    QCOMPARE(dir.read("target"), m_content);
    QVERIFY(!dir.exists("source"));
}

// However the program ends, its launcher ends with it.
void TestLauncher::launcherEndsWithTheProgram_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("the program exits") << false;
    QTest::newRow("the program is killed") << true;
}

void TestLauncher::launcherEndsWithTheProgram()
{
    QFETCH(bool, killed);
    QProcess program;
    program.start(QCoreApplication::applicationFilePath(), {"--launch-and-wait"});
    QVERIFY(program.waitForReadyRead(30000));
    const pid_t launcher = pid_t(program.readLine().trimmed().toInt());
    QVERIFY(launcher > 0);
    QVERIFY(running(launcher));
    if (killed)
        program.kill();
    else
        program.write("end\n");
    QVERIFY(program.waitForFinished(30000));
    QTRY_VERIFY(!running(launcher));
}

int main(int argc, char *argv[])
{
    platform::transferlauncher::serveIfAsked(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--launch-and-wait") == 0)
        return launchAndWait();
    platform::transferlauncher::start();
    QCoreApplication app(argc, argv);
    TestLauncher test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_launcher.moc"
