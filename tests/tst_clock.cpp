#include "platform/clock.h"
#include "window/mainwindow.h"
#include "window/timergroup.h"

#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// A clock that stands still until the test moves it.
class FakeClock : public platform::Clock
{
public:
    explicit FakeClock(const QDateTime &start) : m_now(start) {}

    QDateTime now() const override { return m_now; }
    qint64 steadyMsecs() const override { return m_msecs; }

    // Moves both clocks to `msecs` after the start.
    void moveTo(qint64 msecs)
    {
        m_now = m_now.addMSecs(msecs - m_msecs);
        m_msecs = msecs;
    }
    // Sets the wall clock `msecs` on (or back), as a time service does.
    void setWallBy(qint64 msecs) { m_now = m_now.addMSecs(msecs); }

private:
    QDateTime m_now;
    qint64 m_msecs = 0;
};

const QDateTime lateEvening(QDate(2026, 12, 31), QTime(23, 59, 57));

} // namespace

class TestClock : public QObject
{
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void dateText_data();
    void dateText();
    void followsTheUsersTimeFormat();
    void textsFitTheLabel_data();
    void textsFitTheLabel();

    void sharedTicksKeepTheirOrder_data();
    void sharedTicksKeepTheirOrder();
    void timersWakeByThemselves();

    void labelAlternatesTimeAndDate();
    void ticksComeAsTheSecondBegins_data();
    void ticksComeAsTheSecondBegins();
    void ticksFollowTheWallClockWhenSet_data();
    void ticksFollowTheWallClockWhenSet();
    void timeShownKeepsUpWithTheWallClock();
    void screenReaderReadsTheClock();
};

void TestClock::timeText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("text");

    QTest::newRow("C") << "C" << QTime(22, 48, 58) << "22:48:58";
    QTest::newRow("C morning") << "C" << QTime(7, 5, 9) << "07:05:09";
    QTest::newRow("en_US") << "en_US" << QTime(22, 48, 58) << "10:48:58 PM";
    QTest::newRow("en_US midnight") << "en_US" << QTime(0, 0, 1) << "12:00:01 AM";
    QTest::newRow("de_DE") << "de_DE" << QTime(22, 48, 58) << "22:48:58";
    QTest::newRow("fi_FI dots") << "fi_FI" << QTime(9, 48, 58) << "9.48.58";
    // Zones in brackets or in front, and quoted text.
    QTest::newRow("es_ES (zone)") << "es_ES" << QTime(22, 48, 58) << "22:48:58";
    QTest::newRow("yue_HK [zone]") << "yue_HK" << QTime(22, 48, 58) << "下午10:48:58";
    QTest::newRow("zh_CN zone first") << "zh_CN" << QTime(22, 48, 58) << "22:48:58";
    QTest::newRow("bg_BG quoted") << "bg_BG" << QTime(22, 48, 58) << "22:48:58 ч.";
    QTest::newRow("ja_JP") << "ja_JP" << QTime(22, 48, 58) << "22時48分58秒";
}

void TestClock::timeText()
{
    QFETCH(QString, locale);
    QFETCH(QTime, time);
    QFETCH(QString, text);
    QCOMPARE(platform::timeText(time, QLocale(locale)), text);
}

void TestClock::dateText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    QTest::newRow("C") << "C" << "28 Dec 2026";
    QTest::newRow("en_US") << "en_US" << "12/28/26";
    QTest::newRow("de_DE") << "de_DE" << "28.12.26";
    QTest::newRow("en_GB") << "en_GB" << "28/12/2026";
    QTest::newRow("ja_JP") << "ja_JP" << "2026/12/28";
}

void TestClock::dateText()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QCOMPARE(platform::dateText(QDate(2026, 12, 28), QLocale(locale)), text);
}

void TestClock::followsTheUsersTimeFormat()
{
    // This test runs with LANG=C.UTF-8 and LC_TIME=en_US.UTF-8: the time
    // and date follow LC_TIME.
    QCOMPARE(qgetenv("LC_TIME"), QByteArray("en_US.UTF-8"));
    QCOMPARE(platform::timeText(QTime(22, 48, 58)), QStringLiteral("10:48:58 PM"));
    QCOMPARE(platform::dateText(QDate(2026, 12, 28)), QStringLiteral("12/28/26"));
}

void TestClock::textsFitTheLabel_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("points");
    // Qt's own default font, and what desktops commonly set.
    for (const int points : {9, 10, 11, 13}) {
        for (const char *name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "es_ES", "ru_RU"})
            QTest::addRow("%s at %d pt", name, points) << QString::fromLatin1(name) << points;
    }
}

