#include "engine/datetime.h"

#include <cmath>
#include <limits>

namespace DateTime {

QDate Epoch()
{
    return QDate(1899, 12, 30);
}

TDateTime FromDate(const QDate& date)
{
    return date.isValid() ? double(Epoch().daysTo(date)) : 0.0;
}

TDateTime FromTime(const QTime& time)
{
    return time.isValid() ? time.msecsSinceStartOfDay() / (SecondsPerDay * 1000.0) : 0.0;
}

TDateTime FromDateTime(const QDateTime& dateTime)
{
    return FromDate(dateTime.date()) + FromTime(dateTime.time());
}

namespace {

// Splits a day number into whole days and seconds of the day, rounding to
// the nearest second so that values stepped in floating point land on the
// second they stand for.
void split(TDateTime value, qint64& days, int& seconds)
{
    double whole = std::floor(value);
    qint64 secs = qint64(std::llround((value - whole) * SecondsPerDay));
    if (secs >= qint64(SecondsPerDay)) {
        secs -= qint64(SecondsPerDay);
        whole += 1.0;
    }
    days = qint64(whole);
    seconds = int(secs);
}

} // namespace

QDate ToDate(TDateTime value)
{
    if (!std::isfinite(value) || std::fabs(value) > 3.0e6)
        return QDate();
    qint64 days = 0;
    int seconds = 0;
    split(value, days, seconds);
    return Epoch().addDays(days);
}

QTime ToTime(TDateTime value)
{
    if (!std::isfinite(value))
        return QTime();
    qint64 days = 0;
    int seconds = 0;
    split(value, days, seconds);
    return QTime(0, 0).addSecs(seconds);
}

QDateTime ToDateTime(TDateTime value)
{
    const QDate date = ToDate(value);
    if (!date.isValid())
        return QDateTime();
    // Day numbers are wall-clock times: as local time, a time inside a
    // daylight-saving gap would make an invalid QDateTime.
    return QDateTime(date, ToTime(value), Qt::UTC);
}

TDateTime Now()
{
    // Local time looks at the system's time zone file on every call (a
    // system call each time, several per case of a run). Offsets from UTC
    // change only at whole minutes: it is looked up once a minute.
    thread_local qint64 offsetMs = 0;
    thread_local qint64 validUntilMs = std::numeric_limits<qint64>::min();
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    if (utcMs >= validUntilMs || utcMs < validUntilMs - 60000) {
        offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(utcMs).offsetFromUtc()) * 1000;
        validUntilMs = (utcMs / 60000 + 1) * 60000;
    }
    return FromDateTime(QDateTime::fromMSecsSinceEpoch(utcMs + offsetMs, Qt::UTC));
}

TDateTime Today()
{
    return FromDate(QDate::currentDate());
}

} // namespace DateTime
