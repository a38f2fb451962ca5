#pragma once

#include "node/indicatorkind.h"

namespace QuorvantaNode {

// The moving-average cross: long while the fast average of the closes is above the slow one by more than BandPercent,
// short while it is below by more than that; Sides limits it to one side.
class TasMaCrossKind final : public TasIndicatorKind {
public:
    QString Id() const override;
    QString DefaultName() const override;
    bool IsSystem() const override;
    QVector<TasParameterDefinition> Parameters() const override;
    TasSignals ComputeSignals(const TasPriceBars& bars, const QStringList& values) const override;
    QStringList NeverTrades(int barCount, const QStringList& values) const override;
};

} // namespace QuorvantaNode
