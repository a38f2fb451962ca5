/*
 * Builds the statistics table of a backtest. figures scans the trades and the equity curve,
 * restricted to an optional date range, and does this once for each side (both, long, short) to
 * fill a SideFigures. The definitions table maps each statistic name and type code to a function
 * of those figures and the initial capital. Compute evaluates every definition on all three sides
 * and turns non-finite results into 0. Names lists the same definitions in the same order.
 */
#include "node/statisticscalculator.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace QuorvantaNode {

namespace {

enum class Side { Both, Long, Short };

// Everything the statistics of one side need, gathered in one pass over the
// trades and one over the curve.
struct SideFigures {
    // trades
    int Total = 0;
    int Winners = 0;
    int Losers = 0;
    double GrossProfit = 0.0;
    double GrossLoss = 0.0;
    // The best single profit. It starts at 0, so it stays 0 when there are no winners.
    double Largest = 0.0;
    // The most negative trade profit. It starts at 0, so it stays 0 when there are no losers.
    double Smallest = 0.0;
    int MaxWinStreak = 0;
    int MaxLossStreak = 0;
    double Commission = 0.0;
    // This is a sum over trades. AvgBarsInTrade divides it by Total.
    double BarsHeld = 0.0;
    // curve
    double NetProfit = 0.0;
    double OpenProfit = 0.0;
    double Interest = 0.0;
    double EndingValue = 0.0;
    double ValueChange = 0.0;
    double MaxDrawdown = 0.0;
    double MaxDrawdownPercent = 0.0;
    double Sharpe = 0.0;
    // While scanning, this counts the bars that held units. After the scan it becomes a percentage
    // of the bars in range.
    double InMarketPercent = 0.0;
    int MaxUnits = 0;
};

// Example: ratio(500, 0) gives NoDenominatorValue and ratio(-5, 0) gives 0. A negative denominator
// takes this same path.
double ratio(double numerator, double denominator)
{
    if (denominator > 0.0)
        return numerator / denominator;
    return numerator > 0.0 ? TasStatisticsCalculator::NoDenominatorValue : 0.0;
}

double average(double sum, int count)
{
    return count > 0 ? sum / count : 0.0;
}

bool onSide(bool isLong, Side side)
{
    // Both accepts every trade. Long and Short accept only trades whose Long flag matches.
    return side == Side::Both || (side == Side::Long) == isLong;
}

SideFigures figures(const TasBacktestResult& result, Side side, const QDate& first, const QDate& last)
{
    // Both ends are inclusive, and an invalid date leaves its end open.
    auto inRange = [&](const QDate& d) { return (!first.isValid() || d >= first) && (!last.isValid() || d <= last); };
    SideFigures f;
    int winStreak = 0;
    int lossStreak = 0;
    for (const TasTrade& t : result.Trades) {
        // A trade belongs to the range by its exit date alone.
        if (!onSide(t.Long, side) || !inRange(t.ExitDate))
            continue;
        ++f.Total;
        f.Commission += t.Commission;
        f.BarsHeld += t.BarsHeld;
        if (t.Profit > 0.0) {
            ++f.Winners;
            f.GrossProfit += t.Profit;
            f.Largest = std::max(f.Largest, t.Profit);
            ++winStreak;
            lossStreak = 0;
        } else if (t.Profit < 0.0) {
            ++f.Losers;
            // GrossLoss accumulates negative values, so the definitions negate it wherever a
            // positive denominator is needed.
            f.GrossLoss += t.Profit;
            f.Smallest = std::min(f.Smallest, t.Profit);
            ++lossStreak;
            winStreak = 0;
        } else {
            // A zero-profit trade counts in Total, yet it breaks both streaks.
            winStreak = 0;
            lossStreak = 0;
        }
        f.MaxWinStreak = std::max(f.MaxWinStreak, winStreak);
        f.MaxLossStreak = std::max(f.MaxLossStreak, lossStreak);
    }

    const std::function<double(const TasEquityPoint&)> trading = [side](const TasEquityPoint& p) {
        return side == Side::Both ? p.Trading() : side == Side::Long ? p.LongTrading() : p.ShortTrading();
    };
    auto open = [side](const TasEquityPoint& p) {
        return side == Side::Both ? p.LongOpen + p.ShortOpen : side == Side::Long ? p.LongOpen : p.ShortOpen;
    };
    // Interest belongs to the account, so the Long and Short sides read 0 here.
    auto interest = [side](const TasEquityPoint& p) { return side == Side::Both ? p.Interest : 0.0; };
    auto units = [side](const TasEquityPoint& p) {
        return side == Side::Both ? p.LongPeak + p.ShortPeak : side == Side::Long ? p.LongPeak : p.ShortPeak;
    };
    const double capital = result.InitialCapital;

    // The state before the range: the close before its first bar, or the
    // untouched account at the start of the period.
    TasEquityPoint before;
    double baseTrading = 0.0;
    double baseInterest = 0.0;
    int points = 0;
    QVector<double> values;
    values.reserve(result.Curve.size() + 1);
    for (qsizetype i = 0; i < result.Curve.size(); ++i) {
        const TasEquityPoint& p = result.Curve[i];
        // Bars before the range keep updating before. The loop stops at the first bar dated after
        // last, so no later bar is read.
        if (!inRange(p.Date)) {
            if (last.isValid() && p.Date > last)
                break;
            before = p;
            continue;
        }
        // On the first bar in range, the state before the range becomes the baseline. Its account
        // value is pushed first, so drawdowns and returns start from that value.
        if (points == 0) {
            baseTrading = trading(before);
            baseInterest = interest(before);
            values.append(capital + baseTrading + baseInterest);
        }
        ++points;
        values.append(capital + trading(p) + interest(p));
        // These four values are overwritten on every bar, so they end up holding the values of the
        // last bar in range.
        f.NetProfit = trading(p) - baseTrading;
        f.OpenProfit = open(p);
        f.Interest = interest(p) - baseInterest;
        f.EndingValue = values.last();
        f.InMarketPercent += units(p) > 0 ? 1.0 : 0.0;
        f.MaxUnits = std::max(f.MaxUnits, units(p));
    }
    // With no bar in range, only EndingValue is set, from the last bar before the range. The curve
    // figures stay 0.
    if (points == 0) {
        f.EndingValue = capital + trading(before) + interest(before);
        return f;
    }
    f.ValueChange = values.last() - values.first();
    // Example: 3 of 4 bars in range holding units gives 75.
    f.InMarketPercent = f.InMarketPercent * 100.0 / points;

    // Example with values 100, 120, 90: the peak reaches 120 and the drop is 30, which is 25
    // percent.
    double peak = values.first();
    for (double v : values) {
        peak = std::max(peak, v);
        const double drop = peak - v;
        f.MaxDrawdown = std::max(f.MaxDrawdown, drop);
        // A peak of zero or below skips the percentage so that nothing divides by zero.
        if (peak > 0.0)
            f.MaxDrawdownPercent = std::max(f.MaxDrawdownPercent, drop * 100.0 / peak);
    }

    // The values include the baseline, so n values give n - 1 returns.
    const qsizetype returns = values.size() - 1;
    if (returns >= 2) {
        double sum = 0.0;
        double sumSquares = 0.0;
        for (qsizetype i = 1; i < values.size(); ++i) {
            // A non-positive previous value counts as a return of 0.
            const double r = values[i - 1] > 0.0 ? values[i] / values[i - 1] - 1.0 : 0.0;
            sum += r;
            sumSquares += r * r;
        }
        const double mean = sum / returns;
        // This is the sample variance with n - 1. Clamping at 0 absorbs rounding that would
        // otherwise make it slightly negative.
        const double variance = std::max(0.0, (sumSquares - sum * mean) / (returns - 1));
        const double deviation = std::sqrt(variance);
        // A near-zero deviation leaves Sharpe at 0. Otherwise the mean per-bar return over its
        // deviation is scaled by the square root of PeriodsPerYear.
        if (deviation > 1e-12)
            f.Sharpe = mean / deviation * std::sqrt(result.PeriodsPerYear);
    }
    return f;
}

struct StatDefinition {
    const char* Name;
    int Type;
    std::function<double(const SideFigures&, double capital)> Value;
};

const QVector<StatDefinition>& definitions()
{
    using T = TasStatisticsCalculator::Type;
    // The order of this list sets the order of Compute's records and of Names.
    static const QVector<StatDefinition> list = {
        { "NetProfit", T::Currency, [](const SideFigures& f, double) { return f.NetProfit; } },
        { "ClosedNetProfit", T::Currency, [](const SideFigures& f, double) { return f.GrossProfit + f.GrossLoss; } },
        { "OpenPositionProfit", T::Currency, [](const SideFigures& f, double) { return f.OpenProfit; } },
        { "GrossProfit", T::Currency, [](const SideFigures& f, double) { return f.GrossProfit; } },
        { "GrossLoss", T::Currency, [](const SideFigures& f, double) { return f.GrossLoss; } },
        { "TotalTrades", T::Count, [](const SideFigures& f, double) { return double(f.Total); } },
        { "WinningTrades", T::Count, [](const SideFigures& f, double) { return double(f.Winners); } },
        { "LosingTrades", T::Count, [](const SideFigures& f, double) { return double(f.Losers); } },
        { "EvenTrades", T::Count, [](const SideFigures& f, double) { return double(f.Total - f.Winners - f.Losers); } },
        { "PercentProfitable", T::Percent,
            [](const SideFigures& f, double) { return average(100.0 * f.Winners, f.Total); } },
        { "AvgTrade", T::Currency,
            [](const SideFigures& f, double) { return average(f.GrossProfit + f.GrossLoss, f.Total); } },
        { "AvgWinningTrade", T::Currency,
            [](const SideFigures& f, double) { return average(f.GrossProfit, f.Winners); } },
        { "AvgLosingTrade", T::Currency, [](const SideFigures& f, double) { return average(f.GrossLoss, f.Losers); } },
        { "RatioAvgWinAvgLoss", T::Ratio,
            [](const SideFigures& f, double) {
                // The average loss is negated to give a positive denominator. Example: an average
                // win of 200 and an average loss of -100 give 2.
                return ratio(average(f.GrossProfit, f.Winners), -average(f.GrossLoss, f.Losers));
            } },
        { "LargestWinningTrade", T::Currency, [](const SideFigures& f, double) { return f.Largest; } },
        { "LargestLosingTrade", T::Currency, [](const SideFigures& f, double) { return f.Smallest; } },
        { "MaxConsecutiveWinners", T::Count, [](const SideFigures& f, double) { return double(f.MaxWinStreak); } },
        { "MaxConsecutiveLosers", T::Count, [](const SideFigures& f, double) { return double(f.MaxLossStreak); } },
        { "ProfitFactor", T::Ratio, [](const SideFigures& f, double) { return ratio(f.GrossProfit, -f.GrossLoss); } },
        { "MaxDrawdown", T::Currency, [](const SideFigures& f, double) { return f.MaxDrawdown; } },
        { "MaxDrawdownPercent", T::Percent, [](const SideFigures& f, double) { return f.MaxDrawdownPercent; } },
        { "RecoveryFactor", T::Ratio, [](const SideFigures& f, double) { return ratio(f.NetProfit, f.MaxDrawdown); } },
        { "SharpeRatio", T::Ratio, [](const SideFigures& f, double) { return f.Sharpe; } },
        { "ReturnOnInitialCapital", T::Percent,
            [](const SideFigures& f, double capital) {
                // ValueChange includes interest only for both sides together, so the long and
                // short returns exclude it.
                return capital > 0.0 ? f.ValueChange * 100.0 / capital : 0.0;
            } },
        { "TotalCommission", T::Currency, [](const SideFigures& f, double) { return f.Commission; } },
        { "InterestEarned", T::Currency, [](const SideFigures& f, double) { return f.Interest; } },
        { "EndingEquity", T::Currency, [](const SideFigures& f, double) { return f.EndingValue; } },
        { "PercentInMarket", T::Percent, [](const SideFigures& f, double) { return f.InMarketPercent; } },
        { "AvgBarsInTrade", T::Number, [](const SideFigures& f, double) { return average(f.BarsHeld, f.Total); } },
        { "MaxContractsHeld", T::Count, [](const SideFigures& f, double) { return double(f.MaxUnits); } },
    };
    return list;
}

double finite(double value)
{
    // Keeps NaN and infinities out of the reply by turning them into 0.
    return std::isfinite(value) ? value : 0.0;
}

} // namespace

QVector<TasStatRecord> TasStatisticsCalculator::Compute(const TasBacktestResult& result)
{
    return Compute(result, QDate(), QDate());
}

QVector<TasStatRecord> TasStatisticsCalculator::Compute(
    const TasBacktestResult& result, const QDate& first, const QDate& last)
{
    // Each side makes its own full pass over the trades and the curve.
    const SideFigures both = figures(result, Side::Both, first, last);
    const SideFigures longSide = figures(result, Side::Long, first, last);
    const SideFigures shortSide = figures(result, Side::Short, first, last);
    QVector<TasStatRecord> stats;
    stats.reserve(definitions().size());
    for (const StatDefinition& d : definitions()) {
        TasStatRecord s;
        s.Name = QLatin1String(d.Name);
        s.Type = d.Type;
        s.Combo = finite(d.Value(both, result.InitialCapital));
        s.Long = finite(d.Value(longSide, result.InitialCapital));
        s.Short = finite(d.Value(shortSide, result.InitialCapital));
        stats.append(s);
    }
    return stats;
}

QStringList TasStatisticsCalculator::Names()
{
    QStringList names;
    for (const StatDefinition& d : definitions())
        names.append(QLatin1String(d.Name));
    return names;
}

} // namespace QuorvantaNode
