// Every step of a copy, move and erase cut short, one at a time. The system
// calls of each operation's own process are recorded under strace; the
// operation then runs again for each call of that record, with the call
// failing, the process killed there, a cancel arriving there, and (for a
// call a slow device can hold) a cancel arriving while the call holds the
// process past the half second the window waits for a cancel. After
// each run the disk must hold what the promise says and what the job
// reported. The same record then drives a model of a power cut after each
// of its calls.
#include "anomalysignals.h"
#include "fatstick.h"
#include "testdir.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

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

enum class Operation { CopyNew, CopyReplacing, CopyOntoStick, MoveWithin, MoveAcross, MoveOnStick, Erase };

struct OperationInfo
{
    Operation operation;
    const char *name;
    const char *driverMode;
};

const OperationInfo operations[] = {
    {Operation::CopyNew, "copy to a new name", "copy"},
    {Operation::CopyReplacing, "copy replacing", "copy-replace"},
    {Operation::CopyOntoStick, "copy onto a stick", "copy"},
    {Operation::MoveWithin, "move within a file system", "move"},
    {Operation::MoveAcross, "move across file systems", "move"},
    {Operation::MoveOnStick, "move within a stick", "move"},
    {Operation::Erase, "erase", "erase"},
};

bool isCopy(Operation o)
{
    return o == Operation::CopyNew || o == Operation::CopyReplacing || o == Operation::CopyOntoStick;
}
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

enum class Fault { Error, Kill, Cancel, CancelHeld };

// The calls that may take long on a slow or distant device: a cancel may
// come while one of them holds the transfer past the window's patience.
bool mayTakeLong(const QByteArray &call)
{
    static const std::set<QByteArray> slow{"fsync", "fdatasync", "sync_file_range", "close",
                                           "renameat", "renameat2", "linkat", "unlinkat", "unlink"};
    return slow.count(call) != 0 || writesBytes(call);
}

// Whether a failure of this call means that bytes written for the new file
// may not have reached the disk: a write to the pending file, a flush, or
// the close of a named pending file (where network and FUSE file systems
// report a failed write). After such a failure the job must not say done.
bool refusesWrittenBytes(const Call &call, const QByteArray &targetDirectory)
{
    // The descriptor written to or closed, as strace -y names it: the
    // first argument, the third of copy_file_range.
    const QByteArrayList args = call.line.mid(call.line.indexOf('(') + 1).split(',');
    const QByteArray line = args.value(call.name == "copy_file_range" ? 2 : 0);
    const bool named = line.contains(targetDirectory + "/.kelvarn-");
    const bool pending = named || line.contains(QByteArray(targetDirectory + "/#"));
    if (call.name == "fsync" || call.name == "fdatasync")
        return line.contains(targetDirectory);
    if (call.name == "close")
        return named && !line.contains("(deleted)");
    return writesBytes(call.name) && pending;
}

