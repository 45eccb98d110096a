#pragma once

#include <QList>
#include <QObject>
#include <QTimer>

namespace platform {
class Clock;
}

// One interval timer of a TimerGroup.
class IntervalTimer : public QObject
{
    Q_OBJECT

public:
    IntervalTimer(int interval, QObject *parent) : QObject(parent), m_interval(interval) {}

    int interval() const { return m_interval; }

signals:
    void timeout();

private:
    int m_interval;
};

// Interval timers on one time line. From start() each timer ticks every
// `interval` milliseconds of the clock, and timers that fall due at the same
// instant tick in the order they were added, so the last one's tick is the
// one that stands. Separate QTimers promise no order at a shared tick.
// Like a QTimer, a timer whose ticks were missed while the event loop was
// busy ticks once when it is free again, and keeps its beat.
class TimerGroup : public QObject
{
    Q_OBJECT

public:
    enum class Beat {
        // Ticks counted from start() on the steady clock.
        FromStart,
        // Ticks as the wall clock's second begins, for timers of whole
        // seconds: the first one interval or a little more after start(),
        // then every interval, following the wall clock when it is set.
        WallSecond,
    };

    explicit TimerGroup(const platform::Clock &clock, QObject *parent = nullptr)
        : TimerGroup(clock, Beat::FromStart, parent)
    {
    }
    TimerGroup(const platform::Clock &clock, Beat beat, QObject *parent = nullptr);

    IntervalTimer *add(const QString &name, int interval);
    void start();
    // Ticks every timer that is due by the clock's time now, in the order
    // they were added, then waits for the next one. Tests that move their
    // clock call it instead of waiting.
    void runDue();

private:
    struct Entry
    {
        IntervalTimer *timer;
        qint64 due;
    };

    // Both clocks, read once, so that the steady time stands for the wall
    // time read with it.
    struct Now
    {
        qint64 steady;
        qint64 wall;
    };
    Now readClocks() const;
    // `due` moved onto the wall clock's second: the next one when `ahead`,
    // else the nearest one.
    static qint64 onBeat(qint64 due, const Now &now, bool ahead);
    void waitForNext();

    const platform::Clock &m_clock;
    Beat m_beat;
    QList<Entry> m_entries;
    QTimer m_wake;
};
