// The backtester and its statistics on a six-bar fixture whose trades,
// fills, commissions and figures are worked out by hand below.
#include "node/backtester.h"
#include "node/statisticscalculator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include <cmath>

using namespace QuorvantaNode;

namespace {

//   bar date        open high  low close
//   0   2024-01-01  100  102   99  101
//   1   2024-01-02  101  105  100  104
//   2   2024-01-03  104  106  103  105
//   3   2024-01-04  105  107  101  102
//   4   2024-01-05  102  103   98   99
//   5   2024-01-08   99  100   95   96
TasPriceBars fixtureBars()
{
    const double rows[][4] = { { 100, 102, 99, 101 }, { 101, 105, 100, 104 }, { 104, 106, 103, 105 },
        { 105, 107, 101, 102 }, { 102, 103, 98, 99 }, { 99, 100, 95, 96 } };
    const QDate dates[] = { QDate(2024, 1, 1), QDate(2024, 1, 2), QDate(2024, 1, 3), QDate(2024, 1, 4),
        QDate(2024, 1, 5), QDate(2024, 1, 8) };
    TasPriceBars bars;
    for (int i = 0; i < 6; ++i)
        bars.append({ dates[i], rows[i][0], rows[i][1], rows[i][2], rows[i][3], 1000.0 });
    return bars;
}

TasSignals signalsAt(std::initializer_list<std::pair<int, TasSignal>> at)
{
    TasSignals s(6);
    for (const auto& [bar, signal] : at)
        s[bar] = signal;
    return s;
}

TasSignal longEntry()
{
    TasSignal s;
    s.LongEntry = true;
    return s;
}
TasSignal shortEntry()
{
    TasSignal s;
    s.ShortEntry = true;
    return s;
}
TasSignal shortExit()
{
    TasSignal s;
    s.ShortExit = true;
    return s;
}
TasSignal longExit()
{
    TasSignal s;
    s.LongExit = true;
    return s;
}

TasSystemSettings settings(const QString& commission = QStringLiteral("NONE"), int orderSize = 10)
{
    TasSystemSettings s;
    EXPECT_TRUE(s.Set(2, commission));
    s.OrderSize = orderSize;
    return s;
}

const TasStatRecord& stat(const QVector<TasStatRecord>& stats, const char* name)
{
    for (const TasStatRecord& s : stats)
        if (s.Name == QLatin1String(name))
            return s;
    static TasStatRecord missing;
    ADD_FAILURE() << "no statistic " << name;
    return missing;
}

TasBacktestResult run(const TasSignals& s, const TasSystemSettings& settings)
{
    const TasPriceBars bars = fixtureBars();
    return TasBacktester::Run(bars, s, settings, 0, 5, 252.0);
}

// Long at bar 0's close, reversed to short at bar 2's close, short covered at
// bar 4's close, 10 units, flat rate 5 per fill:
//   long  buys bar 1 open 101, sells bar 3 open 105: 4 x 10 - 5 - 5 = 30, held 2 bars
//   short sells bar 3 open 105, buys bar 5 open 99:  6 x 10 - 5 - 5 = 50, held 2 bars
// Trading result at each close (closed + open less the entry commission paid):
//   0, 104-101=3x10-5=25, 4x10-5=35, 30 + (105-102)x10-5=55, 30+55=85, 30+50=80
TasBacktestResult reversalRun()
{
    return run(signalsAt({ { 0, longEntry() }, { 2, shortEntry() }, { 4, shortExit() } }),
        settings(QStringLiteral("**FLATRATE,1,1,@5")));
}

} // namespace

