#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// An ext4 file system on a loop device of its own that takes writes no
// faster than a slow USB stick: the cgroup I/O controller holds every write
// to the device to `bytesPerSecond`, whoever sends it. A sysfs tree of its
// own (sysfsRoot(), for platform::setSysfsRoot) shows the loop device as a
// removable disk, so that a copy takes it for a stick. Needs root, loop
// devices and a cgroup I/O controller; reason() says which one is missing.
class SlowStick
{
public:
    SlowStick(qint64 mebibytes, qint64 bytesPerSecond)
    {
        if (!m_dir.isValid() || !QDir(m_dir.path()).mkpath("mnt") || !addLoopDevice())
            return;
        const QString image = m_dir.filePath("stick.img");
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(mebibytes << 20)) {
            m_reason = "cannot make an image file";
            return;
        }
        file.close();
        // Initialised whole, so that the device writes nothing in the background.
        if (!run("mkfs.ext4", {"-q", "-F", "-E", "lazy_itable_init=0,lazy_journal_init=0", image}) || !run("losetup", {device(), image}))
            return;
        m_attached = true;
        if (!run("mount", {"-t", "ext4", device(), QFile::decodeName(path())}))
            return;
        m_mounted = true;
        struct stat st;
        if (::stat(QFile::encodeName(device()).constData(), &st) != 0) {
            m_reason = "the loop device has no node in /dev";
            return;
        }
        m_number = QByteArray::number(major(st.st_rdev)) + ':' + QByteArray::number(minor(st.st_rdev));
        m_ok = makeSysfs() && throttle(bytesPerSecond);
        m_start = deviceBytes();
    }
    ~SlowStick()
    {
        if (m_mounted)
            ::umount2(path().constData(), 0);
        if (m_attached)
            run("losetup", {"-d", device()});
        unthrottle();
        // A device of its own goes with its throttle, so that no other loop
        // device keeps it.
        if (m_index >= 0) {
            const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
            for (int attempt = 0; attempt < 20 && ::ioctl(control, LOOP_CTL_REMOVE, m_index) < 0
                                  && errno == EBUSY;
                 ++attempt)
                ::usleep(50000);
            ::close(control);
        }
    }
    SlowStick(const SlowStick &) = delete;
    SlowStick &operator=(const SlowStick &) = delete;

    bool isMounted() const { return m_ok; }
    QByteArray reason() const { return m_reason; }
    QByteArray path() const { return QFile::encodeName(m_dir.filePath("mnt")); }
    QByteArray sysfsRoot() const { return QFile::encodeName(m_dir.filePath("sys")); }
    // The bytes the device has finished writing since it was mounted.
    qint64 bytesWritten() const { return deviceBytes() - m_start; }

