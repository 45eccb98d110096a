#include "platform/clock.h"

#include <chrono>

namespace platform {

namespace {

// The locale's long time format is the one that carries seconds; it also
// names the time zone, which the clock does not show. Drops the zone field
// (an unquoted run of 't') and the brackets some locales put around it.
QString withoutTimeZone(const QString &format)
{
    QString kept;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't')
            kept += c;
    }
    return kept.remove(QLatin1String("()")).remove(QLatin1String("[]")).trimmed();
}

} // namespace

QDateTime Clock::now() const
{
    return QDateTime::currentDateTime();
}

qint64 Clock::steadyMsecs() const
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const Clock &systemClock()
{
    static const Clock clock;
    return clock;
}

QString timeText(const QTime &time, const QLocale &locale)
{
    return locale.toString(time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
}

QString dateText(const QDate &date, const QLocale &locale)
{
    return locale.toString(date, QLocale::ShortFormat);
}

} // namespace platform
