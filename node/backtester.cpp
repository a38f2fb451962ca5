/*
 * Backtests long and short positions over a bar period. Run walks the period bar by bar. On each
 * bar after the first it accrues interest on idle cash, then applies the previous bar's signals
 * through an Account at this bar's fill prices. It may close everything at a day's end, then
 * appends an equity point. Account holds the open positions, writes each closed one into the
 * result as a trade and keeps realized profit per side. FillPrice picks the price for each fill
 * setting.
 */
#include "node/backtester.h"

#include <algorithm>
#include <cmath>

namespace QuorvantaNode {

namespace {

struct OpenPosition {
    bool Long = true;
    int EntryBar = 0;
    double EntryPrice = 0.0;
    double EntryCommission = 0.0;
    int Units = 0;
};

// Holds references to the bars, settings and result it was built with, so it must not outlive the
// Run call that makes it.
class Account {
public:
    Account(const TasPriceBars& bars, const TasSystemSettings& settings, TasBacktestResult& result)
        : m_bars(bars)
        , m_settings(settings)
        , m_result(result)
    {
    }

    int Held(bool isLong) const
    {
        int n = 0;
        for (const OpenPosition& p : m_positions)
            n += p.Long == isLong ? 1 : 0;
        return n;
    }

    void Enter(bool isLong, int bar)
    {
        OpenPosition p;
        p.Long = isLong;
        p.EntryBar = bar;
        p.Units = m_settings.OrderSize;
        p.EntryPrice = TasBacktester::FillPrice(m_bars[bar], isLong, m_settings);
        // The entry commission is charged now and kept with the position, so Mark can subtract it
        // from open profit before the exit.
        p.EntryCommission = m_settings.CommissionFor(p.Units);
        m_positions.append(p);
    }

    // Closes every position of a side at price; atClose marks an exit at the
    // bar's close, which counts the bar as held.
    void ExitAll(bool isLong, int bar, double price, bool atClose)
    {
        // i moves only past positions of the other side; removing one shifts the next into slot i.
        for (qsizetype i = 0; i < m_positions.size();) {
            const OpenPosition p = m_positions[i];
            if (p.Long != isLong) {
                ++i;
                continue;
            }
            TasTrade t;
            t.Long = p.Long;
            t.EntryBar = p.EntryBar;
            t.ExitBar = bar;
            t.EntryDate = m_bars[p.EntryBar].Date;
            t.ExitDate = m_bars[bar].Date;
            t.EntryPrice = p.EntryPrice;
            t.ExitPrice = price;
            t.Units = p.Units;
            t.Commission = p.EntryCommission + m_settings.CommissionFor(p.Units);
            const double move = p.Long ? price - p.EntryPrice : p.EntryPrice - price;
            // Example: a long of 10 units from 100 closed at 103 with 2 total commission gives 3 *
            // 10 - 2 = 28.
            t.Profit = move * p.Units - t.Commission;
            // Entry on bar 5 with an exit at bar 7's open gives 2 bars; an exit at bar 7's close
            // gives 3.
            t.BarsHeld = bar - p.EntryBar + (atClose ? 1 : 0);
            (p.Long ? m_longRealized : m_shortRealized) += t.Profit;
            m_result.Trades.append(t);
            m_positions.remove(i);
        }
    }

    void ExitAllAtFill(bool isLong, int bar)
    {
        // A long position is closed by selling, a short one by buying.
        ExitAll(isLong, bar, TasBacktester::FillPrice(m_bars[bar], !isLong, m_settings), false);
    }

    int Units(bool isLong) const
    {
        int n = 0;
        for (const OpenPosition& p : m_positions)
            n += p.Long == isLong ? p.Units : 0;
        return n;
    }

    TasEquityPoint Mark(int bar, double interest, int longPeak, int shortPeak) const
    {
        TasEquityPoint point;
        point.LongPeak = longPeak;
        point.ShortPeak = shortPeak;
        point.Date = m_bars[bar].Date;
        point.LongRealized = m_longRealized;
        point.ShortRealized = m_shortRealized;
        point.Interest = interest;
        const double close = m_bars[bar].Close;
        for (const OpenPosition& p : m_positions) {
            const double move = p.Long ? close - p.EntryPrice : p.EntryPrice - close;
            // Open profit leaves out the exit commission, which is charged only when the trade
            // closes.
            const double open = move * p.Units - p.EntryCommission;
            (p.Long ? point.LongOpen : point.ShortOpen) += open;
            (p.Long ? point.LongUnits : point.ShortUnits) += p.Units;
        }
        return point;
    }

