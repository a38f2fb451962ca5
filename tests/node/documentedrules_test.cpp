// The trading rules and statistics as docs/quorvanta-node.md states them,
// recomputed here by a plain model written from that page alone, and
// compared with what the node computes on a small price file. The first case
// is the page's worked example, whose figures are also checked as printed.
#include "node/backtester.h"
#include "node/macrosskind.h"
#include "node/pricestore.h"
#include "node/statisticscalculator.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

using namespace QuorvantaNode;

namespace {

// One row of the worked example: a date in ISO text and the four prices; exampleFile gives every
// row a volume of 1000.
struct Bar {
    const char* Date;
    double Open, High, Low, Close;
};

// The page's worked example.
const Bar workedExample[] = {
    { "2024-01-01", 100, 101, 99, 100 },
    { "2024-01-02", 100, 102, 99, 101 },
    { "2024-01-03", 101, 104, 100, 103 },
    { "2024-01-04", 103, 105, 102, 104 },
    { "2024-01-05", 104, 104, 98, 99 },
    { "2024-01-08", 99, 100, 95, 96 },
    { "2024-01-09", 96, 99, 95, 98 },
    { "2024-01-10", 98, 103, 97, 102 },
};

// Sixty weekdays of a price that swings up and down around 100, so that
// every parameter set below trades several times both ways.
QByteArray swingingFile()
{
    // The header names the six columns the node's reader looks for; volume is the same 1000 on
    // every line.
    QByteArray csv = "date,open,high,low,close,volume\n";
    // The first day is 2023-03-01 and weekends are skipped, so the 60 lines carry 60 increasing
    // weekday dates.
    QDate day(2023, 3, 1);
    double close = 100.0;
    for (int i = 0; i < 60; ++i) {
        // dayOfWeek 6 and 7 are Saturday and Sunday; the loop moves on to the next Monday.
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        // The open comes from the previous close plus a small offset, so closes and next opens
        // differ. On the first line close is still 100 and sin(0) is 0, so the open is 100.
        const double open = close + std::sin(i * 1.3) * 0.8;
        // Two waves of amplitude 8 and 3 keep the close within 11 of 100. For example, i = 0 gives
        // 100 + 0 + 3 = 103.
        close = 100.0 + 8.0 * std::sin(i / 4.0) + 3.0 * std::cos(i * 0.9);
        // High and low lie at least 0.5 beyond both open and close, so every bar is consistent,
        // and the extra margin varies with i.
        const double high = std::max(open, close) + 0.5 + 0.25 * (i % 3);
        const double low = std::min(open, close) - 0.5 - 0.25 * (i % 2);
        // Prices are written with two decimals. The model is built on the bars loaded back from
        // this text, so it sees the same rounded values as the node.
        csv += QStringLiteral("%1,%2,%3,%4,%5,1000\n")
                   .arg(day.toString(Qt::ISODate))
                   .arg(open, 0, 'f', 2)
                   .arg(high, 0, 'f', 2)
                   .arg(low, 0, 'f', 2)
                   .arg(close, 0, 'f', 2)
                   .toLatin1();
        day = day.addDays(1);
    }
    return csv;
}

// The worked example as a price file. Whole-number prices print without decimals under the default
// 'g' format.
QByteArray exampleFile()
{
    QByteArray csv = "date,open,high,low,close,volume\n";
    for (const Bar& b : workedExample)
        csv += QStringLiteral("%1,%2,%3,%4,%5,1000\n")
                   .arg(QLatin1String(b.Date))
                   .arg(b.Open)
                   .arg(b.High)
                   .arg(b.Low)
                   .arg(b.Close)
                   .toLatin1();
    return csv;
}

// What the page says of one side's statistics, from its own model of the
// account: trades and the account value at each close.
struct Figures {
    // Money figures in account units. GrossLoss is the sum of the losing trades and stays negative
    // or 0, as the page's -40 shows.
    double NetProfit = 0, ClosedNetProfit = 0, OpenPositionProfit = 0, GrossProfit = 0, GrossLoss = 0;
    // TotalTrades is a double so that it compares directly with the node's double statistics.
    // PercentInMarket is a percentage of all bars.
    double TotalTrades = 0, ProfitFactor = 0, MaxDrawdown = 0, SharpeRatio = 0, PercentInMarket = 0;
    // AvgBarsInTrade counts bars from the entry bar to the exit bar. EndingEquity is the account
    // value at the last close.
    double AvgBarsInTrade = 0, EndingEquity = 0;
};

// MA Cross as the page describes it, traded with the default settings
// (capital 100000, 10 units, fills at the next open, no commission, single
// entry), over every bar of the file.
class PageModel {
public:
    // Both gives the combined figures. Long and Short keep only the positions of that direction,
    // as chosen by counts.
    enum Side { Both, Long, Short };

