#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/rangecheck.h"

// The range check of the rule editors (CheckRange) applied to a rule typed on
// the command line: a numeric range of the rule, and each numeric group of
// its active composite entries that an editor checks, with the editors' label
// and sign rule. Indicator parameters have no editor label: their ranges are
// named by the target as typed (for example "param:1:0") and may take either
// sign.
class TasRuleRangeCheck final {
public:
    // The first range that fails, or a passed result. target: the rule's
    // target as written on the command line.
    static TasRangeCheckResult Check(const TOptimizationSetupItem& rule, const QString& target);
};