    double Committed() const
    {
        double value = 0.0;
        for (const OpenPosition& p : m_positions)
            value += p.EntryPrice * p.Units;
        return value;
    }

private:
    const TasPriceBars& m_bars;
    const TasSystemSettings& m_settings;
    TasBacktestResult& m_result;
    QVector<OpenPosition> m_positions;
    double m_longRealized = 0.0;
    double m_shortRealized = 0.0;
};

} // namespace

double TasBacktester::FillPrice(const TasPriceBar& bar, bool buy, const TasSystemSettings& settings)
{
    using Fill = TasSystemSettings::Fill;
    const double worst = buy ? bar.High : bar.Low;
    // FillLimit is capped at 10. Open 100, high 110 and limit 3 give 103 for a buy; a limit of 12
    // gives 110.
    auto limited = [&] { return bar.Open + (worst - bar.Open) * std::min(settings.FillLimit, 10) / 10.0; };
    switch (settings.FillKind) {
    case Fill::Exact:
        return bar.Open;
    case Fill::Average:
        return (bar.Open + bar.High + bar.Low + bar.Close) / 4.0;
    case Fill::Worst:
        return worst;
    case Fill::LimitedWorst:
        return limited();
    case Fill::BidWorst:
        return buy ? bar.Open : limited();
    case Fill::AskWorst:
        return buy ? limited() : bar.Open;
    }
    // Reached only when FillKind holds a value none of the cases names.
    return bar.Open;
}

TasBacktestResult TasBacktester::Run(const TasPriceBars& bars, const TasSignals& barSignals,
    const TasSystemSettings& settings, int first, int last, double periodsPerYear)
{
    TasBacktestResult result;
    result.InitialCapital = settings.InitialCapital;
    result.PeriodsPerYear = periodsPerYear;
    first = std::max(first, 0);
    last = std::min(last, int(bars.size()) - 1);
    if (first > last)
        return result;
    result.Curve.reserve(last - first + 1);

    Account account(bars, settings, result);
    double interest = 0.0;
    for (int bar = first; bar <= last; ++bar) {
        // The first bar of the period takes no orders, since a signal fills only on the bar after
        // it.
        if (bar > first) {
            const TasEquityPoint& before = result.Curve.last();
            const double equity = settings.InitialCapital + before.Trading() + before.Interest;
            const double idle = std::max(0.0, equity - account.Committed());
            const qint64 days = bars[bar - 1].Date.daysTo(bars[bar].Date);
            // Example: 10000 idle at a rate of 5 over 3 calendar days earns 10000 * 0.05 * 3 /
            // 365, about 4.11.
            interest += idle * settings.InterestRate / 100.0 * double(days) / 365.0;

            // value gives a default-constructed signal when the previous bar has none.
            const TasSignal s = barSignals.value(bar - 1);
            if (s.LongExit)
                account.ExitAllAtFill(true, bar);
            if (s.ShortExit)
                account.ExitAllAtFill(false, bar);
            // Both entries set, or neither, opens nothing.
            if (s.LongEntry != s.ShortEntry) {
                const bool isLong = s.LongEntry;
                account.ExitAllAtFill(!isLong, bar);
                const int held = account.Held(isLong);
                // Held counts positions, not units. With SingleEntry an entry opens only when that
                // side is flat; without it, up to MaxEntriesPerDirection positions stack.
                if ((held == 0 || !settings.SingleEntry) && held < MaxEntriesPerDirection)
                    account.Enter(isLong, bar);
            }
        }
        // Exits at the open happen before entries, so what is held now is the
        // most the bar saw.
        const int longPeak = account.Units(true);
        const int shortPeak = account.Units(false);
        // Superposition bars can share a day; the day ends with its last bar.
        const bool dayEnds = bar + 1 >= bars.size() || bars[bar + 1].Date != bars[bar].Date;
        if (settings.CloseEndOfDay && dayEnds) {
            // Exits at the raw close with no fill adjustment, but commission is still charged.
            account.ExitAll(true, bar, bars[bar].Close, true);
            account.ExitAll(false, bar, bars[bar].Close, true);
        }
        // Marked after the end-of-day exits, so units at the close can be 0 while the peaks keep
        // what the bar held.
        result.Curve.append(account.Mark(bar, interest, longPeak, shortPeak));
    }
    return result;
}

} // namespace QuorvantaNode
