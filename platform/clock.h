#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace platform {

// Where the window reads the time: the local date and time of day for its
// label, and a steady millisecond count for its timers. Tests put a clock of
// their own in its place to reach any time without waiting for it.
class Clock
{
public:
    virtual ~Clock() = default;

    // The local date and time of day.
    virtual QDateTime now() const;
    // Milliseconds on a clock that never jumps, from an arbitrary origin.
    virtual qint64 steadyMsecs() const;
};

// The machine's own clock.
const Clock &systemClock();

// The time of day with seconds in the locale's format, without a time zone.
// The default locale follows the user's regional settings (LC_ALL, LC_TIME, LANG).
QString timeText(const QTime &time, const QLocale &locale = QLocale());
// The date in the locale's short format.
QString dateText(const QDate &date, const QLocale &locale = QLocale());

} // namespace platform
