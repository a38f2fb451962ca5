#pragma once

#include "node/indicatorkind.h"

namespace QuorvantaNode {

// The channel (Donchian) breakout: long when the close breaks above the highest high of the EntryLength bars before
// (widened by BreakoutPercent), out when it falls below the lowest low of the ExitLength bars before; short the other
// way round.
class TasChannelBreakoutKind final : public TasIndicatorKind {
public:
    QString Id() const override;
    QString DefaultName() const override;
    bool IsSystem() const override;
    QVector<TasParameterDefinition> Parameters() const override;
    TasSignals ComputeSignals(const TasPriceBars& bars, const QStringList& values) const override;
    QStringList NeverTrades(int barCount, const QStringList& values) const override;
};

} // namespace QuorvantaNode
