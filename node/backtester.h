#pragma once

#include "node/backtestresult.h"
#include "node/indicatorkind.h"
#include "node/pricebar.h"
#include "node/systemsettings.h"

namespace QuorvantaNode {

// Trades a system's signals on bars, bar by bar, with the system settings.
//
// Orders: a signal at the close of bar i (first <= i < last) fills on bar
// i + 1. Exits fill before entries; an entry against an open position first
// closes it (reversal). A long and a short entry on the same bar cancel each
// other. With single entry on, an entry in the direction already held is
// ignored; with it off, every entry adds a position of OrderSize units, at
// most MaxEntriesPerDirection of them. Exits close every position of their
// side, each position being one trade.
//
// Fill prices on the fill bar (O, H, L, C): EXACT the open; AVERAGE
// (O+H+L+C)/4; WORST the high for a buy and the low for a sell;
// **LIMITEDWORST n the open moved n tenths of the way towards that worst
// price (n >= 10 is WORST); **BIDWORST n like **LIMITEDWORST n for sells
// and EXACT for buys; **ASKWORST n like **LIMITEDWORST n for buys and EXACT
// for sells.
//
// Close at end of day: every position still held at the close of a day's
// last bar exits at that close, so with one bar a day each trade lasts one
// bar; bars sharing a date (superposition bars) are one day. Commission: per fill, NONE 0,
// **FLATRATE the rate, **PERUNIT base + per unit x units. Interest: idle cash
// (equity less the entry value of the positions held) earns the yearly rate
// per calendar day (365 a year) from one bar's close to the next.
//
// Positions still held at the last bar stay open, marked at its close.
class TasBacktester final {
public:
    static constexpr int MaxEntriesPerDirection = 100;

    // first and last are the bar indexes of the trading period (inclusive);
    // an empty or out-of-range period gives an empty result.
    static TasBacktestResult Run(const TasPriceBars& bars, const TasSignals& barSignals,
        const TasSystemSettings& settings, int first, int last, double periodsPerYear);

    // The price at which an order fills on a bar.
    static double FillPrice(const TasPriceBar& bar, bool buy, const TasSystemSettings& settings);
};

} // namespace QuorvantaNode
