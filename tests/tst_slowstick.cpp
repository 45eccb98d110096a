// A copy onto a real slow stick: an ext4 image on a loop device that the
// cgroup I/O controller holds to 20 MB/s, taken for a stick through a sysfs
// tree of its own. The progress shows what is on the device, never more, and
// what is left for the flush at the end is short.
#include "platform/fileops/durability.h"
#include "platform/fileops/fileops.h"

#include "slowstick.h"
#include "testdir.h"

#include <QCryptographicHash>
#include <QList>
#include <QScopeGuard>
#include <QTest>

#include <sys/syscall.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

// No file system refuses sync_file_range; a kernel or a sandbox without the
// call does. The rows that need a refusal make one here.
static bool refuseSyncFileRange = false;

extern "C" int sync_file_range(int fd, off64_t offset, off64_t length, unsigned int flags)
{
    if (refuseSyncFileRange) {
        errno = ENOSYS;
        return -1;
    }
    return int(::syscall(SYS_sync_file_range, fd, offset, length, flags));
}

namespace {

constexpr qint64 mib = qint64(1) << 20;
constexpr qint64 stickSpeed = 20 * mib; // bytes a second
constexpr qint64 fileSize = 48 * mib;

// Each progress report beside what the device had written by then, and
// where things stood when the flush began.
class DeviceWatch : public platform::TransferProgress
{
public:
    explicit DeviceWatch(const SlowStick &stick) : m_stick(stick), m_start(stick.bytesWritten()) {}

    void progressed(qint64 done, qint64) override
    {
        reports.append({done, onDevice()});
        if (atReport)
            atReport();
    }
    void flushing() override
    {
        ++flushes;
        doneAtFlush = reports.isEmpty() ? 0 : reports.last().done;
        onDeviceAtFlush = onDevice();
    }

    struct Report
    {
        qint64 done;
        qint64 onDevice;
    };
    QList<Report> reports;
    std::function<void()> atReport;
    int flushes = 0;
    qint64 doneAtFlush = -1;
    qint64 onDeviceAtFlush = -1;

private:
    qint64 onDevice() const { return m_stick.bytesWritten() - m_start; }

    const SlowStick &m_stick;
    qint64 m_start;
};

} // namespace

class TestSlowStick : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void progressFollowsTheDevice_data();
    void progressFollowsTheDevice();
    void cancelStopsBetweenChunks();
    void appendIsSeenWithinAChunk_data();
    void appendIsSeenWithinAChunk();

private:
    std::unique_ptr<SlowStick> m_stick;
    TestDir m_home;
    QByteArray m_data;
};

void TestSlowStick::initTestCase()
{
    m_stick = std::make_unique<SlowStick>(160, stickSpeed);
    if (!m_stick->isMounted())
        return;
    platform::setSysfsRoot(m_stick->sysfsRoot());
    const auto durability = offMainThread([&] { return platform::durabilityOf(m_stick->path()); });
    QCOMPARE(durability, std::optional(platform::Durability::FlushBeforeDone));
    m_data = pattern(fileSize);
}

void TestSlowStick::cleanupTestCase()
{
    platform::setSysfsRoot({});
    m_stick.reset();
}

void TestSlowStick::progressFollowsTheDevice_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("fixedDisk");
    QTest::newRow("copy") << false << false << false;
    QTest::newRow("move") << true << false << false;
    // Flushed whole every 16 MiB instead.
    QTest::newRow("copy where sync_file_range is refused") << false << true << false;
    // A move is on the disk before its source goes, whatever the disk: its
    // progress follows a slow fixed disk as it does a stick.
    QTest::newRow("move onto a slow fixed disk") << true << false << true;
}

