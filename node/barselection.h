#pragma once

#include "node/bartype.h"
#include "node/chartdefinition.h"
#include "node/pricebar.h"

namespace QuorvantaNode {

// The bars a chart computes on, made from a symbol's daily bars: days the
// time frame leaves out (weekday switches, holidays, predefined frames) are
// dropped, then the days after LastDate, then all but the last DaysToLoad
// days (bars, or calendar days counted back from LastDate or the last bar
// with CalendarDays), and what remains is resampled to the bar type.
class TasBarSelection final {
public:
    static TasPriceBars Select(const TasPriceBars& daily, const TasChartSettings& settings, const TasBarType& type);
    // The bar indexes [first, last] that lie within [start, end] (invalid
    // dates leave that end open); first > last when none does.
    static void TradingPeriod(const TasPriceBars& bars, const QDate& start, const QDate& end, int& first, int& last);
};

} // namespace QuorvantaNode
