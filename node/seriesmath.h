#pragma once

#include "node/pricebar.h"

#include <QString>
#include <QVector>

namespace QuorvantaNode {

// Indicator arithmetic on bar series. Positions without enough history hold
// NaN, which compares false, so that rules built on them stay quiet.
class TasSeriesMath final {
public:
    // The chosen price of each bar: "Open", "High", "Low" or anything else
    // for the close.
    static QVector<double> Prices(const TasPriceBars& bars, const QString& which);
    // Simple moving average over length values, ending at each position.
    static QVector<double> Sma(const QVector<double>& values, int length);
    // Wilder's relative strength index of the closes.
    static QVector<double> Rsi(const QVector<double>& closes, int length);
    // Highest high / lowest low of the length bars before each bar (the bar
    // itself excluded).
    static QVector<double> PriorHighest(const TasPriceBars& bars, int length);
    static QVector<double> PriorLowest(const TasPriceBars& bars, int length);
};

} // namespace QuorvantaNode
