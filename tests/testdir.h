#pragma once

#include <QByteArray>
#include <QFile>
#include <QAbstractItemModel>
#include <QByteArrayList>
#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

// Runs `call` on a thread of its own and waits for it: like the program, a
// test never lets the main thread wait on a disk, and the check that every
// test arms aborts one that does.
template<class Call>
auto offMainThread(Call call)
{
    decltype(call()) result{};
    std::thread([&] { result = call(); }).join();
    return result;
}

// The directory part of `path`, as written: "/a/b" for "/a/b/c".
inline QByteArray directoryOf(const QByteArray &path)
{
    return path.left(path.lastIndexOf('/'));
}

// `size` bytes that follow no simple pattern, the same on every call.
inline QByteArray pattern(qsizetype size)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = 2463534242u;
    for (char &c : data) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = char(x);
    }
    return data;
}

// A temporary directory with helpers that make and read real files by their
// byte names. It is removed by bytes too, so names that are not UTF-8 go with it.
class TestDir
{
public:
    TestDir()
    {
        QByteArray name = QFile::encodeName(QDir::tempPath()) + "/kelvarn-test-XXXXXX";
        if (::mkdtemp(name.data()))
            m_path = name;
    }
    ~TestDir()
    {
        if (!m_path.isEmpty())
            ::nftw(m_path.constData(), [](const char *path, const struct stat *, int, FTW *) {
                return ::remove(path);
            }, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
    }
    TestDir(const TestDir &) = delete;
    TestDir &operator=(const TestDir &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QByteArray path() const { return m_path; }
    QByteArray file(const QByteArray &name) const { return m_path + '/' + name; }

    bool write(const QByteArray &name, const QByteArray &contents) const
    {
        return writeFile(file(name), contents);
    }
    QByteArray read(const QByteArray &name) const { return readFile(file(name)); }
    bool exists(const QByteArray &name) const
    {
        struct stat st;
        return ::lstat(file(name).constData(), &st) == 0;
    }
    bool mkdir(const QByteArray &name) const { return ::mkdir(file(name).constData(), 0755) == 0; }

    // Every entry of a directory, by its bytes, in byte order.
    static QByteArrayList entries(const QByteArray &directory)
    {
        QByteArrayList names;
        if (DIR *dir = ::opendir(directory.constData())) {
            while (const dirent *entry = ::readdir(dir)) {
                const QByteArray name(entry->d_name);
                if (name != "." && name != "..")
                    names.append(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The hidden temporaries a transfer builds its copies under, in `directory`.
    static QByteArrayList temporaries(const QByteArray &directory)
    {
        QByteArrayList found;
        for (const QByteArray &name : entries(directory)) {
            if (name.startsWith(".kelvarn-") && name.endsWith(".part"))
                found.append(name);
        }
        return found;
    }

    static bool writeFile(const QByteArray &path, const QByteArray &contents)
    {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
        return ::close(fd) == 0 && ok;
    }
    static QByteArray readFile(const QByteArray &path)
    {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return "<missing>";
        QByteArray all;
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            all.append(buffer, n);
        ::close(fd);
        return all;
    }

private:
    QByteArray m_path;
};

// The texts a list view shows, top to bottom. A template, so that tests that
// show no list need no widgets.
template<class View>
QByteArrayList shownNames(const View *view)
{
    QByteArrayList names;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        names.append(view->model()->index(row, 0).data().toString().toUtf8());
    return names;
}

// Selects the entry of a file list shown as `name`; true once it is the
// list's selection.
template<class List>
bool selectFile(List *list, const QByteArray &name)
{
    const qsizetype row = shownNames(list).indexOf(name);
    if (row >= 0)
        list->setCurrentIndex(list->model()->index(int(row), 0));
    return list->selectedName() == name;
}

// Lists read their directories on a worker and show them once read. These
// wait for that, as long as a read may take; each is true when the list
// shows a directory it could read. Templates, so that tests that show no
// list need no widgets.
template<class List>
bool waitForRead(List *list, int timeoutMsecs = 7000)
{
    QSignalSpy ended(list, &List::readEnded);
    return ended.wait(timeoutMsecs) && ended.last().at(0).toBool();
}
template<class List>
bool readPath(List *list, const QByteArray &path)
{
    QSignalSpy ended(list, &List::readEnded);
    list->setPath(path);
    return (!ended.isEmpty() || ended.wait(7000)) && ended.last().at(0).toBool();
}
template<class List>
bool readAgain(List *list)
{
    QSignalSpy ended(list, &List::readEnded);
    list->refresh();
    return (!ended.isEmpty() || ended.wait(7000)) && ended.last().at(0).toBool();
}

// A small tmpfs mounted for as long as it lives, on `point` (a directory that
// exists) or else on a temporary directory: a disk that fills up, a file
// system that can be made read-only, or a drive that goes away. It is taken
// away lazily, so a list that still stands in it does not keep it.
class TestMount
{
public:
    explicit TestMount(const QByteArray &options = "size=256k", const QByteArray &point = {})
        : m_point(point.isEmpty() ? m_dir.path() : point)
    {
        m_ok = ::mount("tmpfs", m_point.constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TestMount() { unmount(); }
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;

    bool isMounted() const { return m_ok; }
    QByteArray path() const { return m_point; }
    bool makeReadOnly() const
    {
        return ::mount(nullptr, m_point.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    void unmount()
    {
        if (m_ok)
            ::umount2(m_point.constData(), MNT_DETACH);
        m_ok = false;
    }

private:
    TestDir m_dir;
    QByteArray m_point;
    bool m_ok = false;
};

// Skips the current test when the machine does not allow mounting.
#define REQUIRE_MOUNT(m)                                                                   \
    do {                                                                                   \
        if (!(m).isMounted())                                                              \
            QSKIP("mounting a tmpfs is not permitted here (needs root or CAP_SYS_ADMIN)"); \
    } while (false)
