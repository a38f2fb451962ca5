#pragma once

#include "node/indicatorkind.h"

#include <QString>
#include <QVector>

namespace QuorvantaNode {

// The indicator kinds built into the node: "MovingAverage" (plain),
// "MACross", "RSIReversal" and "ChannelBreakout" (trading systems).
class TasIndicatorCatalog final {
public:
    // The kind with that identifier (compared without regard to case), or
    // null. Kinds live as long as the program.
    static const TasIndicatorKind* Find(const QString& id);
    static QVector<const TasIndicatorKind*> All();
};

} // namespace QuorvantaNode
