/*
 * Backs the Data Settings editor for one data series with the default bar-type and superposition
 * sets and the series' Symbol, BarType and SuperPosition rules. Load looks up each rule by data
 * item, series id and property, and fills the choice sets over defaults already in display form.
 * Check walks every checked range group of both sets and returns the first failure with the
 * control to focus. Rules writes the rules back for the series remembered by the last Load, which
 * the constructor runs for series 0 with no rules.
 */
#include "editors/datasettingsmodel.h"

#include "editors/rulefinder.h"

namespace {

using G = TasChoiceGroup;

QString s(const char* text) { return QString::fromLatin1(text); }

// The label is both the choice's caption and the label the range check names in its messages.
TasCompositeChoice barType(const char* key, const char* name, const char* label, const char* min, const char* max,
                           const char* step)
{
    return TasCompositeChoice{s(key), s(name), s(label), false,
                              {G::MakeRange(otInteger, s("Range"), s(label), s(min), s(max), s(step))}};
}

TasCompositeChoice superPos(const char* key, const char* name, const char* caption, QVector<G> groups)
{
    return TasCompositeChoice{s(key), s(name), s(caption), false, std::move(groups)};
}

G range(int kind, const char* caption, const char* label, const char* min, const char* max, const char* step)
{
    return G::MakeRange(kind, s(caption), s(label), s(min), s(max), s(step));
}

// Property names are made once, on first use, and shared by Load and Rules.
const QString& symbolProperty() { static const QString p = QStringLiteral("Symbol"); return p; }
const QString& barTypeProperty() { static const QString p = QStringLiteral("BarType"); return p; }
const QString& superPosProperty() { static const QString p = QStringLiteral("SuperPosition"); return p; }

} // namespace

TasDataSettingsModel::TasDataSettingsModel(const TasValueFormat& format)
    : m_format(format)
{
    // With no rules, every box is cleared and every entry shows its default.
    Load({}, 0);
}

TasChoiceSet TasDataSettingsModel::DefaultBarTypes()
{
    TasChoiceSet set;
    set.Composite = {
        barType("Tick", "**BarTypeTick", "Tick Bars", "5", "1000", "5"),
        barType("Second", "**BarTypeSec", "Second Bars", "3", "30", "3"),
        barType("Minute", "**BarTypeMin", "Minute Bars", "1", "60", "1"),
        barType("Hour", "**BarTypeHour", "Hour Bars", "1", "3", "1"),
        barType("Daily", "**BarTypeDaily", "Daily Bars", "1", "3", "1"),
        barType("Weekly", "**BarTypeWeekly", "Weekly Bars", "1", "4", "1"),
        barType("Monthly", "**BarTypeMonthly", "Monthly Bars", "1", "3", "1"),
    };
    return set;
}

TasChoiceSet TasDataSettingsModel::DefaultSuperPositions()
{
    // The defaults are written with "." as decimal point; InLocale turns
    // them into the user's display form when the editor loads them.
    TasChoiceSet set;
    set.Plain = {TasPlainChoice{s("None"), s("None"), s("None"), false}};
    // Groups are kept in entry order: Tokens writes them in this order, and a loaded entry must
    // have the same number, so a "**PointFigure" entry needs four groups.
    set.Composite = {
        superPos("MoBar", "**MoBar", "Mo. Bars",
                 {range(otReal, "Range", "Momentum Bars Range", "2.5", "5", "0.5"),
                  range(otReal, "Tick Size", "Momentum Bars MinTickSize", "0.5", "1.5", "0.5"), G::MakeBreak()}),
        superPos("PriceRange", "**PriceRange", "Price Range",
                 {range(otReal, "Range", "Price Range", "0.5", "2", "0.5"), G::MakeBreak()}),
        superPos("VolRange", "**VolRange", "Vol Range",
                 {range(otInteger, "Range", "Volume Range", "100000", "500000", "100000"), G::MakeBreak()}),
        superPos("PctRange", "**PctRange", "% Range",
                 {range(otReal, "Percent", "Percent Range", "0.5", "1.5", "0.5"), G::MakeBreak()}),
        superPos("TickRange", "**TickRange", "Tick Range",
                 {range(otInteger, "Range", "Tick Range", "50", "100", "10"), G::MakeBreak()}),
        superPos("TLB", "**TLB", "3 Line Break",
                 {range(otInteger, "Lines", "3 Line Break", "3", "6", "1"), G::MakeBreak()}),
        superPos("Kagi", "**Kagi", "Kagi",
                 {range(otReal, "Turn Around", "Kagi", "0.5", "1.5", "0.5"), G::MakeBreak()}),
        superPos("Renko", "**Renko", "Renko",
                 {range(otReal, "Turn Around", "Renko", "0.5", "1.5", "0.5"), G::MakeBreak()}),
        superPos("PointFigure", "**PointFigure", "Point+Figure",
                 {range(otReal, "Box Size", "Point and Figure BoxSize", "0.5", "1", "0.5"),
                  range(otInteger, "Reversal", "Point and Figure Reversal", "3", "5", "1"), G::MakeBreak(),
                  G::MakeSingle(otReal, s("Min Box Size"), s("0.1"))}),
        superPos("LastChosen", "**LastChosenSuperPos", "Last Chosen",
                 {range(otReal, "Value 1", "Last chosen value 1", "1", "1", "1"),
                  range(otReal, "Value 2", "Last chosen value 2", "1", "1", "1"),
                  range(otReal, "Value 3", "Last chosen value 3", "1", "1", "1"), G::MakeBreak(),
                  G::MakeSingle(otReal, s("Min Box Size"), s("0.1")), G::MakeSingle(otInteger, s("Field"), s("1"))}),
    };
    return set;
}