    // Works out the state at each close and then the position held after each open. Only a
    // reference to bars is kept, so the bars must outlive the model.
    PageModel(const TasPriceBars& bars, int fastLength, int slowLength, double bandPercent, const QString& sides)
        : m_bars(bars)
    {
        const int n = int(bars.size());
        // The state at each close: 1 long, -1 short, 0 flat.
        QVector<int> state(n, 0);
        // The state carries over from bar to bar. Before both averages exist, or while fast stays
        // within the band, it keeps its last value, starting flat.
        int now = 0;
        for (int i = 0; i < n; ++i) {
            // i + 1 is the number of closes seen so far. With fast 1 and slow 3 the first state is
            // set at i = 2.
            if (i + 1 >= fastLength && i + 1 >= slowLength) {
                const double fast = average(i, fastLength);
                const double slow = average(i, slowLength);
                // A band of 1.5 needs fast above slow × 1.015 to go long and below slow × 0.985 to
                // go short. With band 0, equal averages keep the state.
                if (fast > slow * (1 + bandPercent / 100))
                    now = 1;
                else if (fast < slow * (1 - bandPercent / 100))
                    now = -1;
            }
            state[i] = now;
        }
        // Any sides text other than these two names trades both ways.
        const bool longs = sides != QLatin1String("ShortOnly");
        const bool shorts = sides != QLatin1String("LongOnly");
        // What is held after the fills at each bar's open: the state of the
        // close before, where the side may be entered.
        m_held.assign(n, 0);
        // m_held[0] stays 0 because nothing is filled before the first open. In the worked example
        // the states 0,0,1,1,-1,-1,1,1 give held 0,0,0,1,1,-1,-1,1.
        for (int i = 1; i < n; ++i) {
            const int wanted = state[i - 1];
            const int before = m_held[i - 1];
            // An order goes out only when the state changed at the previous close. The state
            // before bar 0 counts as flat, so a state that never changes never trades.
            if (state[i - 1] == (i >= 2 ? state[i - 2] : 0)) {
                m_held[i] = before; // no change of state: no order
                continue;
            }
            // The new state is taken when its side is allowed and flat otherwise. Under LongOnly a
            // turn from 1 to -1 therefore only exits.
            m_held[i] = (wanted == 1 && longs) ? 1 : (wanted == -1 && shorts) ? -1 : 0;
        }
    }

    Figures Of(Side side) const
    {
        Figures f;
        const int n = int(m_bars.size());
        double closed = 0;
        QVector<double> values{ 100000.0 };
        int entryBar = -1;
        int barsHeldSum = 0;
        int inMarket = 0;
        for (int i = 0; i < n; ++i) {
            // Positions change only at opens, so was is what the account held going into this
            // bar's open.
            const int was = i > 0 ? m_held[i - 1] : 0;
            const int is = m_held[i];
            // The held position ends when it changes from non-zero. A reversal closes one trade
            // and opens the next at the same open.
            if (was != is && was != 0) {
                // entryBar still points at the position being closed, because it is moved only
                // further down. Worked example: long from open 103, closed at open 99, gives (99 -
                // 103) × 10 × 1 = -40.
                const double profit = (m_bars[i].Open - m_bars[entryBar].Open) * 10 * was;
                // A closed trade is charged to the side of the position it closes, so the short
                // exit at bar 7 (+10) is counted only under Short and Both.
                if (counts(side, was)) {
                    closed += profit;
                    f.TotalTrades += 1;
                    // Entry at bar 3 and exit at bar 5 count 2 bars, which matches the page's
                    // AvgBarsInTrade of 2.
                    barsHeldSum += i - entryBar;
                    (profit > 0 ? f.GrossProfit : f.GrossLoss) += profit;
                }
            }
            if (was != is && is != 0)
                entryBar = i;
            double open = 0;
            // The open position is valued at this bar's close against its entry open. At the last
            // bar of the example: (102 - 98) × 10 = 40.
            if (is != 0 && counts(side, is))
                open = (m_bars[i].Close - m_bars[entryBar].Open) * 10 * is;
            if (is != 0 && counts(side, is))
                ++inMarket;
            // One account value per close follows the starting 100000, so values holds n + 1
            // entries.
            values.append(100000.0 + closed + open);
            // The value is overwritten on each bar, so what remains is the open profit at the last
            // close.
            f.OpenPositionProfit = open;
        }
        f.ClosedNetProfit = closed;
        f.NetProfit = closed + f.OpenPositionProfit;
        f.EndingEquity = values.last();
        // Worked example: 10 / 40 = 0.25. With profits but no loss the figure is 1000, as on the
        // Short side; with neither it is 0.
        f.ProfitFactor = f.GrossLoss < 0 ? f.GrossProfit / -f.GrossLoss : f.GrossProfit > 0 ? 1000 : 0;
        // The divisor is every bar of the file. The example holds a position on 5 of 8 bars, which
        // gives 62.5.
        f.PercentInMarket = 100.0 * inMarket / n;
        f.AvgBarsInTrade = f.TotalTrades > 0 ? barsHeldSum / f.TotalTrades : 0;
        // The peak starts at the starting capital. In the example the peak of 100010 followed by
        // 99960 gives a drawdown of 50.
        double peak = values.first();
        for (double v : values) {
            peak = std::max(peak, v);
            f.MaxDrawdown = std::max(f.MaxDrawdown, peak - v);
        }
        // There is one return per close, n in all, each relative to the value before it.
        QVector<double> returns;
        for (int i = 1; i < values.size(); ++i)
            returns.append(values[i] / values[i - 1] - 1);
        double mean = 0;
        for (double r : returns)
            mean += r / returns.size();
        double squares = 0;
        for (double r : returns)
            squares += (r - mean) * (r - mean);
        // Sample deviation with n - 1 in the divisor, so at least two returns are needed.
        const double deviation = std::sqrt(squares / (returns.size() - 1));
        // The per-bar ratio is scaled by √252. A flat account has no deviation and gets 0.
        f.SharpeRatio = deviation > 1e-12 ? mean / deviation * std::sqrt(252.0) : 0;
        return f;
    }

private:
    // Callers pass only non-zero held. Long counts held > 0 and Short counts held < 0.
    static bool counts(Side side, int held) { return side == Both || (side == Long) == (held > 0); }

