/*
 * Derives a seed from the UTC time of day, 0 to 86399999 milliseconds.
 */
#include "engine/randomgenerator.h"

#include <QDateTime>

quint32 TasRandomGenerator::ClockSeed()
{
    const QTime t = QDateTime::currentDateTimeUtc().time();
    return quint32(((t.hour() * 60 + t.minute()) * 60 + t.second()) * 1000 + t.msec());
}
