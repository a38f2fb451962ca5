/*
 * A trading system that turns RSI crossings of the Oversold and Overbought levels into entry and
 * exit signals. Parameters lists Length, Oversold and Overbought with their ranges. ComputeSignals
 * reads the values by position in that order, and NeverTrades reports when Length leaves too few
 * bars for any order.
 */
#include "node/rsireversalkind.h"

#include "node/seriesmath.h"

namespace QuorvantaNode {

QString TasRsiReversalKind::Id() const
{
    return QStringLiteral("RSIReversal");
}

QString TasRsiReversalKind::DefaultName() const
{
    return QStringLiteral("RSI Reversal");
}

bool TasRsiReversalKind::IsSystem() const
{
    return true;
}

QVector<TasParameterDefinition> TasRsiReversalKind::Parameters() const
{
    return {
        TasParameterDefinition::Integer(
            QStringLiteral("Length"), 14, 2, 500, { QStringLiteral("7"), QStringLiteral("14"), QStringLiteral("21") }),
        TasParameterDefinition::Real(QStringLiteral("Oversold"), 30.0, 1.0, 50.0,
            { QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30"), QStringLiteral("35") }),
        TasParameterDefinition::Real(QStringLiteral("Overbought"), 70.0, 50.0, 99.0,
            { QStringLiteral("65"), QStringLiteral("70"), QStringLiteral("75"), QStringLiteral("80") }),
    };
}

TasSignals TasRsiReversalKind::ComputeSignals(const TasPriceBars& bars, const QStringList& values) const
{
    const QVector<double> rsi
        = TasSeriesMath::Rsi(TasSeriesMath::Prices(bars, QStringLiteral("Close")), values.value(0).toInt());
    const double oversold = values.value(1).toDouble();
    const double overbought = values.value(2).toDouble();
    TasSignals out(bars.size());
    // Bar 0 has no previous RSI to compare with, so it is left as constructed.
    for (qsizetype i = 1; i < bars.size(); ++i) {
        const double before = rsi[i - 1];
        const double now = rsi[i];
        TasSignal& s = out[i];
        // With Oversold 30, RSI 28 then 31 sets LongEntry, and 31 then 28 sets ShortExit; the
        // Overbought tests mirror this for short entries and long exits.
        s.LongEntry = before < oversold && now >= oversold;
        s.ShortExit = before >= oversold && now < oversold;
        s.ShortEntry = before > overbought && now <= overbought;
        s.LongExit = before <= overbought && now > overbought;
    }
    return out;
}

QStringList TasRsiReversalKind::NeverTrades(int barCount, const QStringList& values) const
{
    // The first RSI is that of bar Length, the first signal compares it with
    // the next one, and the order fills on the bar after that.
    const int length = values.value(0).toInt();
    // With 100 bars, a Length of 98 or more is refused, since 98 + 2 >= 100.
    if (length + 2 >= barCount)
        return {QStringLiteral("RSI Reversal never trades when Length is %1 or more: the chart has %2 bars")
                    .arg(barCount - 2)
                    .arg(barCount)};
    return {};
}

} // namespace QuorvantaNode
