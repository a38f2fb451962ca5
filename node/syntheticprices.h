#pragma once

#include "node/pricebar.h"

#include <QString>

namespace QuorvantaNode {

// Deterministic daily prices for the symbols "SYN<seed>": a random walk on
// every weekday from 2000-01-03 to 2020-12-31, driven by a SplitMix64
// generator and computed with additions, multiplications and rounding only,
// so that every machine produces the same bars.
class TasSyntheticPrices final {
public:
    // True for "SYN" (any case) followed by 1 to 18 digits; seed gets them.
    static bool IsSynthetic(const QString& symbol, quint64& seed);
    static TasPriceBars Generate(quint64 seed);
};

} // namespace QuorvantaNode