void TestSlowStick::progressFollowsTheDevice()
{
    QFETCH(bool, move);
    QFETCH(bool, refused);
    QFETCH(bool, fixedDisk);
    if (!m_stick->isMounted())
        QSKIP(m_stick->reason().constData());
    if (fixedDisk) {
        // The machine's own sysfs, where the loop device is a fixed disk.
        platform::setSysfsRoot({});
        const auto durability =
            offMainThread([&] { return platform::durabilityOf(m_stick->path()); });
        if (durability != platform::Durability::Cached)
            QSKIP("the loop device's image lies on a disk that is unplugged or networked here");
    }
    const auto sticks = qScopeGuard([&] { platform::setSysfsRoot(m_stick->sysfsRoot()); });
    QVERIFY(m_home.write("file", m_data));
    const QByteArray target = m_stick->path() + "/file";
    const auto remove = qScopeGuard([&] { ::unlink(target.constData()); });
    refuseSyncFileRange = refused;
    const auto restore = qScopeGuard([] { refuseSyncFileRange = false; });

    DeviceWatch watch(*m_stick);
    const std::error_code result = offMainThread([&] {
        return move ? platform::moveFile(m_home.file("file"), target, &watch)
                    : platform::copyFile(m_home.file("file"), target, &watch);
    });

    QVERIFY2(!result, result.message().c_str());
    QVERIFY(TestDir::readFile(target) == m_data);
    QCOMPARE(m_home.exists("file"), !move);
    // Reported along the way, each time no more than the device holds.
    QVERIFY2(watch.reports.size() >= fileSize / (16 * mib),
             qPrintable(QString("%1 reports").arg(watch.reports.size())));
    for (const DeviceWatch::Report &report : std::as_const(watch.reports))
        QVERIFY2(report.done <= report.onDevice,
                 qPrintable(QString("%1 bytes reported done with %2 on the device")
                                .arg(report.done).arg(report.onDevice)));
    // The flush at the end has at most a second of the device's writing left.
    QCOMPARE(watch.flushes, 1);
    QVERIFY2(fileSize - watch.doneAtFlush <= stickSpeed && fileSize - watch.onDeviceAtFlush <= stickSpeed,
             qPrintable(QString("at the flush, %1 bytes reported done and %2 on the device of %3")
                            .arg(watch.doneAtFlush).arg(watch.onDeviceAtFlush).arg(fileSize)));
}

// A cancel is seen after the chunk that was being waited for: nothing more
// is reported, and nothing is left on the stick.
void TestSlowStick::cancelStopsBetweenChunks()
{
    if (!m_stick->isMounted())
        QSKIP(m_stick->reason().constData());
    QVERIFY(m_home.write("file", m_data));
    DeviceWatch watch(*m_stick);
    watch.atReport = [&] { watch.cancel(); };

    const std::error_code result = offMainThread([&] {
        return platform::copyFile(m_home.file("file"), m_stick->path() + "/file", &watch);
    });

    QCOMPARE(result, std::make_error_code(std::errc::operation_canceled));
    QCOMPARE(watch.reports.size(), 1);
    QCOMPARE(watch.flushes, 0);
    QCOMPARE(TestDir::entries(m_stick->path()), QByteArrayList{"lost+found"});
}

void TestSlowStick::appendIsSeenWithinAChunk_data()
{
    QTest::addColumn<bool>("move");
    QTest::newRow("copy") << false;
    QTest::newRow("move") << true;
}

// Another program appends to the source early in a copy onto the stick: the
// copy stops within a chunk or two, not once it has written the rest.
void TestSlowStick::appendIsSeenWithinAChunk()
{
    QFETCH(bool, move);
    if (!m_stick->isMounted())
        QSKIP(m_stick->reason().constData());
    QVERIFY(m_home.write("file", m_data));
    const QByteArray source = m_home.file("file"), more(4096, 'x');
    DeviceWatch watch(*m_stick);
    qsizetype appendedAt = -1;
    watch.atReport = [&] {
        if (appendedAt >= 0)
            return;
        appendedAt = watch.reports.size();
        const int fd = ::open(source.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (::write(fd, more.constData(), size_t(more.size())) != more.size())
            appendedAt = -2;
        ::close(fd);
    };

    const std::error_code result = offMainThread([&] {
        return move ? platform::moveFile(source, m_stick->path() + "/file", &watch)
                    : platform::copyFile(source, m_stick->path() + "/file", &watch);
    });

    QCOMPARE(result, make_error_code(platform::TransferError::SourceChanged));
    QVERIFY(appendedAt >= 0);
    QVERIFY2(watch.reports.size() - appendedAt <= 2,
             qPrintable(QString("%1 reports after the append, %2 in all")
                            .arg(watch.reports.size() - appendedAt).arg(watch.reports.size())));
    QCOMPARE(watch.flushes, 0);
    QVERIFY(TestDir::readFile(source) == m_data + more);
    QCOMPARE(TestDir::entries(m_stick->path()), QByteArrayList{"lost+found"});
}

QTEST_GUILESS_MAIN(TestSlowStick)
#include "tst_slowstick.moc"
