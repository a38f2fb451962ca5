#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Date-times are day numbers counted from 1899-12-30, with the time of day
// as the fraction; durations are in days.
using TDateTime = double;

namespace DateTime {

inline constexpr double MinutesPerDay = 1440.0;
inline constexpr double SecondsPerDay = 86400.0;

QDate Epoch(); // 1899-12-30

TDateTime FromDate(const QDate& date);
TDateTime FromTime(const QTime& time);
TDateTime FromDateTime(const QDateTime& dateTime);
// The whole day of a day number (its fraction dropped).
QDate ToDate(TDateTime value);
// The time of day of a day number, to the nearest second.
QTime ToTime(TDateTime value);
// Date and time of day, to the nearest second, as a QDateTime in UTC that
// carries the wall-clock fields unchanged (no daylight-saving gaps).
QDateTime ToDateTime(TDateTime value);

// The current local time and date.
TDateTime Now();
TDateTime Today();

} // namespace DateTime
