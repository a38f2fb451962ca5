/*
 * Checks a rule's settings and reports the first problem, as a message and the field to focus.
 * Check reads MinInc first, then acts on the operation. A range needs readable first, last and
 * step values (texts need no step), and Integer and Real ranges must also pass CheckRange's
 * ordering and sign tests. A list checks each entry and the numeric groups of each active
 * composite entry. A fixed value is checked only when one is given. The labels and sign rules used
 * in range messages come from the System, setting and composite tables here.
 */
#include "engine/rulecheck.h"

#include "engine/opmetarule.h"
#include "engine/rulecells.h"

namespace {

// No sign rule: the minimum and maximum may take any sign.
constexpr int AnySign = 0;

// Only these kinds get the range ordering and sign tests.
bool numeric(int kind)
{
    return kind == otInteger || kind == otReal;
}

// Kinds whose values are numbers, dates or times (String and Formula take
// any text).
bool readable(int kind)
{
    return kind != otString && kind != otFormula;
}

const char* kindName(int kind)
{
    switch (kind) {
    case otInteger:
    case otColor:
        return "whole number";
    case otReal:
        return "number";
    case otDate:
        return "date";
    case otTime:
        return "time";
    case otDateTime:
        return "date and time";
    default:
        return "value";
    }
}

// Labels left out of an entry's brace list are null pointers, so each name has only as many
// labelled groups as it lists.
struct GroupLabel {
    const char* Name;
    const char* Labels[3];
    int SignRule;
};

// The ranges of composite entries that the data and system settings editors
// check, with their labels and sign rules.
const GroupLabel CompositeLabels[] = {
    {"**BarTypeTick", {"Tick Bars"}, srAboveZero},
    {"**BarTypeSec", {"Second Bars"}, srAboveZero},
    {"**BarTypeMin", {"Minute Bars"}, srAboveZero},
    {"**BarTypeHour", {"Hour Bars"}, srAboveZero},
    {"**BarTypeDaily", {"Daily Bars"}, srAboveZero},
    {"**BarTypeWeekly", {"Weekly Bars"}, srAboveZero},
    {"**BarTypeMonthly", {"Monthly Bars"}, srAboveZero},
    {"**MoBar", {"Momentum Bars Range", "Momentum Bars MinTickSize"}, srAboveZero},
    {"**PriceRange", {"Price Range"}, srAboveZero},
    {"**VolRange", {"Volume Range"}, srAboveZero},
    {"**PctRange", {"Percent Range"}, srAboveZero},
    {"**TickRange", {"Tick Range"}, srAboveZero},
    {"**TLB", {"3 Line Break"}, srAboveZero},
    {"**Kagi", {"Kagi"}, srAboveZero},
    {"**Renko", {"Renko"}, srAboveZero},
    {"**PointFigure", {"Point and Figure BoxSize", "Point and Figure Reversal"}, srAboveZero},
    {"**LastChosenSuperPos", {"Last chosen value 1", "Last chosen value 2", "Last chosen value 3"}, srAboveZero},
    {"**FLATRATE", {"Commission Flat Rate"}, srAtLeastZero},
    {"**PERUNIT", {"Commission Per Unit Base", "Commission Per Unit Price"}, srAtLeastZero},
    {"**LIMITEDWORST", {"Fill Mechanism Limited Worst Case"}, srAboveZero},
};

bool isComposite(const QString& text)
{
    // A composite entry is a text that starts with "**" once trimmed.
    return text.trimmed().startsWith(QLatin1String("**"));
}

} // namespace

QString TasRuleCheck::FieldName(Field field)
{
    switch (field) {
    case Field::First:
        return QStringLiteral("First");
    case Field::Last:
        return QStringLiteral("Last");
    case Field::Inc:
        return QStringLiteral("Inc");
    case Field::MinInc:
        return QStringLiteral("MinInc");
    case Field::Fixed:
        return QStringLiteral("Fixed");
    case Field::ListEntry:
        return QStringLiteral("List");
    }
    // A value outside the enumerators gives an empty name.
    return {};
}