    // Mean of the closes from last - length + 1 through last. Callers check that this many closes
    // exist.
    double average(int last, int length) const
    {
        double sum = 0;
        for (int k = last - length + 1; k <= last; ++k)
            sum += m_bars[k].Close;
        return sum / length;
    }

    const TasPriceBars& m_bars;
    // The position after the fills at each bar's open: 1, -1 or 0, one entry per bar.
    std::vector<int> m_held;
};

// Picks the Combo, Long or Short column of the named statistic. A missing name records a failure
// and returns NAN, so the comparison that follows fails too.
double stat(const QVector<TasStatRecord>& stats, const char* name, PageModel::Side side)
{
    for (const TasStatRecord& s : stats)
        if (s.Name == QLatin1String(name))
            return side == PageModel::Both ? s.Combo : side == PageModel::Long ? s.Long : s.Short;
    ADD_FAILURE() << "no statistic " << name;
    return NAN;
}

// Each test gets its own temporary directory, into which load writes the price file.
class DocumentedRules : public ::testing::Test {
protected:
    // The bars of a price file as the node reads them.
    TasPriceBars load(const QByteArray& csv)
    {
        EXPECT_TRUE(m_dir.isValid());
        // Every call rewrites the same PAGE.csv, so a case always loads the file it just wrote.
        QFile file(m_dir.filePath(QStringLiteral("PAGE.csv")));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(csv);
        file.close();
        QString error;
        // A new store is built on each call and reads the file through the node's own reader and
        // store.
        const std::shared_ptr<const TasPriceBars> bars = TasPriceStore(m_dir.path()).Load(QStringLiteral("PAGE"), error);
        EXPECT_TRUE(bars) << error.toStdString();
        // A failed load still returns empty bars, so the comparisons run and report their
        // mismatches.
        return bars ? *bars : TasPriceBars();
    }

