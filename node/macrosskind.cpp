/*
 * The moving-average cross system: its parameter list, its signals from a three-state position
 * machine over the bars, and the parameter cases that can never trade. Values arrive by position
 * in the order Parameters lists them.
 */
#include "node/macrosskind.h"

#include "node/seriesmath.h"

#include <algorithm>

namespace QuorvantaNode {

QString TasMaCrossKind::Id() const
{
    return QStringLiteral("MACross");
}

QString TasMaCrossKind::DefaultName() const
{
    return QStringLiteral("MA Cross");
}

bool TasMaCrossKind::IsSystem() const
{
    return true;
}

QVector<TasParameterDefinition> TasMaCrossKind::Parameters() const
{
    return {
        TasParameterDefinition::Integer(QStringLiteral("FastLength"), 10, 1, 1000,
            { QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("20") }),
        TasParameterDefinition::Integer(QStringLiteral("SlowLength"), 30, 1, 2000,
            { QStringLiteral("20"), QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("100") }),
        TasParameterDefinition::Real(QStringLiteral("BandPercent"), 0.0, 0.0, 20.0,
            { QStringLiteral("0"), QStringLiteral("0.5"), QStringLiteral("1"), QStringLiteral("2") }),
        TasParameterDefinition::Word(QStringLiteral("Sides"), QStringLiteral("Both"),
            { QStringLiteral("Both"), QStringLiteral("LongOnly"), QStringLiteral("ShortOnly") }),
    };
}

TasSignals TasMaCrossKind::ComputeSignals(const TasPriceBars& bars, const QStringList& values) const
{
    // Missing values read as an empty string, which converts to 0.
    const QVector<double> closes = TasSeriesMath::Prices(bars, QStringLiteral("Close"));
    const QVector<double> fast = TasSeriesMath::Sma(closes, values.value(0).toInt());
    const QVector<double> slow = TasSeriesMath::Sma(closes, values.value(1).toInt());
    // BandPercent is in percent: 0.5 becomes a band of 0.005.
    const double band = values.value(2).toDouble() / 100.0;
    const QString sides = values.value(3);
    const bool longs = sides != QLatin1String("ShortOnly");
    const bool shorts = sides != QLatin1String("LongOnly");

    TasSignals out(bars.size());
    // state is 0 before any cross, then 1 for long and -1 for short. Inside the band state holds:
    // with a 1% band and a slow average of 100, a fast 101.5 turns it long, 100.5 keeps what it
    // was, and 98.9 turns it short.
    int state = 0;
    for (qsizetype i = 0; i < bars.size(); ++i) {
        int next = state;
        if (fast[i] > slow[i] * (1.0 + band))
            next = 1;
        else if (fast[i] < slow[i] * (1.0 - band))
            next = -1;
        // A signal appears only on the bar where the state changes; the bars after it keep empty
        // signals.
        if (next == state)
            continue;
        state = next;
        TasSignal& s = out[i];
        // Exits of the other side are always asked, entries only for allowed sides: with LongOnly
        // a turn to short gives LongExit but no ShortEntry, so the system stays flat until the
        // next turn up.
        if (state == 1) {
            s.LongEntry = longs;
            s.ShortExit = true;
        } else {
            s.ShortEntry = shorts;
            s.LongExit = true;
        }
    }
    return out;
}

QStringList TasMaCrossKind::NeverTrades(int barCount, const QStringList& values) const
{
    // FastLength 30 and SlowLength 30 give the first reason; FastLength 10 and SlowLength 200 on a
    // 150-bar chart give the second, since 200 >= 150.
    const int fast = values.value(0).toInt();
    const int slow = values.value(1).toInt();
    QStringList reasons;
    // Equal averages are never above or below each other.
    if (fast == slow)
        reasons << QStringLiteral("MA Cross never trades when FastLength equals SlowLength");
    // Both averages exist from bar max(fast, slow) - 1 on, and an order fills
    // on the bar after its signal.
    if (std::max(fast, slow) >= barCount)
        reasons << QStringLiteral("MA Cross never trades when FastLength or SlowLength is %1 or more: the chart "
                                  "has %1 bars")
                       .arg(barCount);
    return reasons;
}

} // namespace QuorvantaNode
