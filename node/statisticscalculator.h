#pragma once

#include "node/backtestresult.h"

#include "host/protocol/protocolcodec.h"

#include <QDate>
#include <QStringList>
#include <QVector>

namespace QuorvantaNode {

// The statistics of a backtest, each for both sides together, the long side
// and the short side, with a type code.
//
// Type codes: 0 currency, 1 count, 2 percent, 3 ratio, 4 plain number.
//
// A date range restricts them to the trades that exited in the range and to
// the account over the bars of the range: NetProfit is the change of the
// trading result (closed and open profit) from the close before the range
// to the last close in it, drawdowns start from the account value at the
// close before the range, OpenPositionProfit is what is still held at the
// range's last close. Over the whole period NetProfit = ClosedNetProfit +
// OpenPositionProfit.
//
// Ratios without a denominator take a documented finite value: ProfitFactor
// and RatioAvgWinAvgLoss without losses, and RecoveryFactor without
// drawdown, are NoDenominatorValue when the numerator is above 0, else 0;
// averages over no trades are 0; SharpeRatio is 0 with fewer than two
// returns or no variation. Interest belongs to the account, not to a side:
// InterestEarned is 0 for the long and short sides, and the sides' account
// values (drawdown, Sharpe, EndingEquity) are the initial capital plus that
// side's trading result.
class TasStatisticsCalculator final {
public:
    static constexpr double NoDenominatorValue = 1000.0;

    enum Type { Currency = 0, Count = 1, Percent = 2, Ratio = 3, Number = 4 };

    // Over the whole trading period.
    static QVector<TasStatRecord> Compute(const TasBacktestResult& result);
    // Over [first, last]; an invalid date leaves that end open. A range that
    // holds no bar gives zero trade statistics.
    static QVector<TasStatRecord> Compute(const TasBacktestResult& result, const QDate& first, const QDate& last);
    // The names, in reply order.
    static QStringList Names();
};

} // namespace QuorvantaNode