TEST(Backtester, ReversalTradesFillAtNextOpenWithFlatCommission)
{
    const TasBacktestResult result = reversalRun();
    ASSERT_EQ(result.Trades.size(), 2);
    const TasTrade& l = result.Trades[0];
    EXPECT_TRUE(l.Long);
    EXPECT_EQ(l.EntryDate, QDate(2024, 1, 2));
    EXPECT_EQ(l.ExitDate, QDate(2024, 1, 4));
    EXPECT_DOUBLE_EQ(l.EntryPrice, 101.0);
    EXPECT_DOUBLE_EQ(l.ExitPrice, 105.0);
    EXPECT_DOUBLE_EQ(l.Commission, 10.0);
    EXPECT_DOUBLE_EQ(l.Profit, 30.0);
    EXPECT_EQ(l.BarsHeld, 2);
    const TasTrade& s = result.Trades[1];
    EXPECT_FALSE(s.Long);
    EXPECT_DOUBLE_EQ(s.EntryPrice, 105.0);
    EXPECT_DOUBLE_EQ(s.ExitPrice, 99.0);
    EXPECT_DOUBLE_EQ(s.Profit, 50.0);

    const double trading[] = { 0, 25, 35, 55, 85, 80 };
    ASSERT_EQ(result.Curve.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(result.Curve[i].Trading(), trading[i]) << "bar " << i;
}

TEST(Backtester, StatisticsOfTheReversalRun)
{
    const QVector<TasStatRecord> stats = TasStatisticsCalculator::Compute(reversalRun());
    struct Expected {
        const char* Name;
        double Combo, Long, Short;
    };
    // Drawdowns: account 100000 -> ... 100085 -> 100080 (5); long side peaks
    // at 35 and ends at 30 (5); short side peaks at 55, ends at 50 (5).
    // In the market (held at some time of the bar): bars 1 to 4 of 6.
    const Expected expected[] = {
        { "NetProfit", 80, 30, 50 },
        { "ClosedNetProfit", 80, 30, 50 },
        { "OpenPositionProfit", 0, 0, 0 },
        { "GrossProfit", 80, 30, 50 },
        { "GrossLoss", 0, 0, 0 },
        { "TotalTrades", 2, 1, 1 },
        { "WinningTrades", 2, 1, 1 },
        { "LosingTrades", 0, 0, 0 },
        { "PercentProfitable", 100, 100, 100 },
        { "AvgTrade", 40, 30, 50 },
        { "ProfitFactor", 1000, 1000, 1000 },
        { "MaxDrawdown", 5, 5, 5 },
        { "RecoveryFactor", 16, 6, 10 },
        { "TotalCommission", 20, 10, 10 },
        { "AvgBarsInTrade", 2, 2, 2 },
        { "MaxContractsHeld", 10, 10, 10 },
        { "PercentInMarket", 400.0 / 6, 200.0 / 6, 200.0 / 6 },
        { "EndingEquity", 100080, 100030, 100050 },
        { "ReturnOnInitialCapital", 0.08, 0.03, 0.05 },
        { "InterestEarned", 0, 0, 0 },
    };
    for (const Expected& e : expected) {
        const TasStatRecord& s = stat(stats, e.Name);
        EXPECT_NEAR(s.Combo, e.Combo, 1e-9) << e.Name;
        EXPECT_NEAR(s.Long, e.Long, 1e-9) << e.Name;
        EXPECT_NEAR(s.Short, e.Short, 1e-9) << e.Name;
    }
}

TEST(Backtester, DateRangeKeepsTradesExitedInItAndTheAccountOverIt)
{
    const TasBacktestResult result = reversalRun();
    // 01-05..01-08: only the short trade exits here; the trading result moves
    // from 55 (close of 01-04) to 80.
    QVector<TasStatRecord> stats = TasStatisticsCalculator::Compute(result, QDate(2024, 1, 5), QDate(2024, 1, 8));
    EXPECT_DOUBLE_EQ(stat(stats, "TotalTrades").Combo, 1);
    EXPECT_DOUBLE_EQ(stat(stats, "ClosedNetProfit").Combo, 50);
    EXPECT_DOUBLE_EQ(stat(stats, "NetProfit").Combo, 25);
    EXPECT_DOUBLE_EQ(stat(stats, "MaxDrawdown").Combo, 5);
    // 01-01..01-03: no trade has exited yet; the long position is open with 35.
    stats = TasStatisticsCalculator::Compute(result, QDate(2024, 1, 1), QDate(2024, 1, 3));
    EXPECT_DOUBLE_EQ(stat(stats, "TotalTrades").Combo, 0);
    EXPECT_DOUBLE_EQ(stat(stats, "NetProfit").Combo, 35);
    EXPECT_DOUBLE_EQ(stat(stats, "OpenPositionProfit").Long, 35);
    EXPECT_DOUBLE_EQ(stat(stats, "ProfitFactor").Combo, 0);
    // A range without bars gives zeros, not a failure.
    stats = TasStatisticsCalculator::Compute(result, QDate(2030, 1, 1), QDate(2030, 2, 1));
    EXPECT_DOUBLE_EQ(stat(stats, "NetProfit").Combo, 0);
    EXPECT_DOUBLE_EQ(stat(stats, "TotalTrades").Combo, 0);
}

TEST(Backtester, FillMechanisms)
{
    // Bar 1: open 101, high 105, low 100, close 104.
    const TasPriceBar bar = fixtureBars()[1];
    struct Case {
        const char* Fill;
        double Buy, Sell;
    };
    const Case cases[] = {
        { "EXACT", 101, 101 },
        { "AVERAGE", 102.5, 102.5 },
        { "WORST", 105, 100 },
        { "**LIMITEDWORST,1,0,3", 101 + 0.3 * 4, 101 - 0.3 * 1 },
        { "**LIMITEDWORST,1,0,20", 105, 100 },
        { "**BIDWORST,1,0,3", 101, 101 - 0.3 * 1 },
        { "**ASKWORST,1,0,3", 101 + 0.3 * 4, 101 },
    };
    for (const Case& c : cases) {
        TasSystemSettings s;
        ASSERT_TRUE(s.Set(4, QLatin1String(c.Fill))) << c.Fill;
        EXPECT_NEAR(TasBacktester::FillPrice(bar, true, s), c.Buy, 1e-12) << c.Fill;
        EXPECT_NEAR(TasBacktester::FillPrice(bar, false, s), c.Sell, 1e-12) << c.Fill;
    }
}

TEST(Backtester, PerUnitCommissionIsChargedOnEveryFill)
{
    // base 1 + 0.5 x 10 units = 6 per fill; long 101 -> 105: 40 - 12 = 28.
    const TasBacktestResult result = run(
        signalsAt({ { 0, longEntry() }, { 2, longExit() } }), settings(QStringLiteral("**PERUNIT,2,1,@1,1,@0.5")));
    ASSERT_EQ(result.Trades.size(), 1);
    EXPECT_DOUBLE_EQ(result.Trades[0].Commission, 12.0);
    EXPECT_DOUBLE_EQ(result.Trades[0].Profit, 28.0);
}

TEST(Backtester, SingleEntryDecidesWhetherEntriesAddUp)
{
    // Entries at bar 0 and 1 closes, exit at bar 3's close (bar 4 open 102).
    const TasSignals s = signalsAt({ { 0, longEntry() }, { 1, longEntry() }, { 3, longExit() } });
    TasSystemSettings single = settings();
    TasBacktestResult result = run(s, single);
    ASSERT_EQ(result.Trades.size(), 1);
    EXPECT_DOUBLE_EQ(result.Trades[0].Profit, (102 - 101) * 10.0);

    TasSystemSettings pyramid = settings();
    ASSERT_TRUE(pyramid.Set(5, QStringLiteral("0")));
    result = run(s, pyramid);
    ASSERT_EQ(result.Trades.size(), 2);
    EXPECT_DOUBLE_EQ(result.Trades[0].Profit, 10.0); // bought 101
    EXPECT_DOUBLE_EQ(result.Trades[1].Profit, -20.0); // bought 104
    const QVector<TasStatRecord> stats = TasStatisticsCalculator::Compute(result);
    EXPECT_DOUBLE_EQ(stat(stats, "ProfitFactor").Combo, 0.5);
    EXPECT_DOUBLE_EQ(stat(stats, "MaxContractsHeld").Long, 20);
    EXPECT_DOUBLE_EQ(stat(stats, "LargestLosingTrade").Combo, -20);
}

TEST(Backtester, CloseAtEndOfDayExitsAtTheEntryBarsClose)
{
    TasSystemSettings s = settings();
    ASSERT_TRUE(s.Set(6, QStringLiteral("1")));
    const TasBacktestResult result = run(signalsAt({ { 0, longEntry() } }), s);
    ASSERT_EQ(result.Trades.size(), 1);
    EXPECT_DOUBLE_EQ(result.Trades[0].EntryPrice, 101.0);
    EXPECT_DOUBLE_EQ(result.Trades[0].ExitPrice, 104.0);
    EXPECT_EQ(result.Trades[0].ExitDate, QDate(2024, 1, 2));
    EXPECT_EQ(result.Trades[0].BarsHeld, 1);
}

TEST(Backtester, CloseAtEndOfDayWaitsForTheLastBarOfTheDay)
{
    // Bars 1 and 2 share 2024-01-02, as superposition bars of one day do.
    TasPriceBars bars = fixtureBars();
    bars[2].Date = bars[1].Date;
    TasSystemSettings s = settings();
    ASSERT_TRUE(s.Set(6, QStringLiteral("1")));
    const TasBacktestResult result
        = TasBacktester::Run(bars, signalsAt({ { 0, longEntry() } }), s, 0, 5, 252.0);
    ASSERT_EQ(result.Trades.size(), 1);
    EXPECT_DOUBLE_EQ(result.Trades[0].EntryPrice, 101.0);
    EXPECT_DOUBLE_EQ(result.Trades[0].ExitPrice, 105.0);
    EXPECT_EQ(result.Trades[0].ExitBar, 2);
    EXPECT_EQ(result.Trades[0].BarsHeld, 2);
    // The shared day earns interest once.
    ASSERT_TRUE(s.Set(1, QStringLiteral("10")));
    const TasBacktestResult idle = TasBacktester::Run(bars, TasSignals(6), s, 0, 5, 252.0);
    EXPECT_DOUBLE_EQ(idle.Curve[2].Interest, idle.Curve[1].Interest);
}

TEST(Backtester, IdleCashEarnsInterestPerCalendarDay)
{
    // 3.65 % a year is 0.01 % a day, earned from close to close on the whole
    // (idle) account, earlier interest included: 4 one-day steps, then the
    // weekend step of 3 days to Monday 2024-01-08.
    double equity = 100000.0;
    double expected = 0.0;
    for (int days : { 1, 1, 1, 1, 3 }) {
        const double earned = equity * 0.0001 * days;
        expected += earned;
        equity += earned;
    }
    EXPECT_NEAR(expected, 70.018, 1e-3);
    TasSystemSettings s = settings();
    ASSERT_TRUE(s.Set(1, QStringLiteral("3.65")));
    const QVector<TasStatRecord> stats = TasStatisticsCalculator::Compute(run(TasSignals(6), s));
    EXPECT_NEAR(stat(stats, "InterestEarned").Combo, expected, 1e-9);
    EXPECT_DOUBLE_EQ(stat(stats, "InterestEarned").Long, 0.0);
    EXPECT_NEAR(stat(stats, "EndingEquity").Combo, 100000.0 + expected, 1e-9);
    EXPECT_DOUBLE_EQ(stat(stats, "NetProfit").Combo, 0.0);
}

TEST(Backtester, PositionStillHeldAtTheEndIsOpenProfit)
{
    const QVector<TasStatRecord> stats
        = TasStatisticsCalculator::Compute(run(signalsAt({ { 3, shortEntry() } }), settings()));
    // Sold at bar 4's open 102, last close 96.
    EXPECT_DOUBLE_EQ(stat(stats, "OpenPositionProfit").Short, 60.0);
    EXPECT_DOUBLE_EQ(stat(stats, "NetProfit").Combo, 60.0);
    EXPECT_DOUBLE_EQ(stat(stats, "TotalTrades").Combo, 0.0);
}

TEST(Backtester, TradingPeriodLimitsOrders)
{
    // Period bars 2..5: the signal of bar 0 is outside and never fills.
    const TasPriceBars bars = fixtureBars();
    const TasBacktestResult result
        = TasBacktester::Run(bars, signalsAt({ { 0, longEntry() }, { 3, shortEntry() } }), settings(), 2, 5, 252.0);
    EXPECT_EQ(result.Curve.size(), 4);
    EXPECT_EQ(result.Curve.first().Date, QDate(2024, 1, 3));
    EXPECT_EQ(result.Curve[1].LongUnits, 0);
    EXPECT_EQ(result.Curve[2].ShortUnits, 10);
}

TEST(Statistics, NamesAndValuesSuitResultColumns)
{
    // Every statistic name becomes a column name next to its _L, _S, _W,
    // _WL and _WS siblings.
    const QStringList names = TasStatisticsCalculator::Names();
    EXPECT_GE(names.size(), 20);
    const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    for (const QString& name : names) {
        EXPECT_TRUE(identifier.match(name).hasMatch()) << name.toStdString();
        for (const char* suffix : { "_L", "_S", "_W", "_WL", "_WS" })
            EXPECT_FALSE(name.endsWith(QLatin1String(suffix))) << name.toStdString();
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // No trades and no bars at all still give finite values.
    for (const TasStatRecord& s : TasStatisticsCalculator::Compute(TasBacktestResult())) {
        EXPECT_TRUE(std::isfinite(s.Combo) && std::isfinite(s.Long) && std::isfinite(s.Short)) << s.Name.toStdString();
        EXPECT_GE(s.Type, 0);
        EXPECT_LE(s.Type, 4);
    }
}
