/*
 * Finds the range check for one group of a composite entry by searching a single table made from
 * the data and system settings editors' default choice sets.
 */
#include "editors/compositeranges.h"

#include "editors/datasettingsmodel.h"
#include "editors/systemsettingsmodel.h"

std::optional<TasChoiceGroup> TasCompositeRanges::Checked(const QString& name, int g)
{
    // The table is built once, on the first call, and reused.
    static const QVector<TasCompositeChoice> all = [] {
        QVector<TasCompositeChoice> choices;
        for (const TasChoiceSet& set : {TasDataSettingsModel::DefaultBarTypes(), TasDataSettingsModel::DefaultSuperPositions(),
                                        TasSystemSettingsModel::DefaultCommissions(), TasSystemSettingsModel::DefaultFills()})
            choices += set.Composite;
        return choices;
    }();
    // Only the first choice with that name decides: a group index out of range, a break or single
    // group, or a range with RangeChecked off gives none.
    for (const TasCompositeChoice& choice : all) {
        if (choice.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        if (g < 0 || g >= choice.Groups.size())
            return std::nullopt;
        const TasChoiceGroup& group = choice.Groups[g];
        if (group.GroupRole != TasChoiceGroup::Role::Range || !group.RangeChecked)
            return std::nullopt;
        return group;
    }
    return std::nullopt;
}
