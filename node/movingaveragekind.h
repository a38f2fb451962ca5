#pragma once

#include "node/indicatorkind.h"

namespace QuorvantaNode {

// The plain moving average of a chosen price; not a trading system.
class TasMovingAverageKind final : public TasIndicatorKind {
public:
    QString Id() const override;
    QString DefaultName() const override;
    bool IsSystem() const override;
    QVector<TasParameterDefinition> Parameters() const override;
    TasSignals ComputeSignals(const TasPriceBars& bars, const QStringList& values) const override;
};

} // namespace QuorvantaNode
