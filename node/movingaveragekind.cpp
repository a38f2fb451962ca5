/*
 * The plain moving average of one price: it offers parameters only and gives no trading signals,
 * since it is not a system.
 */
#include "node/movingaveragekind.h"

namespace QuorvantaNode {

QString TasMovingAverageKind::Id() const
{
    return QStringLiteral("MovingAverage");
}

QString TasMovingAverageKind::DefaultName() const
{
    return QStringLiteral("Moving Average");
}

bool TasMovingAverageKind::IsSystem() const
{
    return false;
}

QVector<TasParameterDefinition> TasMovingAverageKind::Parameters() const
{
    return {
        TasParameterDefinition::Integer(QStringLiteral("Length"), 20, 1, 1000,
            { QStringLiteral("10"), QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("200") }),
        TasParameterDefinition::Word(QStringLiteral("Price"), QStringLiteral("Close"),
            { QStringLiteral("Close"), QStringLiteral("Open"), QStringLiteral("High"), QStringLiteral("Low") }),
    };
}

// Returns an empty list, not one empty signal per bar, and ignores the bars and values;
// NeverTrades keeps the default of no reasons.
TasSignals TasMovingAverageKind::ComputeSignals(const TasPriceBars&, const QStringList&) const
{
    return {};
}

} // namespace QuorvantaNode
