/*
 * Applies CheckRange to a rule written on the command line. A numeric range of the rule itself is
 * checked under a label and sign rule chosen from its target. For a list, each numeric group of
 * each active composite entry that TasCompositeRanges reports as checked is tested in turn,
 * stopping at the first failure. Values are held in C-locale storage form and converted to display
 * form before each check.
 */
#include "cli/rulerangecheck.h"

#include "editors/compositeranges.h"
#include "engine/opmetarule.h"
#include "engine/valueforms.h"

namespace {

// No sign rule: the minimum and maximum may take any sign.
constexpr int AnySign = 0;

struct RangeLabel {
    QString Label;
    int SignRule = AnySign;
};

// The label and sign rule of a rule's own range, by its target.
RangeLabel labelOf(const TOptimizationSetupItem& rule, const QString& target)
{
    // System settings 2 and 4, like any other number, fall through here and end up named by the
    // target with any sign allowed.
    if (rule.ItemType == itIndicator && rule.Property == QLatin1String("System")) {
        switch (rule.PropertyId.toInt()) {
        case 0:
            return {QStringLiteral("Initial Capital"), srAtLeastZero};
        case 1:
            return {QStringLiteral("Interest Rate"), srAtLeastZero};
        case 3:
            return {QStringLiteral("Order Size"), srAboveZero};
        case 5:
            return {QStringLiteral("Single Entry Per Direction"), srAtLeastZero};
        case 6:
            return {QStringLiteral("Close Position EOD"), srAtLeastZero};
        default:
            break;
        }
    }
    // Setting item 0 is the days to load and must be above zero. Every other setting is a
    // customized time frame entry, labelled by its entry number.
    if (rule.ItemType == itSetting && rule.ItemId == QLatin1String("0"))
        return {QStringLiteral("Days To Load"), srAboveZero};
    if (rule.ItemType == itSetting)
        return {QStringLiteral("Customized Time Frame ") + rule.PropertyId, srAtLeastZero};
    return {target, AnySign};
}

// The label and sign rule of group g of a composite entry, as the data and
// system settings editors check it; an empty label: not checked.
RangeLabel labelOf(const QString& name, int g)
{
    if (const std::optional<TasChoiceGroup> group = TasCompositeRanges::Checked(name, g))
        return {group->Label, group->SignRule};
    return {};
}

const TasValueFormat& commandLineFormat()
{
    static const TasValueFormat format{QLocale::c()};
    return format;
}

TasRangeCheckResult checkRange(int kind, const QString& first, const QString& last, const QString& step,
                               const RangeLabel& label)
{
    const TasValueFormat& format = commandLineFormat();
    return CheckRange(format.StorageToDisplay(first, kind), format.StorageToDisplay(last, kind),
                      format.StorageToDisplay(step, kind), kind == otInteger, label.SignRule, label.Label,
                      format.Locale());
}

} // namespace

TasRangeCheckResult TasRuleRangeCheck::Check(const TOptimizationSetupItem& rule, const QString& target)
{
    const bool numeric = rule.OpType == otInteger || rule.OpType == otReal;
    if (rule.OpBy == obRange && numeric)
        return checkRange(rule.OpType, rule.OpStart, rule.OpLast, rule.OpInc, labelOf(rule, target));
    // Fixed values and non-numeric ranges have nothing to check and pass.
    if (rule.OpBy != obList)
        return TasRangeCheckResult();
    for (const QString& entry : rule.OpList) {
        TasOpMetaRule composite;
        // Entries that do not parse as composites, such as plain list values, and inactive
        // composites are skipped.
        if (!composite.Parse(entry) || !composite.IsActive())
            continue;
        for (int g = 0; g < composite.GroupCount(); ++g) {
            const int kind = composite.Kinds[g];
            const RangeLabel label = labelOf(composite.Name, g);
            // Groups the editors do not check (empty label), or whose kind is neither integer nor
            // real, are left out.
            if (label.Label.isEmpty() || (kind != otInteger && kind != otReal))
                continue;
            const TasRangeCheckResult result =
                checkRange(kind, composite.Firsts[g], composite.Lasts[g], composite.Steps[g], label);
            if (!result.Passed)
                return result;
        }
    }
    return TasRangeCheckResult();
}
