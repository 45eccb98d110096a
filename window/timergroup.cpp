#include "window/timergroup.h"

#include "platform/clock.h"

#include <algorithm>

TimerGroup::TimerGroup(const platform::Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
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
    const qint64 now = m_clock.steadyMsecs();
    for (Entry &entry : m_entries)
        entry.due = now + entry.timer->interval();
    waitForNext();
}

void TimerGroup::runDue()
{
    const qint64 now = m_clock.steadyMsecs();
    for (Entry &entry : m_entries) {
        if (entry.due > now)
            continue;
        // Every due time stays a whole number of intervals from the start,
        // so timers whose intervals divide one another keep meeting.
        const qint64 interval = entry.timer->interval();
        entry.due += ((now - entry.due) / interval + 1) * interval;
        emit entry.timer->timeout();
    }
    waitForNext();
}

void TimerGroup::waitForNext()
{
    if (m_entries.isEmpty())
        return;
    const auto next = std::min_element(m_entries.cbegin(), m_entries.cend(),
                                       [](const Entry &a, const Entry &b) { return a.due < b.due; });
    m_wake.start(int(std::max<qint64>(0, next->due - m_clock.steadyMsecs())));
}
