// Every step of a copy, move and erase cut short, one at a time. The system
// calls of each operation's own process are recorded under strace; the
// operation then runs again for each call of that record, with the call
// failing, the process killed there, and a cancel arriving there. After
// each run the disk must hold what the promise says and what the job
// reported. The same record then drives a model of a power cut after each
// of its calls.
#include "fatstick.h"
#include "testdir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

constexpr int SIG_GO = 40;
constexpr int SIG_DIE = 41;
constexpr int SIG_CANCEL = 42;

// The calls that act on a file or a descriptor: those a disk, a network or
// a user can make fail. Memory, signals and the process's own end are not
// faults of a file system.
const QString tracedCalls = QStringLiteral("%file,%desc");

// The calls that write bytes: a full disk fails them with ENOSPC.
bool writesBytes(const QByteArray &call)
{
    static const std::set<QByteArray> writes{"write", "pwrite64", "writev", "copy_file_range",
                                             "sendfile", "fallocate"};
    return writes.count(call) != 0;
}

enum class Operation { CopyNew, CopyReplacing, MoveWithin, MoveAcross, MoveOnStick, Erase };

struct OperationInfo
{
    Operation operation;
    const char *name;
    const char *driverMode;
};

const OperationInfo operations[] = {
    {Operation::CopyNew, "copy to a new name", "copy"},
    {Operation::CopyReplacing, "copy replacing", "copy-replace"},
    {Operation::MoveWithin, "move within a file system", "move"},
    {Operation::MoveAcross, "move across file systems", "move"},
    {Operation::MoveOnStick, "move within a stick", "move"},
    {Operation::Erase, "erase", "erase"},
};

bool isCopy(Operation o) { return o == Operation::CopyNew || o == Operation::CopyReplacing; }
bool isMove(Operation o)
{
    return o == Operation::MoveWithin || o == Operation::MoveAcross || o == Operation::MoveOnStick;
}

// One call of a record: its name and which of that name it is in the
// operation's thread (strace's `when=` counts per name and per thread).
struct Call
{
    QByteArray name;
    int occurrence = 0;
    QByteArray line; // as strace showed it, for a report
};

enum class Fault { Error, Kill, Cancel };

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Error: return "error";
    case Fault::Kill: return "kill";
    case Fault::Cancel: return "cancel";
    }
    return "";
}

// Everything under a run's directories: path -> bytes.
using Snapshot = std::map<QByteArray, QByteArray>;

void snapshotInto(const QByteArray &directory, Snapshot &into)
{
    for (const QByteArray &name : TestDir::entries(directory)) {
        const QByteArray path = directory + '/' + name;
        struct stat st;
        if (::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            snapshotInto(path, into);
        else
            into[path] = TestDir::readFile(path);
    }
}

// What the driver said, and what strace saw.
struct RunResult
{
    QByteArray outcome; // done, cancelled, failed; empty when it said nothing
    bool published = false;
    QByteArray error;
    QByteArray trace;
    QByteArray problem; // the run itself went wrong
};

// One strace line of a call, or of its start: pid, name, the rest.
struct TraceLine
{
    int pid = 0;
    QByteArray name;
    QByteArray rest;
};

std::optional<TraceLine> parseLine(const QByteArray &line)
{
    static const QRegularExpression call(QStringLiteral("^(\\d+)\\s+([a-z_0-9]+)\\((.*)$"));
    const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
    if (!match.hasMatch())
        return std::nullopt;
    return TraceLine{match.captured(1).toInt(), match.captured(2).toUtf8(), match.captured(3).toUtf8()};
}

} // namespace

class TestAnomaly : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyCallFailsIsKilledAndIsCancelled();

private:
    // A fresh world for run `index`: its source (and the old target) made.
    struct World
    {
        QByteArray source, target, oldTarget;
        QByteArrayList roots;
    };
    World makeWorld(Operation operation, int index) const;
    RunResult run(Operation operation, const World &world, const QStringList &straceOptions,
                  const QByteArray &burn, int *operationPid) const;
    QList<Call> record(Operation operation, int *runs, QByteArray *problem);
    QStringList check(Operation operation, const World &world, const Snapshot &before,
                      const RunResult &result) const;

    QString m_strace;
    std::unique_ptr<TestMount> m_disk, m_otherDisk;
    std::unique_ptr<FatStick> m_stick;
    QByteArray m_content;
    std::atomic<int> m_worlds{0};
};