private:
    QString device() const { return "/dev/loop" + QString::number(m_index); }
    QByteArray name() const { return "loop" + QByteArray::number(m_index); }

    // A loop device numbered apart from those that `losetup -f` hands out.
    bool addLoopDevice()
    {
        const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
        if (control < 0)
            return fail("no loop devices here (needs root): /dev/loop-control: ", errno);
        for (int index = 64; index < 256 && m_index < 0; ++index) {
            if (::ioctl(control, LOOP_CTL_ADD, index) >= 0)
                m_index = index;
            else if (errno != EEXIST)
                break;
        }
        const int error = errno;
        ::close(control);
        return m_index >= 0 || fail("cannot add a loop device: ", error);
    }

    // Written sectors of the device's statistics, counted as writes complete.
    qint64 deviceBytes() const
    {
        QFile stat("/sys/block/" + QString::fromLatin1(name()) + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            return 0;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        return fields.size() > 6 ? fields.at(6).toLongLong() * 512 : 0;
    }

    // The loop device alone, laid out as the kernel lays out /sys, with the
    // removable flag of a card reader's disk.
    bool makeSysfs()
    {
        const QString sys = m_dir.filePath("sys");
        const QString device = "devices/virtual/block/" + QString::fromLatin1(name());
        QDir root(sys);
        if (!root.mkpath(device) || !root.mkpath("dev/block") || !root.mkpath("class/block")
            || !root.mkpath("block") || !writeText(sys + '/' + device + "/dev", m_number + '\n')
            || !writeText(sys + '/' + device + "/removable", "1\n"))
            return fail("cannot make a sysfs tree", 0);
        const auto link = [&](const QString &at, const QByteArray &up) {
            return ::symlink((up + QFile::encodeName(device)).constData(),
                             QFile::encodeName(sys + '/' + at).constData()) == 0;
        };
        const bool linked = link("dev/block/" + QString::fromLatin1(m_number), "../../")
                            && link("class/block/" + QString::fromLatin1(name()), "../../")
                            && link("block/" + QString::fromLatin1(name()), "../");
        return linked || fail("cannot link the sysfs tree: ", errno);
    }

    // cgroup v1: the limit goes on the root group, where this process is,
    // with the kernel's threads that write the page cache back; on a group
    // of its own it would leave their writes unthrottled. cgroup v2 charges
    // writeback to the group that dirtied the pages, and has no limits on
    // its root: there the process moves into a group of its own.
    bool throttle(qint64 bytesPerSecond)
    {
        const QString v1 = "/sys/fs/cgroup/blkio/blkio.throttle.write_bps_device";
        if (QFile::exists(v1)) {
            if (!writeText(v1, m_number + ' ' + QByteArray::number(bytesPerSecond)))
                return fail("cannot throttle the device in " + QFile::encodeName(v1) + ": ", errno);
            m_v1Rule = v1;
            return true;
        }
        QFile controllers("/sys/fs/cgroup/cgroup.controllers");
        if (!controllers.open(QIODevice::ReadOnly) || !controllers.readAll().split(' ').contains("io"))
            return fail("no cgroup I/O controller to throttle the device with", 0);
        QFile self("/proc/self/cgroup");
        self.open(QIODevice::ReadOnly);
        for (const QByteArray &line : self.readAll().split('\n')) {
            if (line.startsWith("0::"))
                m_v2Home = "/sys/fs/cgroup" + QFile::decodeName(line.mid(3));
        }
        writeText("/sys/fs/cgroup/cgroup.subtree_control", "+memory");
        writeText("/sys/fs/cgroup/cgroup.subtree_control", "+io");
        const QString group = "/sys/fs/cgroup/kelvarn-slowstick-" + QString::number(::getpid());
        if (::mkdir(QFile::encodeName(group).constData(), 0755) != 0)
            return fail("cannot make a cgroup: ", errno);
        m_v2Group = group;
        if (!writeText(group + "/io.max", m_number + " wbps=" + QByteArray::number(bytesPerSecond))
            || !writeText(group + "/cgroup.procs", "0"))
            return fail("cannot throttle the device with io.max: ", errno);
        return true;
    }
    void unthrottle()
    {
        if (!m_v1Rule.isEmpty())
            writeText(m_v1Rule, m_number + " 0");
        if (!m_v2Group.isEmpty()) {
            writeText(m_v2Home + "/cgroup.procs", "0");
            ::rmdir(QFile::encodeName(m_v2Group).constData());
        }
    }

    static bool writeText(const QString &path, const QByteArray &text)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 && ::write(fd, text.constData(), size_t(text.size())) == text.size();
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        errno = error;
        return ok;
    }
    bool fail(const QByteArray &why, int error)
    {
        m_reason = error ? why + std::strerror(error) : why;
        return false;
    }
    bool run(const QString &tool, const QStringList &arguments)
    {
        const QString program =
            QStandardPaths::findExecutable(tool, {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
        if (program.isEmpty())
            return fail(tool.toUtf8() + " is not installed", 0);
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        return fail(tool.toUtf8() + " failed: " + process.readAll().trimmed(), 0);
    }

    QTemporaryDir m_dir;
    int m_index = -1;
    bool m_attached = false;
    bool m_mounted = false;
    bool m_ok = false;
    QByteArray m_number;
    QByteArray m_reason = "no slow stick could be made";
    QString m_v1Rule;
    QString m_v2Group;
    QString m_v2Home;
    qint64 m_start = 0;
};
