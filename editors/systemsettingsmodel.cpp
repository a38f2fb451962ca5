/*
 * Holds the system settings editor's state for one indicator: three numeric ranges, the commission
 * and fill choice sets, and two on/off switches. Each one is tied to a rule with Property "System"
 * and the setting number as PropertyId. Load fills every field from the matching rules, or from
 * defaults where there is none. Check validates the range entries in a fixed order. Rules writes
 * the state back through RuleToWrite. The constructor loads with no rules and indicator 0, so
 * every field holds a default before a real Load.
 */
#include "editors/systemsettingsmodel.h"

#include "editors/rulefinder.h"

namespace {

using G = TasChoiceGroup;

QString s(const char* text) { return QString::fromLatin1(text); }

// Built once on first use and shared by every lookup and write.
const QString& systemProperty() { static const QString p = QStringLiteral("System"); return p; }

// A real default in the user's locale.
QString real(double value, const TasValueFormat& format) { return format.RealToDisplay(value); }

} // namespace

// Any setting other than initial capital or interest rate gets the order size prefix.
QString TasSystemSettingsModel::RangePrefix(int setting)
{
    switch (setting) {
    case InitCap:
        return QStringLiteral("Edit_InitialCapital");
    case IRate:
        return QStringLiteral("Edit_InterestRate");
    default:
        return QStringLiteral("Edit_OrderSize");
    }
}

TasSystemSettingsModel::TasSystemSettingsModel(const TasValueFormat& format)
    : m_format(format)
{
    Load({}, 0);
}

TasChoiceSet TasSystemSettingsModel::DefaultCommissions()
{
    TasChoiceSet set;
    // Check looks up the composites "FlatRate" and "PerUnit" by key and reads their groups by
    // position, one group and two groups, so the keys and the group order here must stay in step
    // with it.
    set.Plain = {TasPlainChoice{s("None"), s("NONE"), s("None"), false}};
    set.Composite = {
        TasCompositeChoice{s("FlatRate"), s("**FLATRATE"), s("Flat Rate"), false,
                           {G::MakeRange(otReal, s("Flat Rate"), s("Commission Flat Rate"), s("10"), s("25"), s("5"),
                                         srAtLeastZero)}},
        TasCompositeChoice{s("PerUnit"), s("**PERUNIT"), s("Per Unit"), false,
                           {G::MakeRange(otReal, s("Base"), s("Commission Per Unit Base"), s("0"), s("10"), s("5"),
                                         srAtLeastZero),
                            G::MakeRange(otReal, s("Per Unit"), s("Commission Per Unit Price"), s("0.01"), s("0.1"),
                                         s("0.01"), srAtLeastZero)}},
    };
    return set;
}

TasChoiceSet TasSystemSettingsModel::DefaultFills()
{
    // Each limited fill is an integer range from 1 to 5 in steps of 1; only its checked state
    // differs between choices.
    auto limited = [](const char* key, const char* name, const char* caption, const char* label, bool checked) {
        G range = G::MakeRange(otInteger, s("Range"), s(label), s("1"), s("5"), s("1"));
        range.RangeChecked = checked;
        return TasCompositeChoice{s(key), s(name), s(caption), false, {range}};
    };
    TasChoiceSet set;
    set.Plain = {TasPlainChoice{s("Exact"), s("EXACT"), s("Exact"), false},
                 TasPlainChoice{s("Average"), s("AVERAGE"), s("Average"), false},
                 TasPlainChoice{s("Worst"), s("WORST"), s("Worst"), false}};
    set.Composite = {
        limited("LimitedWorst", "**LIMITEDWORST", "Limited Worst", "Fill Mechanism Limited Worst Case", true),
        // OK leaves the Bid and Ask limited-worst ranges unchecked.
        limited("BidWorst", "**BIDWORST", "Bid Lmt Worst", "Fill Mechanism Bid Limited Worst Case", false),
        limited("AskWorst", "**ASKWORST", "Ask Lmt Worst", "Fill Mechanism Ask Limited Worst Case", false),
    };
    return set;
}

void TasSystemSettingsModel::Load(const QVector<TOptimizationSetupItem>& rules, int indicator)
{
    m_indicator = indicator;
    const QString id = QString::number(indicator);
    auto find = [&](int setting) { return FindRule(rules, itIndicator, id, systemProperty(), QString::number(setting)); };
    auto range = [&](int setting, int kind, double min, double max, double step) {
        const TOptimizationSetupItem* rule = find(setting);
        // A real default goes through the locale, while an integer default is truncated to a whole
        // number, so 10 shows as "10".
        auto shown = [&](double value) {
            return kind == otReal ? real(value, m_format) : QString::number(qint64(value));
        };
        // A setting without a rule is off and shows its defaults; for example, order size shows 1,
        // 10 and 1.
        if (!rule)
            return Range{false, shown(min), shown(max), shown(step)};
        // A setting with a rule takes its enabled state and its stored start, last and step
        // values, each converted to display form for its kind.
        return Range{rule->Enable, m_format.StorageToDisplay(rule->OpStart, kind),
                     m_format.StorageToDisplay(rule->OpLast, kind), m_format.StorageToDisplay(rule->OpInc, kind)};
    };
    InitialCapital = range(InitCap, otReal, 10000, 50000, 10000);
    InterestRate = range(IRate, otReal, 1, 5, 1);
    OrderSizeRange = range(OrderSize, otInteger, 1, 10, 1);

    const TOptimizationSetupItem* commission = find(Comm);
    CommissionOn = commission && commission->Enable;
    // The loaded set starts from the rule's list, or from an empty list when there is no rule,
    // against the defaults shown in the user's locale.
    Commissions.Load(commission ? commission->OpList : QStringList(), DefaultCommissions().InLocale(m_format),
                     m_format);
    const TOptimizationSetupItem* fill = find(FillMech);
    FillOn = fill && fill->Enable;
    Fills.Load(fill ? fill->OpList : QStringList(), DefaultFills().InLocale(m_format), m_format);

    const TOptimizationSetupItem* single = find(SingleEntry);
    SingleEntryOn = single && single->Enable;
    const TOptimizationSetupItem* close = find(CloseEOD);
    CloseEODOn = close && close->Enable;
}

