#include "engine/datetime.h"

#include <cmath>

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
    return FromDateTime(QDateTime::currentDateTime());
}

TDateTime Today()
{
    return FromDate(QDate::currentDate());
}

} // namespace DateTime