QString TasRuleCheck::CompositeGroupLabel(const QString& name, int g, int* signRule)
{
    for (const GroupLabel& entry : CompositeLabels) {
        // Names match without regard to case. A group index outside 0..2, or one with no label,
        // gives an empty text, and Check takes that as a group not to test.
        if (name.compare(QLatin1String(entry.Name), Qt::CaseInsensitive) == 0 && g >= 0 && g < 3 && entry.Labels[g]) {
            if (signRule)
                *signRule = entry.SignRule;
            return QString::fromLatin1(entry.Labels[g]);
        }
    }
    return {};
}

QString TasRuleCheck::RangeLabel(const TOptimizationSetupItem& rule, const QString& label, int* signRule)
{
    auto with = [signRule](const char* text, int sign) {
        if (signRule)
            *signRule = sign;
        return QString::fromLatin1(text);
    };
    // System indicator properties are known by number. For example, 3 gives Order Size, which must
    // be above zero. Other numbers fall through to the tests below.
    if (rule.ItemType == itIndicator && rule.Property.compare(QLatin1String("System"), Qt::CaseInsensitive) == 0) {
        switch (rule.PropertyId.trimmed().toInt()) {
        case 0:
            return with("Initial Capital", srAtLeastZero);
        case 1:
            return with("Interest Rate", srAtLeastZero);
        case 3:
            return with("Order Size", srAboveZero);
        case 5:
            return with("Single Entry Per Direction", srAtLeastZero);
        case 6:
            return with("Close Position EOD", srAtLeastZero);
        default:
            break;
        }
    }
    if (rule.ItemType == itSetting && rule.ItemId.trimmed() == QLatin1String("0"))
        return with("Days To Load", srAboveZero);
    if (rule.ItemType == itSetting)
        return with("Customized Time Frame ", srAtLeastZero) + rule.PropertyId;
    // Any other rule uses the caller's label and no sign rule.
    if (signRule)
        *signRule = AnySign;
    return label;
}

bool TasRuleCheck::Reads(const QString& text, int kind, Field field) const
{
    const QString value = text.trimmed();
    // An empty MinInc counts as read.
    if (field == Field::MinInc && value.isEmpty())
        return true;
    // A composite list entry reads when TasOpMetaRule parses it, whatever the rule's kind.
    if (field == Field::ListEntry && isComposite(value)) {
        TasOpMetaRule composite;
        return composite.Parse(value);
    }
    // String and Formula take any text.
    if (!readable(kind))
        return true;
    // Steps are read under the step kind, so a Date step must be a whole number.
    if (field == Field::Inc || field == Field::MinInc)
        kind = TasRuleCells::StepKind(kind);
    double number = 0;
    return m_format.ReadNumber(value, kind, number);
}

TasRuleCheck::Result TasRuleCheck::CheckValue(const QString& ruleName, const QString& text, int kind,
                                              Field field, const QString& fieldCaption) const
{
    if (Reads(text, kind, field))
        return {};
    Result result;
    result.Passed = false;
    result.Failed = field;
    result.Unreadable = true;
    const QString value = text.trimmed();
    const QString caption = fieldCaption.isEmpty() ? FieldName(field) : fieldCaption;
    // An unparsed composite entry gets its own message before the empty and kind messages.
    if (field == Field::ListEntry && isComposite(value)) {
        result.Message = QStringLiteral("%1: the list entry \"%2\" is not a complete setting").arg(ruleName, value);
        return result;
    }
    if (value.isEmpty()) {
        result.Message = QStringLiteral("%1: %2 needs a value").arg(ruleName, caption);
        return result;
    }
    // The message names the kind actually read, so a bad Date step says "is not a whole number".
    const int readKind = field == Field::Inc || field == Field::MinInc ? TasRuleCells::StepKind(kind) : kind;
    result.Message = QStringLiteral("%1: %2 \"%3\" is not a %4")
                         .arg(ruleName, caption, value, QLatin1String(kindName(readKind)));
    return result;
}