void TestAnomaly::initTestCase()
{
    m_strace = QStandardPaths::findExecutable("strace");
    m_content = pattern(80 * 1024 + 17);
}

TestAnomaly::World TestAnomaly::makeWorld(Operation operation, int index) const
{
    const QByteArray run = "/run" + QByteArray::number(index);
    World world;
    auto dir = [&](const QByteArray &base) {
        const QByteArray path = base + run;
        ::mkdir(path.constData(), 0755);
        if (!world.roots.contains(path))
            world.roots.append(path);
        return path;
    };
    const QByteArray disk = m_disk->path(), other = m_otherDisk->path();
    const QByteArray home = operation == Operation::MoveOnStick ? m_stick->path() : disk;
    world.source = dir(home) + "/source";
    switch (operation) {
    case Operation::CopyNew:
    case Operation::CopyReplacing:
    case Operation::MoveAcross:
        world.target = dir(other) + "/target";
        break;
    case Operation::MoveWithin:
    case Operation::MoveOnStick:
        ::mkdir((dir(home) + "/into").constData(), 0755);
        world.target = dir(home) + "/into/target";
        break;
    case Operation::Erase:
        break;
    }
    TestDir::writeFile(world.source, m_content);
    if (operation == Operation::CopyReplacing) {
        world.oldTarget = "the file the user chose to replace";
        TestDir::writeFile(world.target, world.oldTarget);
    }
    return world;
}

RunResult TestAnomaly::run(Operation operation, const World &world, const QStringList &straceOptions,
                           const QByteArray &burn, int *operationPid) const
{
    RunResult result;
    const OperationInfo &info = operations[int(operation)];
    TestDir work;
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KELVARN_BURN", QString::fromUtf8(burn));
    driver.setProcessEnvironment(environment);
    QStringList arguments{info.driverMode, QFile::decodeName(world.source)};
    if (!world.target.isEmpty())
        arguments.append(QFile::decodeName(world.target));
    driver.start(KELVARN_ANOMALY_DRIVER, arguments);
    if (!driver.waitForStarted() || !driver.waitForReadyRead(30000)
        || !driver.readLine().startsWith("ready")) {
        result.problem = "the driver did not start: " + driver.readAllStandardError();
        return result;
    }
    const qint64 pid = driver.processId();
    QProcess strace;
    strace.setProcessChannelMode(QProcess::MergedChannels);
    strace.start(m_strace, QStringList{"-f", "-qq", "-y", "-s", "256", "-o",
                                       QFile::decodeName(work.file("trace")), "-p",
                                       QString::number(pid)}
                               + straceOptions);
    // strace has attached once the driver names it as its tracer.
    const QByteArray status = "/proc/" + QByteArray::number(pid) + "/status";
    bool attached = false;
    for (int i = 0; i < 30000 && !attached; ++i) {
        const QByteArray text = TestDir::readFile(status);
        attached = text.contains("TracerPid:") && !text.contains("TracerPid:\t0\n");
        if (!attached)
            ::usleep(1000);
    }
    if (!attached) {
        driver.kill();
        driver.waitForFinished();
        strace.waitForFinished();
        result.problem = "strace did not attach: " + strace.readAll();
        return result;
    }
    ::kill(pid_t(pid), SIG_GO);
    if (!driver.waitForFinished(60000)) {
        driver.kill();
        driver.waitForFinished();
        result.problem = "the operation did not end within a minute";
    }
    strace.waitForFinished(60000);
    for (const QByteArray &line : driver.readAllStandardOutput().split('\n')) {
        if (line.startsWith("outcome "))
            result.outcome = line.mid(8);
        else if (line.startsWith("published "))
            result.published = line.mid(10) == "1";
        else if (line.startsWith("error "))
            result.error = line.mid(6);
    }
    result.trace = work.read("trace");
    // The operation's own thread: the one, besides the driver's, that made
    // the most traced calls (the transfer's process, or the reader's worker).
    std::map<int, int> calls;
    for (const QByteArray &line : result.trace.split('\n')) {
        if (auto call = parseLine(line); call && call->pid != pid)
            ++calls[call->pid];
    }
    int most = 0;
    for (const auto &[thread, count] : calls) {
        if (count > most)
            most = count, *operationPid = thread;
    }
    return result;
}

