#pragma once

#include "engine/optimizationsetupitem.h"

#include <QString>

namespace pmtest {

// An enabled rule over a range of values of parameter 0 of indicator 1, the
// chart's first indicator, of the kind given (otInteger, otReal ...).
inline TOptimizationSetupItem ParameterRange(int kind, const char* first, const char* last, const char* inc)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemType = itIndicator;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QStringLiteral("0");
    rule.OpType = kind;
    rule.OpBy = obRange;
    rule.OpStart = QLatin1String(first);
    rule.OpLast = QLatin1String(last);
    rule.OpInc = QLatin1String(inc);
    return rule;
}

} // namespace pmtest
