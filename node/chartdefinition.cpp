/*
 * Answers whether a chart's indicator is a trading system and builds new indicators from catalog
 * kinds.
 */
#include "node/chartdefinition.h"

#include "node/indicatorcatalog.h"

namespace QuorvantaNode {

bool TasChartDefinition::IsSystem(int index) const
{
    if (index < 0 || index >= Indicators.size())
        return false;
    const TasIndicatorKind* kind = TasIndicatorCatalog::Find(Indicators[index].Kind);
    return kind && kind->IsSystem();
}

bool TasChartDefinition::MakeIndicator(const QString& kindId, TasIndicatorState& out)
{
    const TasIndicatorKind* kind = TasIndicatorCatalog::Find(kindId);
    if (!kind)
        return false;
    TasIndicatorState state;
    state.Kind = kind->Id();
    state.Name = kind->DefaultName();
    // Values get one default per catalog parameter, in parameter order, which is the order the
    // text form and Set index them by.
    for (const TasParameterDefinition& p : kind->Parameters())
        state.Values.append(p.Default);
    out = state;
    return true;
}

} // namespace QuorvantaNode
