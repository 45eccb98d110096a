#include "window/timergroup.h"

#include "platform/clock.h"

#include <algorithm>

TimerGroup::TimerGroup(const platform::Clock &clock, Beat beat, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_beat(beat)
{
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &TimerGroup::runDue);
}

IntervalTimer *TimerGroup::add(const QString &name, int interval)
{
    auto *timer = new IntervalTimer(interval, this);
    timer->setObjectName(name);
    m_entries.append({timer, 0});
    return timer;
}

void TimerGroup::start()
{
    const Now now = readClocks();
    for (Entry &entry : m_entries) {
        entry.due = now.steady + entry.timer->interval();
        // Never before a whole interval has passed, so that a label these
        // timers write stays empty for the first one.
        if (m_beat == Beat::WallSecond)
            entry.due = onBeat(entry.due, now, true);
    }
    waitForNext();
}

void TimerGroup::runDue()
{
    const Now now = readClocks();
    for (Entry &entry : m_entries) {
        // The wall clock drifts against the steady one, and may be set:
        // each due time moves to the second it stands nearest to, as the
        // wall clock reads now. A tick thus never comes before its second
        // has begun, and shows that second's time.
        if (m_beat == Beat::WallSecond)
            entry.due = onBeat(entry.due, now, false);
        if (entry.due > now.steady)
            continue;
        // Every due time stays a whole number of intervals from the start,
        // so timers whose intervals divide one another keep meeting.
        const qint64 interval = entry.timer->interval();
        entry.due += ((now.steady - entry.due) / interval + 1) * interval;
        emit entry.timer->timeout();
    }
    waitForNext();
}

TimerGroup::Now TimerGroup::readClocks() const
{
    const qint64 steady = m_clock.steadyMsecs();
    return {steady, m_beat == Beat::WallSecond ? m_clock.now().toMSecsSinceEpoch() : steady};
}

qint64 TimerGroup::onBeat(qint64 due, const Now &now, bool ahead)
{
    constexpr qint64 second = 1000;
    // How far past its second the wall clock stands at `due`.
    const qint64 past = ((due - now.steady + now.wall) % second + second) % second;
    if (past == 0)
        return due;
    if (ahead || past >= second / 2)
        return due + second - past;
    return due - past;
}

void TimerGroup::waitForNext()
{
    if (m_entries.isEmpty())
        return;
    const auto next = std::min_element(m_entries.cbegin(), m_entries.cend(),
                                       [](const Entry &a, const Entry &b) { return a.due < b.due; });
    m_wake.start(int(std::max<qint64>(0, next->due - m_clock.steadyMsecs())));
}
