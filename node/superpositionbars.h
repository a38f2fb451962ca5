#pragma once

#include "node/pricebar.h"
#include "node/superposition.h"

#include <QString>

namespace QuorvantaNode {

// Rebuilds bars from the price movement within them.
//
// Only bars exist, so the movement inside a source bar is taken to be
// open, low, high, close when it closes at or above its open and open, high,
// low, close otherwise, in straight lines; its volume is spread evenly over
// the length of that path (all at the open when the bar does not move).
// A built bar ends where the line crosses its threshold, so one large move
// makes several bars. Each built bar opens where the one before closed,
// keeps the high, low and volume walked, and carries the date of the source
// bar in which it closed.
//
//   Momentum bars: a bar ends once price is Range from its open; every
//     price is kept on a multiple of Tick Size (Range at least one tick).
//   Price, percent and tick range: a bar ends once its high less its low
//     reaches the range (percent of the source bar's open; ticks of 0.01).
//   Volume range: a bar ends each time its volume reaches the range.
//   Renko: bricks of Turn Around; a reversal needs two bricks.
//   Kagi: a line ends when price turns by Turn Around from its extreme.
//   Three line break, on source closes only: a close beyond the last line
//     draws a new line; against the trend it must pass the extreme of the
//     last Lines lines. A bar ends with each new line.
//   Point and figure: boxes of the larger of Box Size and Min Box Size on a
//     grid of that size, a new column after Reversal boxes against the
//     current one; one bar per column.
//
// Break on day change: each source bar is built on its own from its open
// (nothing carries over, no bar spans two source bars, and what is left at
// its close is a bar). Without it the path runs on through the gap from one
// close to the next open. The unfinished last bar is kept either way so that
// the latest price can be traded.
class TasSuperPositionBars final {
public:
    static constexpr int MaxBarsPerSourceBar = 6400;
    static constexpr int MaxBars = 2000000;

    // Returns false with error set when a superposition would build more
    // than MaxBarsPerSourceBar bars from one source bar or more than
    // MaxBars in all; "None" gives the source bars unchanged.
    static bool Build(
        const TasPriceBars& source, const TasSuperPosition& superPosition, TasPriceBars& out, QString& error);

    // Bars per year of built bars: their count over the calendar span of
    // their dates, or fallback when they span less than a day.
    static double PeriodsPerYear(const TasPriceBars& bars, double fallback);
};

} // namespace QuorvantaNode