TasEditorCheck TasSystemSettingsModel::Check() const
{
    const QLocale& locale = m_format.Locale();
    struct Item {
        // Each item sets exactly one of range or group; the other is null, and the loop reads its
        // entries from the one that is set.
        const Range* range;
        const TasChoiceGroup* group;
        bool integers;
        int sign;
        QString label;
        QString prefix;
    };
    const TasCompositeChoice* flat = Commissions.FindComposite(QStringLiteral("FlatRate"));
    const TasCompositeChoice* perUnit = Commissions.FindComposite(QStringLiteral("PerUnit"));
    const TasCompositeChoice* limited = Fills.FindComposite(QStringLiteral("LimitedWorst"));
    const QVector<Item> items = {
        {&InitialCapital, nullptr, false, srAtLeastZero, QStringLiteral("Initial Capital"), RangePrefix(InitCap)},
        {&InterestRate, nullptr, false, srAtLeastZero, QStringLiteral("Interest Rate"), RangePrefix(IRate)},
        {nullptr, &flat->Groups[0], false, flat->Groups[0].SignRule, flat->Groups[0].Label,
         EditorFields::GroupPrefix(CommissionSet(), flat->Key, 0)},
        {nullptr, &perUnit->Groups[0], false, perUnit->Groups[0].SignRule, perUnit->Groups[0].Label,
         EditorFields::GroupPrefix(CommissionSet(), perUnit->Key, 0)},
        {nullptr, &perUnit->Groups[1], false, perUnit->Groups[1].SignRule, perUnit->Groups[1].Label,
         EditorFields::GroupPrefix(CommissionSet(), perUnit->Key, 1)},
        {&OrderSizeRange, nullptr, true, srAboveZero, QStringLiteral("Order Size"), RangePrefix(OrderSize)},
        {nullptr, &limited->Groups[0], true, limited->Groups[0].SignRule, limited->Groups[0].Label,
         EditorFields::GroupPrefix(FillSet(), limited->Key, 0)},
    };
    // Items are checked in the order they were listed, and the first failure is returned with its
    // field prefix so that the editor can point at the failing field.
    for (const Item& item : items) {
        const QString& min = item.range ? item.range->Minimum : item.group->Minimum;
        const QString& max = item.range ? item.range->Maximum : item.group->Maximum;
        const QString& step = item.range ? item.range->Step : item.group->Step;
        const TasEditorCheck check
            = CheckRangeEntries(min, max, step, item.integers, item.sign, item.label, locale, item.prefix);
        if (!check.Passed)
            return check;
    }
    // A default-constructed check is returned when every item passed.
    return TasEditorCheck();
}

QVector<TOptimizationSetupItem> TasSystemSettingsModel::Rules(const QVector<TOptimizationSetupItem>& rules) const
{
    const QString id = QString::number(m_indicator);
    QVector<TOptimizationSetupItem> out;
    // This is empty when the setting has no rule and is off, so no rule is written for it.
    auto begin = [&](int setting, bool on) {
        return RuleToWrite(rules, itIndicator, id, systemProperty(), QString::number(setting), on);
    };
    auto range = [&](int setting, const Range& entries, int kind, const char* minInc) {
        std::optional<TOptimizationSetupItem> made = begin(setting, entries.On);
        if (!made)
            return;
        TOptimizationSetupItem& rule = *made;
        rule.OpType = kind;
        rule.OpBy = obRange;
        rule.OpStart = m_format.DisplayToStorage(entries.Minimum.trimmed(), kind);
        rule.OpLast = m_format.DisplayToStorage(entries.Maximum.trimmed(), kind);
        rule.OpInc = m_format.DisplayToStorage(entries.Step.trimmed(), kind);
        // A copied rule keeps its own MinInc; only a rule that lacks one gets the given default,
        // for example "1000" for a new initial capital rule.
        if (rule.MinInc.isEmpty())
            rule.MinInc = QString::fromLatin1(minInc);
        out.append(rule);
    };
    auto onOff = [&](int setting, bool on) {
        // A switch is stored as an integer range from 0 to 1 in steps of 1, enabled exactly when
        // the switch is on.
        range(setting, Range{on, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}, otInteger, "1");
    };
    auto list = [&](int setting, bool on, const TasChoiceSet& set) {
        std::optional<TOptimizationSetupItem> made = begin(setting, on);
        if (!made)
            return;
        TOptimizationSetupItem& rule = *made;
        rule.OpType = otString;
        rule.OpBy = obList;
        // The set builds the new list from the rule's current list together with the format.
        rule.OpList = set.Entries(rule.OpList, m_format);
        out.append(rule);
    };
    // Rules come out in a fixed order: the three ranges, the two switches, then the two lists.
    // Settings that are off and have no rule are left out.
    range(InitCap, InitialCapital, otReal, "1000");
    range(IRate, InterestRate, otReal, "1");
    range(OrderSize, OrderSizeRange, otInteger, "1");
    onOff(SingleEntry, SingleEntryOn);
    onOff(CloseEOD, CloseEODOn);
    list(Comm, CommissionOn, Commissions);
    list(FillMech, FillOn, Fills);
    return out;
}
