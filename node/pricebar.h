#pragma once

#include <QDate>
#include <QVector>

namespace QuorvantaNode {

// One bar of prices. For resampled bars the date is that of the last day in
// the bar, the day on which the bar closes.
struct TasPriceBar {
    QDate Date;
    double Open = 0.0;
    double High = 0.0;
    double Low = 0.0;
    double Close = 0.0;
    double Volume = 0.0;

    friend bool operator==(const TasPriceBar&, const TasPriceBar&) = default;
};

using TasPriceBars = QVector<TasPriceBar>;

} // namespace QuorvantaNode