TasRuleCheck::Result TasRuleCheck::range(int kind, const QString& first, const QString& last, const QString& step,
                                         const QString& label, int signRule) const
{
    // All three values are turned into display form and read with the format's locale. Only
    // Integer ranges are parsed as whole numbers; Real ranges use the locale's decimal separator.
    const TasRangeCheckResult check =
        CheckRange(m_format.StorageToDisplay(first, kind), m_format.StorageToDisplay(last, kind),
                   m_format.StorageToDisplay(step, kind), kind == otInteger, signRule, label, m_format.Locale());
    Result result;
    if (check.Passed)
        return result;
    result.Passed = false;
    result.Message = check.Message;
    // Minimum focus (steps 1 and 4) maps to First, Maximum to Last and Step to Inc.
    result.Failed = check.Focus == TasRangeCheckResult::Maximum ? Field::Last
        : check.Focus == TasRangeCheckResult::Step              ? Field::Inc
                                                                : Field::First;
    return result;
}

TasRuleCheck::Result TasRuleCheck::Check(const TOptimizationSetupItem& rule, const QString& ruleName,
                                         const QString& label) const
{
    const int kind = rule.OpType;
    // MinInc is checked first, whatever the operation.
    if (Result r = CheckValue(ruleName, rule.MinInc, kind, Field::MinInc); !r.Passed)
        return r;
    switch (rule.OpBy) {
    case obRange: {
        const std::pair<const QString*, Field> values[] = {
            {&rule.OpStart, Field::First}, {&rule.OpLast, Field::Last}, {&rule.OpInc, Field::Inc}};
        for (const auto& [value, field] : values) {
            // A range of texts has no step: its first and last value are all
            // it needs.
            if (!readable(kind) && field == Field::Inc)
                continue;
            // An empty value fails here even when Reads accepts it. For example, an empty First in
            // a String range passes CheckValue, so a plain "needs a value" message is built in its
            // place.
            if (value->trimmed().isEmpty() || !Reads(*value, kind, field)) {
                Result r = CheckValue(ruleName, *value, kind, field);
                if (r.Passed) {
                    r.Passed = false;
                    r.Unreadable = true;
                    r.Failed = field;
                    r.Message = QStringLiteral("%1: %2 needs a value").arg(ruleName, FieldName(field));
                }
                return r;
            }
        }
        // Only Integer and Real ranges go on to the ordering and sign checks.
        if (numeric(kind)) {
            int signRule = AnySign;
            const QString rangeLabel = RangeLabel(rule, label, &signRule);
            return range(kind, rule.OpStart, rule.OpLast, rule.OpInc, rangeLabel, signRule);
        }
        return {};
    }
    case obList:
        for (const QString& entry : rule.OpList) {
            if (Result r = CheckValue(ruleName, entry, kind, Field::ListEntry); !r.Passed)
                return r;
            TasOpMetaRule composite;
            // Only entries that parse as an active composite have their groups checked; plain
            // entries were already read above.
            if (!isComposite(entry) || !composite.Parse(entry.trimmed()) || !composite.IsActive())
                continue;
            for (int g = 0; g < composite.GroupCount(); ++g) {
                const int groupKind = composite.Kinds[g];
                int signRule = AnySign;
                const QString groupName = CompositeGroupLabel(composite.Name, g, &signRule);
                // Groups with no label in CompositeLabels, or with a kind that is not numeric, are
                // skipped.
                if (groupName.isEmpty() || !numeric(groupKind))
                    continue;
                Result r = range(groupKind, composite.Firsts[g], composite.Lasts[g], composite.Steps[g], groupName,
                                 signRule);
                if (!r.Passed) {
                    // A failing group points at the list entry as a whole, since its values are
                    // not separate fields.
                    r.Failed = Field::ListEntry;
                    return r;
                }
            }
        }
        return {};
    default:
        // A fixed value read from a project is empty until it is edited
        // again (it has no key of its own): only a value given is checked.
        if (rule.Fixed.trimmed().isEmpty())
            return {};
        return CheckValue(ruleName, rule.Fixed, kind, Field::Fixed);
    }
}
