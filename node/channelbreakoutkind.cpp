/*
 * Defines the channel breakout trading system: its three parameters, its entry and exit signals on
 * each bar, and the warning given when the chart is too short for an entry. Parameter values
 * arrive as strings in the order Parameters lists them: EntryLength, ExitLength, BreakoutPercent.
 */
#include "node/channelbreakoutkind.h"

#include "node/seriesmath.h"

namespace QuorvantaNode {

QString TasChannelBreakoutKind::Id() const
{
    return QStringLiteral("ChannelBreakout");
}

QString TasChannelBreakoutKind::DefaultName() const
{
    return QStringLiteral("Channel Breakout");
}

bool TasChannelBreakoutKind::IsSystem() const
{
    return true;
}

QVector<TasParameterDefinition> TasChannelBreakoutKind::Parameters() const
{
    return {
        TasParameterDefinition::Integer(QStringLiteral("EntryLength"), 20, 1, 1000,
            { QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("40"), QStringLiteral("55") }),
        TasParameterDefinition::Integer(QStringLiteral("ExitLength"), 10, 1, 1000,
            { QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("20") }),
        TasParameterDefinition::Real(QStringLiteral("BreakoutPercent"), 0.0, 0.0, 10.0,
            { QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1") }),
    };
}

TasSignals TasChannelBreakoutKind::ComputeSignals(const TasPriceBars& bars, const QStringList& values) const
{
    // Entry channels span EntryLength bars and exit channels span ExitLength bars, so the two
    // lengths can differ.
    const QVector<double> entryHigh = TasSeriesMath::PriorHighest(bars, values.value(0).toInt());
    const QVector<double> entryLow = TasSeriesMath::PriorLowest(bars, values.value(0).toInt());
    const QVector<double> exitHigh = TasSeriesMath::PriorHighest(bars, values.value(1).toInt());
    const QVector<double> exitLow = TasSeriesMath::PriorLowest(bars, values.value(1).toInt());
    // BreakoutPercent 0.5 gives widen 0.005: with an entry high of 100 the close must exceed
    // 100.5, and with an entry low of 80 it must fall below 79.6.
    const double widen = values.value(2).toDouble() / 100.0;

    TasSignals out(bars.size());
    bool wasAbove = false;
    bool wasBelow = false;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const double close = bars[i].Close;
        // An entry is the break itself; a close that stays outside the
        // channel on the following bars is not a new entry.
        const bool above = close > entryHigh[i] * (1.0 + widen);
        const bool below = close < entryLow[i] * (1.0 - widen);
        TasSignal& s = out[i];
        s.LongEntry = above && !wasAbove;
        s.ShortEntry = below && !wasBelow;
        // Exits have no edge test, so they stay true on every bar whose close lies beyond the exit
        // channel.
        s.LongExit = close < exitLow[i];
        s.ShortExit = close > exitHigh[i];
        wasAbove = above;
        wasBelow = below;
    }
    return out;
}

QStringList TasChannelBreakoutKind::NeverTrades(int barCount, const QStringList& values) const
{
    // The entry channel exists from bar EntryLength on, and the order fills
    // on the bar after the break.
    const int entryLength = values.value(0).toInt();
    // With 50 bars, EntryLength 49 gives 50 >= 50 and warns that 49 or more never trades.
    if (entryLength + 1 >= barCount)
        return {QStringLiteral("Channel Breakout never trades when EntryLength is %1 or more: the chart has %2 bars")
                    .arg(barCount - 1)
                    .arg(barCount)};
    return {};
}

} // namespace QuorvantaNode