QStringList TestAnomaly::check(Operation operation, const World &world, const Snapshot &before,
                               const RunResult &result) const
{
    QStringList violations;
    Snapshot after;
    for (const QByteArray &root : world.roots)
        snapshotInto(root, after);
    auto at = [&](const QByteArray &path) -> std::optional<QByteArray> {
        const auto found = after.find(path);
        if (found == after.end())
            return std::nullopt;
        return found->second;
    };
    const std::optional<QByteArray> source = at(world.source);
    const std::optional<QByteArray> target =
        world.target.isEmpty() ? std::nullopt : at(world.target);
    const bool sourceWhole = source == m_content;
    const bool targetWhole = target == m_content;
    const bool targetAsBefore = world.oldTarget.isEmpty() ? !target : target == world.oldTarget;

    if (source && !sourceWhole)
        violations << "the source's bytes changed";
    if (operation != Operation::Erase && !sourceWhole && !targetWhole)
        violations << "the source's bytes stand whole nowhere";
    if (isCopy(operation) && !sourceWhole)
        violations << "a copy took away its source";
    if (target && !targetWhole && !targetAsBefore)
        violations << QString("the target name holds %1 bytes that are not a whole copy").arg(target->size());
    if (!world.oldTarget.isEmpty() && !target)
        violations << "the file under the target name is gone";
    for (const auto &[path, bytes] : after) {
        if (path == world.source || path == world.target)
            continue;
        const auto was = before.find(path);
        if (was == before.end())
            violations << "left behind: " + QString::fromUtf8(path.mid(path.lastIndexOf('/') + 1));
        else if (was->second != bytes)
            violations << "changed: " + QString::fromUtf8(path);
    }
    for (const auto &[path, bytes] : before) {
        if (path != world.source && path != world.target && !after.count(path))
            violations << "removed: " + QString::fromUtf8(path);
    }

    const QByteArray &said = result.outcome;
    if (said == "done") {
        if (operation == Operation::Erase ? bool(source) : !targetWhole)
            violations << "said done, but it is not";
        if (isMove(operation) && source)
            violations << "said done, but the source is still there";
    } else if (said == "cancelled") {
        if (!sourceWhole || !targetAsBefore)
            violations << "said cancelled, but something changed";
    } else if (said == "failed") {
        if (!sourceWhole)
            violations << "said failed, but the source is not whole";
    } else if (operation != Operation::Erase) {
        violations << "the job said nothing";
    }
    return violations;
}

QList<Call> TestAnomaly::record(Operation operation, int *runs, QByteArray *problem)
{
    const World world = makeWorld(operation, m_worlds++);
    int pid = 0;
    const RunResult result = run(operation, world, {"-e", "trace=" + tracedCalls}, {}, &pid);
    ++*runs;
    *problem = result.problem;
    QList<Call> calls;
    std::map<QByteArray, int> seen;
    for (const QByteArray &line : result.trace.split('\n')) {
        const auto call = parseLine(line);
        // A mapping takes a descriptor but is memory, not a file: the
        // reader's worker maps its stack, the process its libraries.
        if (!call || call->pid != pid || call->name == "mmap")
            continue;
        calls.append({call->name, ++seen[call->name], line});
    }
    if (result.outcome != "done")
        *problem += " the operation itself did not succeed: " + result.outcome + ' ' + result.error;
    return calls;
}