const char *faultName(Fault f)
{
    switch (f) {
    case Fault::Error: return "error";
    case Fault::Kill: return "kill";
    case Fault::Cancel: return "cancel";
    case Fault::CancelHeld: return "cancel, held";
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

void removeTree(const QByteArray &path)
{
    ::nftw(path.constData(), [](const char *entry, const struct stat *, int, FTW *) {
        return ::remove(entry);
    }, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// What the driver said, and what strace saw.
struct RunResult
{
    QByteArray outcome; // done, cancelled, failed; empty when it said nothing
    bool published = false;
    bool renamedSource = false; // a move's rename took the source's name along
    bool flushFailed = false;   // the disk failed the flush once the name was taken
    bool mayHavePublished = false; // it ended unexpectedly while publishing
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
    void powerCutAfterEveryCall();

private:
    // A fresh world for run `index`: its source (and the old target) made.
    struct World
    {
        QByteArray source, target, oldTarget;
        QByteArrayList roots;
        // Empty when the world stands as planned; else what could not be made.
        QByteArray problem;
        // Where its transfers record their temporaries ($XDG_STATE_HOME).
        std::shared_ptr<TestDir> state = std::make_shared<TestDir>();
    };
    World makeWorld(Operation operation, int index) const;
    RunResult run(Operation operation, const World &world, const QStringList &straceOptions,
                  const QByteArray &burn, int *operationPid) const;
    QList<Call> record(Operation operation, int *runs, QByteArray *problem);
    void sweepLeftovers(const World &world) const;
    QStringList check(Operation operation, const World &world, const Snapshot &before,
                      const RunResult &result, bool writeRefused, bool flushRefused) const;

    struct Record
    {
        World world;
        QList<Call> calls;
    };
    std::map<Operation, Record> m_records;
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
    case Operation::CopyOntoStick:
        world.target = dir(m_stick->path()) + "/target";
        break;
    case Operation::MoveWithin:
    case Operation::MoveOnStick:
        ::mkdir((dir(home) + "/into").constData(), 0755);
        world.target = dir(home) + "/into/target";
        break;
    case Operation::Erase:
        break;
    }
    // A source cut short by a full disk would show as a fault of the run.
    if (!TestDir::writeFile(world.source, m_content))
        world.problem = "the test could not write its source: " + world.source;
    if (operation == Operation::CopyReplacing) {
        world.oldTarget = "the file the user chose to replace";
        if (!TestDir::writeFile(world.target, world.oldTarget))
            world.problem = "the test could not write the old target: " + world.target;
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
    environment.insert("XDG_STATE_HOME", QFile::decodeName(world.state->path()));
    driver.setProcessEnvironment(environment);
    QStringList arguments{info.driverMode, QFile::decodeName(world.source)};
    if (!world.target.isEmpty())
        arguments.append(QFile::decodeName(world.target));
    driver.start(KELVARN_ANOMALY_DRIVER, arguments);
    const QByteArray ready = driver.waitForStarted() && driver.waitForReadyRead(30000)
                                 ? driver.readLine().trimmed()
                                 : QByteArray();
    if (!ready.startsWith("ready")) {
        result.problem = "the driver did not start: " + driver.readAllStandardError();
        return result;
    }
    const qint64 pid = driver.processId();
    // The launcher that forks a transfer's process, traced with the driver.
    const QByteArray launcher = ready.mid(6);
    QStringList attach{"-p", QString::number(pid)};
    if (launcher.toInt() > 0)
        attach << "-p" << QString::fromLatin1(launcher);
    QProcess strace;
    strace.setProcessChannelMode(QProcess::MergedChannels);
    strace.start(m_strace, QStringList{"-f", "-qq", "-y", "-s", "256", "-o",
                                       QFile::decodeName(work.file("trace"))}
                               + attach + straceOptions);
    // strace has attached once each names it as its tracer.
    const auto traced = [](qint64 process) {
        const QByteArray text = TestDir::readFile("/proc/" + QByteArray::number(process) + "/status");
        return text.contains("TracerPid:") && !text.contains("TracerPid:\t0\n");
    };
    bool attached = false;
    for (int i = 0; i < 30000 && !attached; ++i) {
        attached = traced(pid) && (launcher.toInt() <= 0 || traced(launcher.toInt()));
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
        else if (line.startsWith("renamed-source "))
            result.renamedSource = line.mid(15) == "1";
        else if (line.startsWith("flush-failed "))
            result.flushFailed = line.mid(13) == "1";
        else if (line.startsWith("may-have-published "))
            result.mayHavePublished = line.mid(19) == "1";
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

void TestAnomaly::sweepLeftovers(const World &world) const
{
    QProcess next;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_STATE_HOME", QFile::decodeName(world.state->path()));
    next.setProcessEnvironment(environment);
    next.start(KELVARN_ANOMALY_DRIVER, {"sweep"});
    next.waitForFinished(60000);
}

QStringList TestAnomaly::check(Operation operation, const World &world, const Snapshot &before,
                               const RunResult &result, bool writeRefused, bool flushRefused) const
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
        if (writeRefused)
            violations << "said done though the disk refused what was written";
        if (operation == Operation::Erase ? bool(source) : !targetWhole)
            violations << "said done, but it is not";
        if (isMove(operation) && source)
            violations << "said done, but the source is still there";
    } else if (said == "cancelled") {
        if (!sourceWhole || !targetAsBefore)
            violations << "said cancelled, but something changed";
    } else if (said == "failed") {
        // A transfer that failed once its copy had taken the name says so,
        // and one that died while it published says that the copy may or
        // may not stand: only the promise above holds then.
        if (!sourceWhole && !result.published && !result.mayHavePublished)
            violations << "said failed, but the source is not whole";
        if (!targetAsBefore && !result.published && !result.mayHavePublished)
            violations << "said failed with nothing published, but the target changed";
        // One that said how it failed once its copy had the name: the copy
        // stands, and the source is where the job said.
        if (result.published && result.error != "the copy stopped unexpectedly") {
            if (!targetWhole)
                violations << "said published, but the target is not a whole copy";
            if (result.renamedSource ? bool(source) : !sourceWhole)
                violations << (result.renamedSource ? "said renamed, but the source is still there"
                                                    : "said copied, but the source is not whole");
            if (flushRefused && !result.flushFailed)
                violations << "a flush failed once the name was taken, but the job did not say so";
        }
        if (result.flushFailed && !result.published)
            violations << "said a flush failed once the name was taken, but it was never taken";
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
    *problem = world.problem + result.problem;
    QList<Call> calls;
    std::map<QByteArray, int> seen;
    const QByteArray prefix = QByteArray::number(pid) + ' ';
    for (const QByteArray &line : result.trace.split('\n')) {
        // A call another thread interrupted comes in two lines; the second
        // completes the last one begun.
        if (line.startsWith(prefix) && line.contains("<... ") && line.contains(" resumed>")
            && !calls.isEmpty()) {
            calls.last().line += line.mid(line.indexOf(" resumed>") + 9);
            continue;
        }
        const auto call = parseLine(line);
        // A mapping takes a descriptor but is memory, not a file: the
        // reader's worker maps its stack, the process its libraries.
        if (!call || call->pid != pid || call->name == "mmap")
            continue;
        QByteArray text = line.mid(prefix.size()).trimmed();
        if (text.endsWith(" <unfinished ...>"))
            text.chop(17);
        calls.append({call->name, ++seen[call->name], text});
    }
    m_records[operation] = {world, calls};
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
    if (!m_stick->isMounted())
        qInfo().noquote() << "no stick, so its operations are left out:" << m_stick->reason();

    struct Planned
    {
        Operation operation;
        Call call;
        Fault fault;
    };
    QList<Planned> plan;
    int runs = 0, calls = 0;
    for (const OperationInfo &info : operations) {
        if (!m_stick->isMounted()
            && (info.operation == Operation::CopyOntoStick || info.operation == Operation::MoveOnStick))
            continue;
        QByteArray problem;
        const QList<Call> record = this->record(info.operation, &runs, &problem);
        QVERIFY2(problem.trimmed().isEmpty(), (QByteArray(info.name) + ": " + problem).constData());
        QVERIFY2(!record.isEmpty(), info.name);
        calls += record.size();
        for (const Call &call : record) {
            for (Fault fault : {Fault::Error, Fault::Kill, Fault::Cancel, Fault::CancelHeld}) {
                // An erase is one call on a worker of the window: nothing to cancel.
                if (fault >= Fault::Cancel && info.operation == Operation::Erase)
                    continue;
                if (fault == Fault::CancelHeld && !mayTakeLong(call.name))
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
            case Fault::CancelHeld:
                inject += "signal=" + QByteArray::number(SIG_CANCEL_HELD);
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
            const QByteArray recorded = m_records.at(planned.operation).world.target;
            const bool writeRefused =
                planned.fault == Fault::Error
                && refusesWrittenBytes(planned.call, recorded.left(recorded.lastIndexOf('/')));
            const bool flushRefused =
                planned.fault == Fault::Error && (name == "fsync" || name == "fdatasync");
            QStringList found = check(planned.operation, world, before, result, writeRefused, flushRefused);
            // A temporary the window could not remove goes at the next start.
            if (found.filter("left behind").size() > 0) {
                sweepLeftovers(world);
                found = check(planned.operation, world, before, result, writeRefused, flushRefused);
            }
            if (!result.problem.isEmpty())
                found.prepend(QString::fromUtf8(result.problem));
            if (!world.problem.isEmpty())
                found.prepend(QString::fromUtf8(world.problem));
            // Each run's files go once it is checked: the runs together
            // would fill the small disks they are made on.
            for (const QByteArray &root : world.roots)
                removeTree(root);
            // The fault must have reached the operation's own call.
            bool reached = false;
            for (const QByteArray &line : result.trace.split('\n')) {
                if (!line.startsWith(QByteArray::number(pid) + ' '))
                    continue;
                if (line.contains("(INJECTED)")
                    || (planned.fault != Fault::Error && line.contains("--- SIGRT_")))
                    reached = true;
            }
            const QString where =
                QString("%1, %2 #%3, %4 -> %5 [%6]")
                    .arg(operations[int(planned.operation)].name, QString::fromUtf8(name))
                    .arg(planned.call.occurrence)
                    .arg(faultName(planned.fault),
                         QString::fromUtf8((result.outcome + ' ' + result.error).trimmed()),
                         QString::fromUtf8(planned.call.line.left(160)));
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
                             .arg(m_records.size())
                             .arg(calls)
                             .arg(runs)
                             .arg(violations.size());
    QVERIFY2(missed.size() * 20 <= plan.size(), "too many faults missed the call they were meant for");
    QCOMPARE(violations, QStringList());
}

// A power cut, modelled from a record's calls. What reaches the disk
// without a flush, as file systems are observed to behave: bytes written to
// a file since its last fsync may be missing or cut short, and a link,
// rename, unlink or create since the last fsync of its directory may be
// undone, each on its own. Every state a cut after each call could leave is
// checked:
//   - the source's bytes stand whole under the source's or the target's name;
//   - the target name holds what it held, the source's file, or a copy whose
//     bytes were flushed, never one cut short. A copy to a new name on a disk
//     the code treats as cached is the exception: like cp, it leaves writing
//     back to the system, so a cut may lose it or cut it short, and nothing
//     the user had is lost with it;
//   - once the transfer said it finished, a copy or move onto a stick stands
//     whole under the target name: a person pulls a stick once it is done.
// A temporary that a cut leaves under its own name is no fault here: it is
// recorded while it exists and swept at the next start.
class PowerCutModel
{
public:
    PowerCutModel(QByteArray source, QByteArray target, bool oldTarget)
        : m_source(std::move(source)), m_target(std::move(target))
    {
        m_names[m_source] = SourceNode;
        if (oldTarget)
            m_names[m_target] = OldNode;
    }

    // Applies one completed call, as strace -y showed it without its pid.
    void apply(const QByteArray &line)
    {
        static const QRegularExpression shape(QStringLiteral("^([a-z_0-9]+)\\((.*)\\)\\s+=\\s+(-?\\d+)(.*)$"));
        const QRegularExpressionMatch match = shape.match(QString::fromUtf8(line));
        if (!match.hasMatch() || match.captured(3).toLongLong() < 0)
            return;
        const QByteArray call = match.captured(1).toUtf8();
        const QList<QByteArray> args = splitArguments(match.captured(2).toUtf8());
        const long long result = match.captured(3).toLongLong();
        if (call == "openat") {
            const int fd = int(result);
            if (args.value(2).contains("O_TMPFILE")) {
                m_fds[fd] = newNode();
            } else if (args.value(2).contains("O_CREAT")) {
                const int node = newNode();
                m_fds[fd] = node;
                const QByteArray path = resolve(args.value(0), args.value(1));
                m_ops.append({Op::Link, {}, path, node, {directoryOf(path)}});
                m_names[path] = node;
            } else {
                const QByteArray path = resolve(args.value(0), args.value(1));
                if (m_names.count(path))
                    m_fds[fd] = m_names[path];
            }
        } else if (call == "close") {
            m_fds.erase(fdOf(args.value(0)));
        } else if (call == "write" || call == "pwrite64" || call == "sendfile") {
            if (args.value(0).contains("pipe:")) {
                // The transfer's "finished" report, with no error.
                if (args.value(1).startsWith("\"\\4\\0\\0\\0\\0\\0\\0\\0"))
                    m_finished = true;
            } else {
                dirty(fdOf(args.value(0)));
            }
        } else if (call == "copy_file_range") {
            dirty(fdOf(args.value(2)));
        } else if (call == "fsync" || call == "fdatasync") {
            const QByteArray path = pathOf(args.value(0));
            const int fd = fdOf(args.value(0));
            if (m_fds.count(fd))
                m_dirty.erase(m_fds[fd]);
            for (Op &op : m_ops) {
                if (op.directories.contains(path))
                    op.durable = true;
            }
        } else if (call == "linkat") {
            const QByteArray to = resolve(args.value(2), args.value(3));
            int node = -1;
            if (args.value(1).startsWith("\"/proc/self/fd/")) {
                const int fd = unquote(args.value(1)).mid(14).toInt();
                node = m_fds.count(fd) ? m_fds[fd] : -1;
            } else {
                const QByteArray from = resolve(args.value(0), args.value(1));
                node = m_names.count(from) ? m_names[from] : -1;
            }
            m_ops.append({Op::Link, {}, to, node, {directoryOf(to)}});
            m_names[to] = node;
        } else if (call.startsWith("rename")) {
            const bool at = call != "rename";
            const QByteArray from = at ? resolve(args.value(0), args.value(1)) : unquote(args.value(0));
            const QByteArray to = at ? resolve(args.value(2), args.value(3)) : unquote(args.value(1));
            const int node = m_names.count(from) ? m_names[from] : -1;
            m_ops.append({Op::Rename, from, to, node, {directoryOf(from), directoryOf(to)}});
            m_names.erase(from);
            m_names[to] = node;
        } else if (call == "unlink" || call == "unlinkat") {
            const QByteArray path = call == "unlink" ? unquote(args.value(0))
                                                     : resolve(args.value(0), args.value(1));
            m_ops.append({Op::Unlink, path, {}, -1, {directoryOf(path)}});
            m_names.erase(path);
        }
    }

    // Every state a power cut now could leave, checked; the faults found.
    QStringList check(bool onStick, bool cachedCopyToNewName, int *states) const
    {
        QList<int> open;
        for (int i = 0; i < m_ops.size(); ++i) {
            if (!m_ops[i].durable)
                open.append(i);
        }
        QStringList faults;
        const int combinations = 1 << std::min<qsizetype>(open.size(), 12);
        for (int mask = 0; mask < combinations; ++mask) {
            ++*states;
            std::map<QByteArray, int> names{{m_source, SourceNode}};
            if (m_initialOld)
                names[m_target] = OldNode;
            for (int i = 0; i < m_ops.size(); ++i) {
                const int bit = int(open.indexOf(i));
                if (bit >= 0 && !(mask & (1 << bit)))
                    continue; // undone by the cut
                const Op &op = m_ops[i];
                if (op.kind == Op::Unlink) {
                    names.erase(op.from);
                } else if (op.kind == Op::Rename) {
                    if (!names.count(op.from))
                        continue;
                    names[op.to] = names[op.from];
                    names.erase(op.from);
                } else {
                    names[op.to] = op.node;
                }
            }
            const auto whole = [&](int node) {
                return node == SourceNode || (node >= FirstNew && !m_dirty.count(node));
            };
            const bool sourceAt = names.count(m_source) && names.at(m_source) == SourceNode;
            const int atTarget = names.count(m_target) ? names.at(m_target) : NoNode;
            if (!sourceAt && !whole(atTarget))
                faults << "the source's bytes stand whole nowhere";
            if (atTarget >= FirstNew && !whole(atTarget) && !cachedCopyToNewName)
                faults << "a copy cut short stands under the target name";
            if (m_finished && onStick && !whole(atTarget))
                faults << "said finished, but the stick may not hold the copy";
        }
        faults.removeDuplicates();
        return faults;
    }

    void setInitialOld(bool old) { m_initialOld = old; }

private:
    enum { NoNode = -1, SourceNode = 0, OldNode = 1, FirstNew = 2 };
    struct Op
    {
        enum Kind { Link, Rename, Unlink } kind;
        QByteArray from, to;
        int node;
        QByteArrayList directories;
        bool durable = false;
    };

    int newNode() { return m_nextNode++; }
    void dirty(int fd)
    {
        if (m_fds.count(fd))
            m_dirty.insert(m_fds[fd]);
    }
    static QByteArray unquote(const QByteArray &arg)
    {
        if (arg.size() >= 2 && arg.startsWith('"'))
            return arg.mid(1, arg.indexOf('"', 1) - 1);
        return arg;
    }
    // "3</a/b>" -> 3; "AT_FDCWD</a>" -> -100
    static int fdOf(const QByteArray &arg)
    {
        if (arg.startsWith("AT_FDCWD"))
            return -100;
        return arg.left(arg.indexOf('<')).toInt();
    }
    static QByteArray pathOf(const QByteArray &arg)
    {
        const int open = int(arg.indexOf('<')), close = int(arg.lastIndexOf('>'));
        return open < 0 || close < open ? QByteArray() : arg.mid(open + 1, close - open - 1);
    }
    static QByteArray resolve(const QByteArray &directory, const QByteArray &name)
    {
        const QByteArray base = unquote(name);
        return base.startsWith('/') ? base : pathOf(directory) + '/' + base;
    }
    // The top-level arguments of a call, split at commas outside quotes and brackets.
    static QList<QByteArray> splitArguments(const QByteArray &text)
    {
        QList<QByteArray> args;
        QByteArray current;
        int depth = 0;
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                current += c;
                if (c == '\\' && i + 1 < text.size())
                    current += text[++i];
                else if (c == '"')
                    quoted = false;
                continue;
            }
            if (c == '"')
                quoted = true;
            else if (c == '[' || c == '{' || c == '<' || c == '(')
                ++depth;
            else if (c == ']' || c == '}' || c == '>' || c == ')')
                --depth;
            if (c == ',' && depth == 0) {
                args.append(current.trimmed());
                current.clear();
                continue;
            }
            current += c;
        }
        if (!current.trimmed().isEmpty())
            args.append(current.trimmed());
        return args;
    }

    QByteArray m_source, m_target;
    bool m_initialOld = false;
    std::map<QByteArray, int> m_names;
    std::map<int, int> m_fds;
    std::set<int> m_dirty;
    QList<Op> m_ops;
    int m_nextNode = FirstNew;
    bool m_finished = false;
};

void TestAnomaly::powerCutAfterEveryCall()
{
    if (m_records.empty())
        QSKIP("no record was made: the sweep before it skipped");
    int prefixes = 0, states = 0;
    QStringList violations;
    for (const auto &[operation, record] : m_records) {
        if (operation == Operation::Erase)
            continue; // one unlink: the file is whole or gone in every state
        const bool onStick = operation == Operation::CopyOntoStick || operation == Operation::MoveOnStick;
        const bool cachedCopyToNewName = operation == Operation::CopyNew;
        PowerCutModel model(record.world.source, record.world.target, !record.world.oldTarget.isEmpty());
        model.setInitialOld(!record.world.oldTarget.isEmpty());
        for (const Call &call : record.calls) {
            model.apply(call.line);
            ++prefixes;
            for (const QString &fault : model.check(onStick, cachedCopyToNewName, &states))
                violations << QString("%1, power cut after %2 #%3 [%4]: %5")
                                  .arg(operations[int(operation)].name, QString::fromUtf8(call.name))
                                  .arg(call.occurrence)
                                  .arg(QString::fromUtf8(call.line.left(160)), fault);
        }
    }
    for (const QString &v : violations)
        qWarning().noquote() << "violation:" << v;
    qInfo().noquote() << QString("power cut: %1 operations, %2 cuts, %3 states, %4 violations")
                             .arg(m_records.size() - 1)
                             .arg(prefixes)
                             .arg(states)
                             .arg(violations.size());
    QCOMPARE(violations, QStringList());
}

QTEST_GUILESS_MAIN(TestAnomaly)

#include "tst_anomaly.moc"
