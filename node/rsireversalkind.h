#pragma once

#include "node/indicatorkind.h"

namespace QuorvantaNode {

// The RSI reversal: long when the RSI climbs back above Oversold, out again above Overbought; short when it falls back
// below Overbought, out again below Oversold.
class TasRsiReversalKind final : public TasIndicatorKind {
public:
    QString Id() const override;
    QString DefaultName() const override;
    bool IsSystem() const override;
    QVector<TasParameterDefinition> Parameters() const override;
    TasSignals ComputeSignals(const TasPriceBars& bars, const QStringList& values) const override;
    QStringList NeverTrades(int barCount, const QStringList& values) const override;
};

} // namespace QuorvantaNode
