#pragma once

#include <QDate>
#include <QVector>

namespace QuorvantaNode {

// One closed trade: one entry order and the exit that closed it.
struct TasTrade {
    bool Long = true;
    int EntryBar = 0; // bar indexes into the computed bars
    int ExitBar = 0;
    QDate EntryDate;
    QDate ExitDate;
    double EntryPrice = 0.0;
    double ExitPrice = 0.0;
    int Units = 0;
    double Commission = 0.0; // entry and exit fill together
    double Profit = 0.0; // after commission
    int BarsHeld = 0; // bars on which the trade was held
};

// The account at the close of one bar of the trading period. Money amounts
// count from the start of the period: realized profit of closed trades,
// open profit of the positions still held (marked at the close, their entry
// commission already paid), interest earned on idle cash.
struct TasEquityPoint {
    QDate Date;
    double LongRealized = 0.0;
    double ShortRealized = 0.0;
    double LongOpen = 0.0;
    double ShortOpen = 0.0;
    double Interest = 0.0;
    int LongUnits = 0; // held at the close
    int ShortUnits = 0;
    int LongPeak = 0; // most units held at any time of the bar
    int ShortPeak = 0;

    double LongTrading() const { return LongRealized + LongOpen; }
    double ShortTrading() const { return ShortRealized + ShortOpen; }
    double Trading() const { return LongTrading() + ShortTrading(); }
};

// What a backtest produced over its trading period.
struct TasBacktestResult {
    double InitialCapital = 0.0;
    double PeriodsPerYear = 252.0;
    QVector<TasTrade> Trades; // in the order they closed
    QVector<TasEquityPoint> Curve; // one point per bar of the trading period
};

} // namespace QuorvantaNode