void TestClock::textsFitTheLabel()
{
    QFETCH(QString, locale);
    QFETCH(int, points);
    const QLocale regional(locale);
    const QFont standard = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), points));
    const auto restore = qScopeGuard([&] { QApplication::setFont(standard); });
    MainWindow window;
    const auto *tid = window.findChild<QLabel *>("tid");
    const QFontMetrics metrics(tid->font());
    const QRect room = tid->contentsRect();
    QVERIFY(metrics.height() <= room.height());

    // Every hour (with AM and PM, where the locale has them) and every month.
    QStringList texts;
    for (int hour = 0; hour < 24; ++hour)
        texts.append(platform::timeText(QTime(hour, 48, 58), regional));
    for (int month = 1; month <= 12; ++month)
        texts.append(platform::dateText(QDate(2026, month, 28), regional));
    for (const QString &text : texts) {
        const int width = metrics.horizontalAdvance(text);
        QVERIFY2(width <= room.width(), qPrintable(QStringLiteral("\"%1\" is %2 pixels wide, the "
                                                                  "label has room for %3")
                                                       .arg(text)
                                                       .arg(width)
                                                       .arg(room.width())));
    }
}

void TestClock::sharedTicksKeepTheirOrder_data()
{
    // The group's timers tick every 1000 and every 2000 ms; the test moves the
    // clock through `steps` and runs the due ticks after each step. `ticks`
    // lists what ticked at each step, steps separated by "|".
    QTest::addColumn<bool>("slowFirst");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QString>("ticks");

    QTest::newRow("on the beat") << false << QList<int>{999, 1000, 1999, 2000, 3000, 4000}
                                 << "|fast||fast slow|fast|fast slow";
    QTest::newRow("added slow first") << true << QList<int>{1000, 2000, 3000, 4000}
                                      << "fast|slow fast|fast|slow fast";
    QTest::newRow("late by half a beat") << false << QList<int>{1500, 2500, 3000, 4000}
                                         << "fast|fast slow|fast|fast slow";
    QTest::newRow("busy for seconds") << false << QList<int>{7300, 8000, 9000, 10001}
                                      << "fast slow|fast slow|fast|fast slow";
}

void TestClock::sharedTicksKeepTheirOrder()
{
    QFETCH(bool, slowFirst);
    QFETCH(QList<int>, steps);
    QFETCH(QString, ticks);

    FakeClock clock(lateEvening);
    TimerGroup group(clock);
    QStringList log;
    auto add = [&](const char *name, int interval) {
        IntervalTimer *timer = group.add(QString::fromLatin1(name), interval);
        connect(timer, &IntervalTimer::timeout, &group,
                [&log, timer] { log.append(timer->objectName()); });
    };
    if (slowFirst) {
        add("slow", 2000);
        add("fast", 1000);
    } else {
        add("fast", 1000);
        add("slow", 2000);
    }
    group.start();

    QStringList seen;
    for (const int step : steps) {
        clock.moveTo(step);
        group.runDue();
        seen.append(log.join(u' '));
        log.clear();
    }
    QCOMPARE(seen.join(u'|'), ticks);
}

void TestClock::timersWakeByThemselves()
{
    TimerGroup group(platform::systemClock());
    QSignalSpy fast(group.add(QStringLiteral("fast"), 10), &IntervalTimer::timeout);
    QSignalSpy slow(group.add(QStringLiteral("slow"), 20), &IntervalTimer::timeout);
    group.start();
    // A loaded machine may fold missed ticks into one, so both are waited for.
    QTRY_VERIFY(slow.count() >= 2 && fast.count() >= 4);
}