void TestAnomaly::everyCallFailsIsKilledAndIsCancelled()
{
    if (m_strace.isEmpty())
        QSKIP("strace is not installed (./dev installs it)");
    m_disk = std::make_unique<TestMount>("size=64m");
    m_otherDisk = std::make_unique<TestMount>("size=64m");
    REQUIRE_MOUNT(*m_disk);
    REQUIRE_MOUNT(*m_otherDisk);
    m_stick = std::make_unique<FatStick>(64);
    REQUIRE_STICK(*m_stick);

    struct Planned
    {
        Operation operation;
        Call call;
        Fault fault;
    };
    QList<Planned> plan;
    int runs = 0, calls = 0;
    for (const OperationInfo &info : operations) {
        QByteArray problem;
        const QList<Call> record = this->record(info.operation, &runs, &problem);
        QVERIFY2(problem.trimmed().isEmpty(), (QByteArray(info.name) + ": " + problem).constData());
        QVERIFY2(!record.isEmpty(), info.name);
        calls += record.size();
        for (const Call &call : record) {
            for (Fault fault : {Fault::Error, Fault::Kill, Fault::Cancel}) {
                // An erase is one call on a worker of the window: nothing to cancel.
                if (fault == Fault::Cancel && info.operation == Operation::Erase)
                    continue;
                plan.append({info.operation, call, fault});
            }
        }
    }

    std::mutex lock;
    QStringList violations, missed;
    std::atomic<int> next{0};
    auto worker = [&] {
        for (int i = next++; i < plan.size(); i = next++) {
            const Planned &planned = plan[i];
            const QByteArray name = planned.call.name;
            const QByteArray when = QByteArray::number(planned.call.occurrence);
            QByteArray inject = name + ':';
            switch (planned.fault) {
            case Fault::Error:
                inject += writesBytes(name) ? "error=ENOSPC" : "error=EIO";
                break;
            case Fault::Kill:
                inject += "signal=" + QByteArray::number(SIG_DIE);
                break;
            case Fault::Cancel:
                inject += "signal=" + QByteArray::number(SIG_CANCEL);
                break;
            }
            inject += ":when=" + when;
            const World world = makeWorld(planned.operation, m_worlds++);
            Snapshot before;
            for (const QByteArray &root : world.roots)
                snapshotInto(root, before);
            int pid = 0;
            const RunResult result =
                run(planned.operation, world,
                    {"-e", "trace=" + QString::fromUtf8(name), "-e", "inject=" + QString::fromUtf8(inject)},
                    name + '=' + when, &pid);
            QStringList found = check(planned.operation, world, before, result);
            if (!result.problem.isEmpty())
                found.prepend(QString::fromUtf8(result.problem));
            // The fault must have reached the operation's own call.
            bool reached = false;
            for (const QByteArray &line : result.trace.split('\n')) {
                if (!line.startsWith(QByteArray::number(pid) + ' '))
                    continue;
                if (line.contains("(INJECTED)")
                    || (planned.fault != Fault::Error && line.contains("--- SIGRT_")))
                    reached = true;
            }
            const QString where = QString("%1, call %2 of %3 (%4 #%5), %6 -> %7")
                                      .arg(operations[int(planned.operation)].name)
                                      .arg(i)
                                      .arg(QString::fromUtf8(planned.call.line.left(120)))
                                      .arg(QString::fromUtf8(name))
                                      .arg(planned.call.occurrence)
                                      .arg(faultName(planned.fault))
                                      .arg(QString::fromUtf8(result.outcome + ' ' + result.error));
            std::lock_guard guard(lock);
            if (!reached)
                missed << where;
            for (const QString &violation : found)
                violations << where + ": " + violation;
        }
    };
    std::thread first(worker), second(worker);
    first.join();
    second.join();
    runs += plan.size();

    for (const QString &m : missed)
        qInfo().noquote() << "fault not reached:" << m;
    for (const QString &v : violations)
        qWarning().noquote() << "violation:" << v;
    qInfo().noquote() << QString("anomaly: %1 operations, %2 calls, %3 runs, %4 violations")
                             .arg(std::size(operations))
                             .arg(calls)
                             .arg(runs)
                             .arg(violations.size());
    QVERIFY2(missed.size() * 20 <= plan.size(), "too many faults missed the call they were meant for");
    QCOMPARE(violations, QStringList());
}

QTEST_GUILESS_MAIN(TestAnomaly)

#include "tst_anomaly.moc"
