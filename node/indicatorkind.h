#pragma once

#include "node/parameterdefinition.h"
#include "node/pricebar.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace QuorvantaNode {

// What a trading system asks for at the close of one bar; the orders fill
// on the next bar.
struct TasSignal {
    bool LongEntry = false;
    bool LongExit = false;
    bool ShortEntry = false;
    bool ShortExit = false;
};

using TasSignals = QVector<TasSignal>;

// A kind of indicator the node can put on a chart: its parameters and, for
// trading systems, the rules that turn bars into signals. Kinds are
// stateless and shared by every chart and thread.
class TasIndicatorKind {
public:
    virtual ~TasIndicatorKind() = default;

    // Stable identifier used in chart definitions ("MACross").
    virtual QString Id() const = 0;
    // Name of a new indicator of this kind ("MA Cross").
    virtual QString DefaultName() const = 0;
    virtual bool IsSystem() const = 0;
    virtual QVector<TasParameterDefinition> Parameters() const = 0;
    // One signal per bar. values are normalized parameter values, one per
    // parameter. Plain indicators return no signals.
    virtual TasSignals ComputeSignals(const TasPriceBars& bars, const QStringList& values) const = 0;
    // Why these values can never trade on a chart of barCount bars, whatever
    // the prices (the lengths leave no bar to fill an order on, or the rules
    // cannot give a signal); empty when they may trade. One text per reason,
    // the same for every case that has that reason.
    virtual QStringList NeverTrades(int barCount, const QStringList& values) const
    {
        Q_UNUSED(barCount);
        Q_UNUSED(values);
        return {};
    }
};

} // namespace QuorvantaNode