void TestClock::labelAlternatesTimeAndDate()
{
    FakeClock clock(lateEvening);
    MainWindow window(clock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const auto *tid = window.findChild<QLabel *>("tid");
    auto *timers = window.findChild<TimerGroup *>();
    auto labelAt = [&](int msecs) {
        clock.moveTo(msecs);
        timers->runDue();
        return tid->text();
    };

    // Empty for the first second; then the time and the date by turns, the
    // date standing whenever both timers fall due. The year ends at 3 s.
    QCOMPARE(labelAt(999), QString());
    QCOMPARE(labelAt(1000), platform::timeText(QTime(23, 59, 58)));
    QCOMPARE(labelAt(2000), platform::dateText(QDate(2026, 12, 31)));
    QCOMPARE(labelAt(3000), platform::timeText(QTime(0, 0, 0)));
    QCOMPARE(labelAt(4000), platform::dateText(QDate(2027, 1, 1)));
    QCOMPARE(labelAt(5000), platform::timeText(QTime(0, 0, 2)));
    // A tick that falls due while the program is busy comes when it is free.
    QCOMPARE(labelAt(8400), platform::dateText(QDate(2027, 1, 1)));
    QCOMPARE(labelAt(9000), platform::timeText(QTime(0, 0, 6)));
}

void TestClock::ticksComeAsTheSecondBegins_data()
{
    // The window opens at 23:59:57 and `past` milliseconds; its first tick
    // comes `first` milliseconds later, as the wall clock reaches `second`.
    QTest::addColumn<int>("past");
    QTest::addColumn<int>("first");
    QTest::addColumn<QDateTime>("second");
    const QDateTime at58 = lateEvening.addSecs(1), at59 = lateEvening.addSecs(2);
    QTest::newRow("on the second") << 0 << 1000 << at58;
    QTest::newRow("just after it") << 1 << 1999 << at59;
    QTest::newRow("a third into it") << 350 << 1650 << at59;
    QTest::newRow("halfway") << 500 << 1500 << at59;
    QTest::newRow("just before the next") << 999 << 1001 << at59;
}

void TestClock::ticksComeAsTheSecondBegins()
{
    QFETCH(int, past);
    QFETCH(int, first);
    QFETCH(QDateTime, second);
    FakeClock clock(lateEvening.addMSecs(past));
    MainWindow window(clock);
    const auto *tid = window.findChild<QLabel *>("tid");
    auto *timers = window.findChild<TimerGroup *>();
    auto labelAt = [&](int msecs) {
        clock.moveTo(msecs);
        timers->runDue();
        return tid->text();
    };

    // Empty for at least a second; the first tick comes as the wall clock's
    // next second begins, and every tick after it a second later, the date
    // every second tick.
    QCOMPARE(labelAt(999), QString());
    QCOMPARE(labelAt(first - 1), QString());
    QCOMPARE(labelAt(first), platform::timeText(second.time()));
    QCOMPARE(clock.now(), second);
    QCOMPARE(labelAt(first + 999), platform::timeText(second.time()));
    QCOMPARE(labelAt(first + 1000), platform::dateText(second.addSecs(1).date()));
    QCOMPARE(labelAt(first + 2000), platform::timeText(second.addSecs(2).time()));
}

void TestClock::ticksFollowTheWallClockWhenSet_data()
{
    // After the first tick the wall clock is set `by` milliseconds; the next
    // tick comes `next` milliseconds after the first one, as the wall clock's
    // next second begins.
    QTest::addColumn<int>("by");
    QTest::addColumn<int>("next");
    QTest::newRow("a little on") << 30 << 970;
    QTest::newRow("a little back") << -30 << 1030;
    QTest::newRow("0.4 s on") << 400 << 600;
    QTest::newRow("0.4 s back") << -400 << 1400;
    QTest::newRow("an hour on") << 3600 * 1000 << 1000;
    QTest::newRow("2.7 s back") << -2700 << 700;
}

void TestClock::ticksFollowTheWallClockWhenSet()
{
    QFETCH(int, by);
    QFETCH(int, next);
    FakeClock clock(lateEvening);
    MainWindow window(clock);
    const auto *tid = window.findChild<QLabel *>("tid");
    auto *timers = window.findChild<TimerGroup *>();
    auto labelAt = [&](int msecs) {
        clock.moveTo(msecs);
        timers->runDue();
        return tid->text();
    };

    QCOMPARE(labelAt(1000), platform::timeText(QTime(23, 59, 58)));
    clock.moveTo(1001);
    clock.setWallBy(by);
    QCOMPARE(labelAt(1000 + next - 1), platform::timeText(QTime(23, 59, 58)));
    const QString date = labelAt(1000 + next);
    QCOMPARE(clock.now().time().msec(), 0);
    QCOMPARE(date, platform::dateText(clock.now().date()));
    const QString time = labelAt(2000 + next);
    QCOMPARE(clock.now().time().msec(), 0);
    QCOMPARE(time, platform::timeText(clock.now().time()));
}

void TestClock::timeShownKeepsUpWithTheWallClock()
{
    // The machine's own clock over five seconds. As each second's tick
    // writes the time, it shows that second, and shows it within a tenth of
    // a second of its start. A loaded machine may hold back one tick.
    MainWindow window;
    const auto *tid = window.findChild<QLabel *>("tid");
    auto *timeTimer = window.findChild<IntervalTimer *>("Timer1");
    QVERIFY(timeTimer);
    QStringList late;
    int ticks = 0;
    // Connected after the window's own handler: it sees what the tick wrote.
    connect(timeTimer, &IntervalTimer::timeout, this, [&] {
        const QTime now = QTime::currentTime();
        ++ticks;
        if (tid->text() != platform::timeText(now) || now.msec() >= 100)
            late.append(tid->text() + " at " + now.toString(QStringLiteral("HH:mm:ss.zzz")));
    });
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 8000);
    QVERIFY2(late.size() <= 1, qPrintable(late.join(QStringLiteral(", "))));
}

void TestClock::screenReaderReadsTheClock()
{
    FakeClock clock(lateEvening);
    MainWindow window(clock);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *tid = window.findChild<QLabel *>("tid");
    QCOMPARE(tid->accessibleName(), QString());
    auto *timers = window.findChild<TimerGroup *>();
    QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(tid);
    QVERIFY(spoken);
    // Its name is what it shows, nothing in the first second; its
    // description says what that is. A label without a name of its own tells
    // the screen reader of each new text itself.
    QCOMPARE(spoken->text(QAccessible::Name), QString());
    QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("Time and date"));
    clock.moveTo(1000);
    timers->runDue();
    QCOMPARE(spoken->text(QAccessible::Name), platform::timeText(QTime(23, 59, 58)));
    clock.moveTo(2000);
    timers->runDue();
    QCOMPARE(spoken->text(QAccessible::Name), platform::dateText(QDate(2026, 12, 31)));
    QCOMPARE(spoken->text(QAccessible::Description), QStringLiteral("Time and date"));
}

QTEST_MAIN(TestClock)
#include "tst_clock.moc"