    // values are fast, slow, band and sides as text, in that order. The backtest covers every bar,
    // from 0 to size - 1, and passes the same 252 that the model uses to annualise.
    static QVector<TasStatRecord> nodeStatistics(const TasPriceBars& bars, const QStringList& values)
    {
        const TasSignals orders = TasMaCrossKind().ComputeSignals(bars, values);
        return TasStatisticsCalculator::Compute(
            TasBacktester::Run(bars, orders, TasSystemSettings(), 0, int(bars.size()) - 1, 252.0));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace

TEST_F(DocumentedRules, NodeAgreesWithThePageOnMaCross)
{
    struct Case {
        const char* Name;
        bool Example;
        int Fast, Slow;
        double Band;
        const char* Sides;
    };
    // The last case has a fast length longer than the slow one. The model takes the lengths as
    // given, so the node must not reorder them.
    const Case cases[] = {
        { "worked example", true, 1, 3, 0, "Both" },
        { "short averages", false, 2, 5, 0, "Both" },
        { "a band keeps the state", false, 3, 8, 1.5, "Both" },
        { "long only", false, 2, 6, 0, "LongOnly" },
        { "short only", false, 4, 9, 0.5, "ShortOnly" },
        { "fast slower than slow", false, 7, 3, 0, "Both" },
    };
    // Each case loads its file again before building the model and the node's figures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TasPriceBars bars = load(c.Example ? exampleFile() : swingingFile());
        const PageModel model(bars, c.Fast, c.Slow, c.Band, QLatin1String(c.Sides));
        const QVector<TasStatRecord> stats = nodeStatistics(bars,
            { QString::number(c.Fast), QString::number(c.Slow), QString::number(c.Band), QLatin1String(c.Sides) });
        for (const PageModel::Side side : { PageModel::Both, PageModel::Long, PageModel::Short }) {
            SCOPED_TRACE(side == PageModel::Both ? "both sides" : side == PageModel::Long ? "long" : "short");
            const Figures f = model.Of(side);
            // On the swinging file, Both must see at least two trades so that the comparison is
            // not only of zeros; a single side may have none.
            if (!c.Example) {
                EXPECT_GE(f.TotalTrades, side == PageModel::Both ? 2 : 0) << "the case should trade";
            }
            EXPECT_NEAR(stat(stats, "NetProfit", side), f.NetProfit, 1e-6);
            EXPECT_NEAR(stat(stats, "ClosedNetProfit", side), f.ClosedNetProfit, 1e-6);
            EXPECT_NEAR(stat(stats, "OpenPositionProfit", side), f.OpenPositionProfit, 1e-6);
            EXPECT_NEAR(stat(stats, "GrossProfit", side), f.GrossProfit, 1e-6);
            EXPECT_NEAR(stat(stats, "GrossLoss", side), f.GrossLoss, 1e-6);
            // The trade count must match exactly, not within a tolerance.
            EXPECT_EQ(stat(stats, "TotalTrades", side), f.TotalTrades);
            EXPECT_NEAR(stat(stats, "ProfitFactor", side), f.ProfitFactor, 1e-9);
            EXPECT_NEAR(stat(stats, "MaxDrawdown", side), f.MaxDrawdown, 1e-6);
            EXPECT_NEAR(stat(stats, "PercentInMarket", side), f.PercentInMarket, 1e-9);
            EXPECT_NEAR(stat(stats, "AvgBarsInTrade", side), f.AvgBarsInTrade, 1e-9);
            EXPECT_NEAR(stat(stats, "EndingEquity", side), f.EndingEquity, 1e-6);
            // SharpeRatio is compared only for the combined side.
            if (side == PageModel::Both) {
                EXPECT_NEAR(stat(stats, "SharpeRatio", side), f.SharpeRatio, 1e-9);
            }
        }
    }
}

TEST_F(DocumentedRules, WorkedExampleFiguresAreThoseOnThePage)
{
    // Fast 1, slow 3, band 0, both sides: the page's own example.
    const QVector<TasStatRecord> stats = nodeStatistics(load(exampleFile()), { "1", "3", "0", "Both" });
    struct Row {
        const char* Name;
        double Both, Long, Short;
    };
    // PercentProfitable is not in the model: one of the two trades won, giving 50 for Both, 0 for
    // Long and 100 for Short. The other rows follow from the trades -40 long and +10 short and the
    // final open profit of 40.
    const Row rows[] = {
        { "NetProfit", 10, 0, 10 },
        { "ClosedNetProfit", -30, -40, 10 },
        { "OpenPositionProfit", 40, 40, 0 },
        { "GrossProfit", 10, 0, 10 },
        { "GrossLoss", -40, -40, 0 },
        { "TotalTrades", 2, 1, 1 },
        { "PercentProfitable", 50, 0, 100 },
        { "ProfitFactor", 0.25, 0, 1000 },
        { "MaxDrawdown", 50, 50, 20 },
        { "PercentInMarket", 62.5, 37.5, 25 },
        { "AvgBarsInTrade", 2, 2, 2 },
        { "EndingEquity", 100010, 100000, 100010 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        EXPECT_NEAR(stat(stats, r.Name, PageModel::Both), r.Both, 1e-9);
        EXPECT_NEAR(stat(stats, r.Name, PageModel::Long), r.Long, 1e-9);
        EXPECT_NEAR(stat(stats, r.Name, PageModel::Short), r.Short, 1e-9);
    }
    // The page prints the ratio to two decimals, so it is checked within half a hundredth.
    EXPECT_NEAR(stat(stats, "SharpeRatio", PageModel::Both), 0.71, 0.005);
}
