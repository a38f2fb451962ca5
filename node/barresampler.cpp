/*
 * Merges daily bars into bars of Multiple days, weeks or months. periodKey gives a number that
 * changes at each new period. Resample opens a new bar when a period begins after Multiple periods
 * have filled the current one. Any other day is folded into the last bar: its date and close
 * replace the bar's, high and low widen, and volume adds up. Daily bars with Multiple 1 come back
 * unchanged.
 */
#include "node/barresampler.h"

#include <algorithm>

namespace QuorvantaNode {

namespace {

// A number that changes exactly when a new period of the unit begins.
qint64 periodKey(const QDate& date, TasBarType::Unit unit, qint64 dayIndex)
{
    switch (unit) {
    case TasBarType::Unit::Daily:
        return dayIndex;
    case TasBarType::Unit::Weekly: {
        int weekYear = 0;
        const int week = date.weekNumber(&weekYear);
        // ISO week-year times 100 plus the week, so week 3 of 2024 gives 202403 and days around
        // new year stay in their week.
        return qint64(weekYear) * 100 + week;
    }
    case TasBarType::Unit::Monthly:
        return qint64(date.year()) * 100 + date.month();
    }
    return dayIndex;
}

} // namespace

TasPriceBars TasBarResampler::Resample(const TasPriceBars& daily, const TasBarType& type)
{
    if (type.BarUnit == TasBarType::Unit::Daily && type.Multiple == 1)
        return daily;
    TasPriceBars bars;
    qint64 lastKey = 0;
    int periodsInBar = 0;
    for (qsizetype i = 0; i < daily.size(); ++i) {
        const TasPriceBar& day = daily[i];
        const qint64 key = periodKey(day.Date, type.BarUnit, i);
        const bool newPeriod = i == 0 || key != lastKey;
        lastKey = key;
        if (newPeriod) {
            // periodsInBar is 0 only on the first day. With weekly bars and Multiple 2, weeks 1
            // and 2 fill one bar and week 3 opens the next.
            if (periodsInBar == 0 || periodsInBar == type.Multiple) {
                bars.append(day);
                periodsInBar = 1;
                continue;
            }
            ++periodsInBar;
        }
        TasPriceBar& bar = bars.last();
        bar.Date = day.Date;
        bar.High = std::max(bar.High, day.High);
        bar.Low = std::min(bar.Low, day.Low);
        bar.Close = day.Close;
        bar.Volume += day.Volume;
    }
    return bars;
}

} // namespace QuorvantaNode
