#pragma once

#include "node/bartype.h"
#include "node/pricebar.h"

namespace QuorvantaNode {

// Turns daily bars into bars of a bar type: n days, n calendar weeks (ISO
// weeks) or n calendar months to a bar, counted from the first bar. A bar
// opens with its first day's open, closes with its last day's close and
// carries that last day's date. The last bar may hold fewer periods.
class TasBarResampler final {
public:
    static TasPriceBars Resample(const TasPriceBars& daily, const TasBarType& type);
};

} // namespace QuorvantaNode