void TasDataSettingsModel::Load(const QVector<TOptimizationSetupItem>& rules, int series)
{
    m_series = series;
    const QString id = QString::number(series);
    const QString zero = QStringLiteral("0");
    // Each lookup uses the same data item and series id; the pointer is null when the grid holds
    // no such rule.
    const TOptimizationSetupItem* symbol = FindRule(rules, itData, id, symbolProperty(), zero);
    const TOptimizationSetupItem* barTypes = FindRule(rules, itData, id, barTypeProperty(), zero);
    const TOptimizationSetupItem* superPos = FindRule(rules, itData, id, superPosProperty(), zero);

    // A box is on only when its rule exists and is enabled; with no Symbol rule, the list shows
    // "MSFT".
    SymbolOn = symbol && symbol->Enable;
    Symbols = symbol ? symbol->OpList : QStringList{QStringLiteral("MSFT")};
    BarTypeOn = barTypes && barTypes->Enable;
    // The defaults are brought into display form first, so unnamed choices show their numbers as
    // the user types them.
    BarTypes.Load(barTypes ? barTypes->OpList : QStringList(), DefaultBarTypes().InLocale(m_format), m_format);
    SuperPositionOn = superPos && superPos->Enable;
    SuperPositions.Load(superPos ? superPos->OpList : QStringList(), DefaultSuperPositions().InLocale(m_format),
                        m_format);
}

TasEditorCheck TasDataSettingsModel::Check() const
{
    const QLocale& locale = m_format.Locale();
    // Break and single groups, and ranges with RangeChecked off, are skipped. The focus name comes
    // from GroupPrefix: group 1 of PointFigure in "SuperPos" gives "Edit_SuperPos_PointFigure_2"
    // plus "_Min", "_Max" or "_Step".
    auto checkSet = [&](const TasChoiceSet& set, const QString& setName) {
        for (const TasCompositeChoice& choice : set.Composite)
            for (int g = 0; g < choice.Groups.size(); ++g) {
                const TasChoiceGroup& group = choice.Groups[g];
                if (group.GroupRole != TasChoiceGroup::Role::Range || !group.RangeChecked)
                    continue;
                const TasEditorCheck check = CheckRangeEntries(
                    group.Minimum, group.Maximum, group.Step, group.Kind == otInteger, group.SignRule, group.Label,
                    locale, EditorFields::GroupPrefix(setName, choice.Key, g));
                if (!check.Passed)
                    return check;
            }
        return TasEditorCheck();
    };
    // Bar types are checked before superpositions, and only the first failure is returned.
    const TasEditorCheck bars = checkSet(BarTypes, BarTypeSet());
    if (!bars.Passed)
        return bars;
    return checkSet(SuperPositions, SuperPosSet());
}

QVector<TOptimizationSetupItem> TasDataSettingsModel::Rules(const QVector<TOptimizationSetupItem>& rules) const
{
    const QString id = QString::number(m_series);
    const QString zero = QStringLiteral("0");
    QVector<TOptimizationSetupItem> out;
    // RuleToWrite decides from the existing rules and the on flag whether a rule is written; when
    // it is, its type and method become a String list, and entries gets its old list to build the
    // new one.
    auto build = [&](const QString& property, bool on, auto entries) {
        std::optional<TOptimizationSetupItem> rule = RuleToWrite(rules, itData, id, property, zero, on);
        if (!rule)
            return;
        rule->OpType = otString;
        rule->OpBy = obList;
        rule->OpList = entries(rule->OpList);
        out.append(*rule);
    };
    // The symbol list ignores the old list; entries are trimmed and blank ones dropped, so {" MSFT
    // ", ""} becomes {"MSFT"}.
    build(symbolProperty(), SymbolOn, [&](const QStringList&) {
        QStringList list;
        for (const QString& symbol : Symbols)
            if (!symbol.trimmed().isEmpty())
                list.append(symbol.trimmed());
        return list;
    });
    // The old list reaches Entries so that a cleared composite choice it named is kept with flag
    // 0.
    build(barTypeProperty(), BarTypeOn, [&](const QStringList& old) { return BarTypes.Entries(old, m_format); });
    build(superPosProperty(), SuperPositionOn,
          [&](const QStringList& old) { return SuperPositions.Entries(old, m_format); });
    // Rules come out as Symbol, BarType, SuperPosition, leaving out any not written.
    return out;
}
