/*
 * Tests for the settings editors' models (data, chart, system and parameter editors) and for the
 * rule check that must agree with them. Each model is loaded from a grid of optimization rules and
 * then changed the way its editor would change it. Check() reports the first invalid field, and
 * Rules() turns the model's state back into rules. The putAll helper merges those rules into a
 * grid, so a test can reload the result and confirm the round trip. The parameter model also runs
 * under QAbstractItemModelTester, which fails the test at once if a change breaks the model's
 * invariants.
 */
#include "editors/chartsettingsmodel.h"
#include "editors/datasettingsmodel.h"
#include "editors/parametereditormodel.h"
#include "editors/systemsettingsmodel.h"
#include "engine/rulecheck.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

// One value format on the C locale, shared by every model here, so numbers are read and written
// with '.' as the decimal point whatever the machine's locale is.
const TasValueFormat C{QLocale::c()};

// Builds a string-typed list rule for the given target and entries, enabled unless told otherwise;
// fields not set here keep their default-constructed values.
TOptimizationSetupItem listRule(int itemType, const QString& itemId, const QString& property,
                                const QString& propertyId, QStringList entries, bool enable = true)
{
    TOptimizationSetupItem rule;
    rule.Enable = enable;
    rule.ItemType = itemType;
    rule.ItemId = itemId;
    rule.Property = property;
    rule.PropertyId = propertyId;
    rule.OpType = otString;
    rule.OpBy = obList;
    rule.OpList = entries;
    return rule;
}

// The rules after putting `put` the way the rules grid does: the same
// target overwritten, otherwise appended when enabled.
QVector<TOptimizationSetupItem> putAll(QVector<TOptimizationSetupItem> rules,
                                       const QVector<TOptimizationSetupItem>& put)
{
    // Two rules have the same target when ItemType, ItemId, Property and PropertyId all match;
    // OpType, OpList and Enable take no part in the match.
    for (const TOptimizationSetupItem& rule : put) {
        bool found = false;
        for (TOptimizationSetupItem& existing : rules)
            if (existing.ItemType == rule.ItemType && existing.ItemId == rule.ItemId
                && existing.Property == rule.Property && existing.PropertyId == rule.PropertyId) {
                // A match is replaced whole, Enable included, so a rule rewritten as switched off
                // keeps its row in the grid.
                existing = rule;
                found = true;
                break;
            }
        // A disabled rule with no existing row is dropped, so switching off something never
        // written adds nothing.
        if (!found && rule.Enable)
            rules.append(rule);
    }
    return rules;
}

} // namespace

TEST(DataSettingsModel, NewRuleShowsDefaultsAndWritesTheCheckedBarType)
{
    TasDataSettingsModel model(C);
    // An empty grid gives every field its default; series 0 becomes the rule's ItemId, as "0".
    model.Load({}, 0);
    EXPECT_FALSE(model.SymbolOn);
    EXPECT_EQ(model.Symbols, QStringList{"MSFT"});
    const TasCompositeChoice* tick = model.BarTypes.FindComposite("Tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_FALSE(tick->Checked);
    EXPECT_EQ(tick->Groups[0].Minimum, "5");

    model.BarTypeOn = true;
    model.BarTypes.FindComposite("Tick")->Checked = true;
    // Rules() is called only once Check() passes, as an editor's OK would do.
    ASSERT_TRUE(model.Check().Passed);
    const QVector<TOptimizationSetupItem> rules = model.Rules({});
    // Only the bar type's box is checked: Symbol and Superposition make no rule.
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].Property, "BarType");
    EXPECT_EQ(rules[0].ItemType, itData);
    EXPECT_EQ(rules[0].ItemId, "0");
    EXPECT_EQ(rules[0].PropertyId, "0");
    EXPECT_EQ(rules[0].OpType, otString);
    EXPECT_EQ(rules[0].OpBy, obList);
    EXPECT_TRUE(rules[0].Enable);
    EXPECT_EQ(rules[0].OpList, QStringList{"**BarTypeTick,1,1,0,5,1000,5"});
}

TEST(DataSettingsModel, AChoiceOnceWrittenIsKeptSwitchedOffAfterUnchecking)
{
    TasDataSettingsModel model(C);
    model.Load({}, 1);
    model.BarTypeOn = true;
    model.BarTypes.FindComposite("Tick")->Checked = true;
    model.BarTypes.FindComposite("Minute")->Checked = true;
    // Starting from an empty grid, both checked bar types end up as entries of a single BarType
    // rule for series 1.
    QVector<TOptimizationSetupItem> grid = putAll({}, model.Rules({}));
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0].ItemId, "1");
    EXPECT_EQ(grid[0].OpList, (QStringList{"**BarTypeTick,1,1,0,5,1000,5", "**BarTypeMin,1,1,0,1,60,1"}));

    TasDataSettingsModel again(C);
    // A fresh model loaded from the grid must show exactly what was written: Tick checked, and a
    // bar type with no entry left unchecked.
    again.Load(grid, 1);
    EXPECT_TRUE(again.BarTypeOn);
    EXPECT_TRUE(again.BarTypes.FindComposite("Tick")->Checked);
    EXPECT_FALSE(again.BarTypes.FindComposite("Daily")->Checked);
    // Unchecking keeps the entry and changes its second field from 1 to 0, as the expected
    // "**BarTypeTick,0,..." shows, so the choice's range survives for a later edit.
    again.BarTypes.FindComposite("Tick")->Checked = false;
    // The current grid is passed to Rules() so that entries written before are carried over even
    // when their choice is now unchecked.
    grid = putAll(grid, again.Rules(grid));
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0].OpList, (QStringList{"**BarTypeTick,0,1,0,5,1000,5", "**BarTypeMin,1,1,0,1,60,1"}));

    // The main box off disables the rule but keeps its row and entries.
    again.Load(grid, 1);
    again.BarTypeOn = false;
    // With BarTypeOn false the rule comes back with Enable false; putAll overwrites the same row
    // instead of appending one, so the count stays 1.
    grid = putAll(grid, again.Rules(grid));
    ASSERT_EQ(grid.size(), 1);
    EXPECT_FALSE(grid[0].Enable);
    EXPECT_EQ(grid[0].OpList.size(), 2);
}

TEST(DataSettingsModel, BreakGroupsRoundTrip)
{
    struct Case {
        const char* name;
        int mode;
        const char* group; // kind, first, last, step of the break group
    };
    const Case cases[] = {
        {"on", TasChoiceGroup::BreakOn, "0,1,1,1"},
        {"off", TasChoiceGroup::BreakOff, "0,0,0,1"},
        {"on/off", TasChoiceGroup::BreakOnOff, "0,0,1,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasDataSettingsModel model(C);
        model.Load({}, 0);
        model.SuperPositionOn = true;
        TasCompositeChoice* price = model.SuperPositions.FindComposite("PriceRange");
        price->Checked = true;
        // Groups[1] of PriceRange is its break group; each mode changes only the last four fields
        // of the entry and leaves the range part unchanged.
        price->Groups[1].Break = c.mode;
        const QVector<TOptimizationSetupItem> grid = putAll({}, model.Rules({}));
        ASSERT_EQ(grid.size(), 1);
        EXPECT_EQ(grid[0].OpList, QStringList{QString("**PriceRange,1,2,1,@0.5,@2,@0.5,") + c.group});

        TasDataSettingsModel again(C);
        again.Load(grid, 0);
        // Reading back must recover the break mode and strip the "@" mark from the real values:
        // "@2" in the entry loads as "2".
        EXPECT_EQ(again.SuperPositions.FindComposite("PriceRange")->Groups[1].Break, c.mode);
        EXPECT_EQ(again.SuperPositions.FindComposite("PriceRange")->Groups[0].Maximum, "2");
    }
}

TEST(DataSettingsModel, SuperpositionEntriesKeepNoneFirstAndTheirOwnBreakChoices)
{
    TasDataSettingsModel model(C);
    model.Load({}, 0);
    model.SuperPositionOn = true;
    // None is a plain choice and is written as a bare name, ahead of every composite entry.
    model.SuperPositions.FindPlain("None")->Checked = true;
    TasCompositeChoice* figure = model.SuperPositions.FindComposite("PointFigure");
    TasCompositeChoice* last = model.SuperPositions.FindComposite("LastChosen");
    figure->Checked = true;
    // Each composite has its own break group (Groups[2] here, Groups[3] for LastChosen), and the
    // two modes set here must not leak into each other.
    figure->Groups[2].Break = TasChoiceGroup::BreakOff;
    last->Checked = true;
    last->Groups[3].Break = TasChoiceGroup::BreakOnOff;
    const QVector<TOptimizationSetupItem> grid = putAll({}, model.Rules({}));
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid[0].Property, "SuperPosition");
    EXPECT_EQ(grid[0].OpList,
              (QStringList{"None", "**PointFigure,1,4,1,@0.5,@1,@0.5,0,3,5,1,0,0,0,1,1,@0.1,@0,@0",
                           "**LastChosenSuperPos,1,6,1,@1,@1,@1,1,@1,@1,@1,1,@1,@1,@1,0,0,1,1,1,@0.1,@0,@0,0,1,0,0"}));

    TasDataSettingsModel again(C);
    again.Load(grid, 0);
    EXPECT_TRUE(again.SuperPositions.FindPlain("None")->Checked);
    EXPECT_EQ(again.SuperPositions.FindComposite("PointFigure")->Groups[2].Break, TasChoiceGroup::BreakOff);
    EXPECT_EQ(again.SuperPositions.FindComposite("LastChosen")->Groups[3].Break, TasChoiceGroup::BreakOnOff);
    // The "@0.1" in the PointFigure entry reloads as "0.1" in its fourth group.
    EXPECT_EQ(again.SuperPositions.FindComposite("PointFigure")->Groups[3].Minimum, "0.1");
    // A composite with no entry in the rule loads unchecked.
    EXPECT_FALSE(again.SuperPositions.FindComposite("Kagi")->Checked);
}

TEST(DataSettingsModel, CheckRunsEveryRangeInOrderCheckedOrNot)
{
    struct Case {
        const char* name;
        const char* set;
        const char* key;
        int group;
        const char* min;
        const char* max;
        const char* step;
        const char* message; // null: passes
        const char* field;
    };
    // The cases show that Check() validates ranges of unchecked choices too, and that an integer
    // bar type reports a real minimum with the same "less than 0" message as a negative one.
    const Case cases[] = {
        {"defaults pass", "BarType", "Tick", 0, "5", "1000", "5", nullptr, nullptr},
        {"tick minimum 0", "BarType", "Tick", 0, "0", "1000", "5", "Tick Bars Value less than 0",
         "Edit_BarType_Tick_Min"},
        {"monthly step 0", "BarType", "Monthly", 0, "1", "3", "0", "Monthly Bars Step Size Value less than or equal to 0",
         "Edit_BarType_Monthly_Step"},
        {"integer bar type refuses a real", "BarType", "Hour", 0, "1.5", "3", "1", "Hour Bars Value less than 0",
         "Edit_BarType_Hour_Min"},
        {"unchecked superposition is checked too", "SuperPos", "Kagi", 0, "2", "1", "0.5",
         "Kagi Minimum Value greater than Maximum Value", "Edit_SuperPos_Kagi_Min"},
        {"second group of point and figure", "SuperPos", "PointFigure", 1, "3", "4", "5",
         "Point and Figure Reversal Sum of Minimum Value and StepSize greater than Maximum Value",
         "Edit_SuperPos_PointFigure_2_Step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasDataSettingsModel model(C);
        model.Load({}, 0);
        // Picks the choice set named by the case; any other name than "BarType" means
        // superpositions.
        TasChoiceSet& set = QString(c.set) == "BarType" ? model.BarTypes : model.SuperPositions;
        // The case's group index selects which range of the composite is edited; the PointFigure
        // case uses group 1 and expects a field name ending in "_2_Step".
        TasChoiceGroup& g = set.FindComposite(c.key)->Groups[c.group];
        g.Minimum = c.min;
        g.Maximum = c.max;
        g.Step = c.step;
        // Check() stops at the first failure and names it by message and by editor field; a
        // passing check is tested only through Passed.
        const TasEditorCheck check = model.Check();
        if (!c.message) {
            EXPECT_TRUE(check.Passed);
            continue;
        }
        EXPECT_FALSE(check.Passed);
        EXPECT_EQ(check.Message, c.message);
        EXPECT_EQ(check.Field, c.field);
    }
    // Bar types come before superpositions.
    TasDataSettingsModel model(C);
    // The superposition is broken first, yet the bar type's failure is reported, which shows that
    // check order is fixed and does not follow the order of edits.
    model.SuperPositions.FindComposite("MoBar")->Groups[0].Step = "0";
    model.BarTypes.FindComposite("Weekly")->Groups[0].Maximum = "-1";
    EXPECT_EQ(model.Check().Message, "Weekly Bars Maximum Value less than 0");
}

TEST(DataSettingsModel, SeriesRulesAreLoadedByTheirSeriesOnly)
{
    const QVector<TOptimizationSetupItem> grid = {
        listRule(itData, "0", "Symbol", "0", {"IBM", "AAPL"}),
        listRule(itData, "2", "Symbol", "0", {"SPY"}, false),
    };
    TasDataSettingsModel model(C);
    // Load() takes only the rules whose ItemId is the series asked for; series 2's rule is
    // disabled, so its symbols load but SymbolOn stays off.
    model.Load(grid, 2);
    EXPECT_FALSE(model.SymbolOn);
    EXPECT_EQ(model.Symbols, QStringList{"SPY"});
    model.Load(grid, 0);
    EXPECT_TRUE(model.SymbolOn);
    EXPECT_EQ(model.Symbols, (QStringList{"IBM", "AAPL"}));
    // Empty entries are dropped and the rest are trimmed, so "  QQQ " is written as "QQQ".
    model.Symbols = {"IBM", "", "  QQQ "};
    const QVector<TOptimizationSetupItem> rules = model.Rules(grid);
    ASSERT_EQ(rules.size(), 1);
    EXPECT_EQ(rules[0].OpList, (QStringList{"IBM", "QQQ"}));
}

TEST(ChartSettingsModel, TradingTimeStepsAndOrder)
{
    struct Case {
        const char* name;
        const char* fromStep;
        const char* toStep;
        QTime fromMin;
        const char* message;
        const char* field;
    };
    // Valid step sizes run from 1 to 1440 inclusive, and text that is not a number fails like an
    // out-of-range step.
    const Case cases[] = {
        {"defaults", "5", "5", QTime(9, 30), nullptr, nullptr},
        {"step 1440", "1440", "1", QTime(9, 30), nullptr, nullptr},
        {"from step 0", "0", "5", QTime(9, 30), "Trading Time - From Time - Step Size invalid", "Edit_FromTime_Step"},
        {"from step 1441", "1441", "5", QTime(9, 30), "Trading Time - From Time - Step Size invalid",
         "Edit_FromTime_Step"},
        {"from step not a number", "5m", "5", QTime(9, 30), "Trading Time - From Time - Step Size invalid",
         "Edit_FromTime_Step"},
        {"to step 0", "5", "0", QTime(9, 30), "Trading Time - To Time - Step Size invalid", "Edit_ToTime_Step"},
        {"from minimum after maximum", "0", "5", QTime(10, 1), "Trading Time - From Time - Minimum entry invalid",
         "TE_FromTime_Min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasChartSettingsModel model(C);
        model.FromStep = c.fromStep;
        model.ToStep = c.toStep;
        model.FromMinimum = c.fromMin;
        const TasEditorCheck check = model.Check();
        // Passed is true exactly when no message is expected; on a pass, Message and Field are
        // both empty strings.
        EXPECT_EQ(check.Passed, c.message == nullptr);
        EXPECT_EQ(check.Message, c.message ? QString(c.message) : QString());
        EXPECT_EQ(check.Field, c.field ? QString(c.field) : QString());
    }
}

TEST(ChartSettingsModel, CustomizedRulesAreWrittenInOrderAndReadBack)
{
    TasChartSettingsModel model(C);
    // No days-to-load rule exists yet, so the editor hides that section.
    EXPECT_FALSE(model.DaysToLoadShown);
    model.TimeFrameOn = true;
    model.Predefined = false;
    model.TradingTimeOn = true;
    model.FromTimeOn = true;
    model.TradingDaysOn = true;
    model.Days[1] = true; // Monday
    model.Days[5] = true; // Friday
    model.HolidayListOn = true;
    // The empty holiday is dropped, so the holiday rule lists only one date.
    model.Holidays = {"2024-12-25", ""};
    ASSERT_TRUE(model.Check().Passed);
    const QVector<TOptimizationSetupItem> rules = model.Rules({});
    QStringList targets;
    for (const TOptimizationSetupItem& rule : rules)
        targets.append(rule.Signature() + ":" + rule.PropertyId);
    EXPECT_EQ(targets, (QStringList{"STimeFrame_Customized:1", "STimeFrame_Customized:5", "STimeFrame_Customized:9",
                                    "STimeFrame_Customized:3"}));
    const TOptimizationSetupItem& from = rules[0];
    EXPECT_EQ(from.OpType, otTime);
    // Times are written as "@T" plus hhmmss, so the default 09:30 to 10:00 range becomes
    // "@T093000" to "@T100000", with step 5 and MinInc 1.
    EXPECT_EQ(from.OpStart, "@T093000");
    EXPECT_EQ(from.OpLast, "@T100000");
    EXPECT_EQ(from.OpInc, "5");
    EXPECT_EQ(from.MinInc, "1");
    EXPECT_EQ(rules[1].OpStart, "0");
    EXPECT_EQ(rules[1].OpLast, "1");
    EXPECT_EQ(rules[3].OpList, QStringList{"2024-12-25"});

    // A predefined frame chosen later: the customized rules that exist are
    // rewritten switched off, the predefined one is made.
    TasChartSettingsModel again(C);
    // Reloading restores every switch that was written; ToTimeOn stays off because no to-time rule
    // was produced.
    again.Load(rules);
    EXPECT_TRUE(again.TimeFrameOn);
    EXPECT_FALSE(again.Predefined);
    EXPECT_TRUE(again.TradingTimeOn);
    EXPECT_TRUE(again.FromTimeOn);
    EXPECT_FALSE(again.ToTimeOn);
    EXPECT_EQ(again.FromMaximum, QTime(10, 0));
    EXPECT_TRUE(again.Days[5]);
    EXPECT_FALSE(again.Days[2]);
    again.Predefined = true;
    again.PredefinedList = {"No Mondays", "Default"};
    // Choosing a predefined frame rewrites the four customized rows as disabled, and putAll
    // overwrites them in place and appends the new PredefineTimeFrame rule, giving five rows.
    const QVector<TOptimizationSetupItem> rewritten = putAll(rules, again.Rules(rules));
    ASSERT_EQ(rewritten.size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(rewritten[i].Enable) << i;
    EXPECT_EQ(rewritten[4].Property, "PredefineTimeFrame");
    EXPECT_EQ(rewritten[4].OpList, (QStringList{"No Mondays", "Default"}));
}

TEST(ChartSettingsModel, DaysToLoadIsOnlyRewritten)
{
    TOptimizationSetupItem days;
    days.ItemType = itSetting;
    days.ItemId = "0";
    days.PropertyId = "0";
    days.OpType = otInteger;
    days.OpStart = "100";
    days.OpLast = "300";
    days.OpInc = "100";
    TasChartSettingsModel model(C);
    // An existing days-to-load rule makes the section shown and fills its range from the rule; the
    // rule as built leaves Enable at its default, and the model loads it as off.
    model.Load({days});
    EXPECT_TRUE(model.DaysToLoadShown);
    EXPECT_FALSE(model.DaysToLoadOn);
    EXPECT_EQ(model.DaysMaximum, "300");
    model.DaysToLoadOn = true;
    model.DaysMinimum = "0";
    // A minimum of 0 is refused, so the days to load must be positive.
    EXPECT_EQ(model.Check().Message, "Days To Load Value less than 0");
    model.DaysMinimum = "200";
    // With the grid rule given, Rules() rewrites that one rule enabled with the new start; nothing
    // else is produced.
    const QVector<TOptimizationSetupItem> rules = model.Rules({days});
    ASSERT_EQ(rules.size(), 1);
    EXPECT_TRUE(rules[0].Enable);
    EXPECT_EQ(rules[0].OpStart, "200");
}

TEST(ChartSettingsModel, HiddenDaysToLoadNeitherBlocksNorChangesItsRule)
{
    // A days-to-load rule typed wrong in the rules grid: the editor cannot
    // show its entries, so OK must pass and leave the rule to the grid.
    TOptimizationSetupItem days;
    days.ItemType = itSetting;
    days.Enable = true;
    days.ItemId = "0";
    days.PropertyId = "0";
    days.OpType = otInteger;
    days.OpStart = "0";
    days.OpLast = "300";
    days.OpInc = "100";
    TasChartSettingsModel model(C);
    model.Load({days});
    // The loaded start of 0 fails the check while the section is visible.
    EXPECT_EQ(model.Check().Message, "Days To Load Value less than 0");
    // When the section is not visible, Check() skips it and Rules() leaves the grid's rule alone,
    // even after the minimum has been changed.
    model.DaysToLoadVisible = false;
    EXPECT_TRUE(model.Check().Passed);
    model.DaysMinimum = "200";
    EXPECT_TRUE(model.Rules({days}).isEmpty());
}

TEST(SystemSettingsModel, ChecksInOrderWithTheirSignRules)
{
    struct Case {
        const char* name;
        // Each case edits a freshly loaded model through its own lambda before the check runs.
        std::function<void(TasSystemSettingsModel&)> change;
        const char* message;
        const char* field;
    };
    // The cases spell out the sign rules: capital may be 0 but order size may not; an integer
    // field refuses "0.5" as a step; non-numeric text fails as "less than 0"; Bid and Ask
    // worst-case ranges are never checked.
    const Case cases[] = {
        {"defaults", [](TasSystemSettingsModel&) {}, nullptr, nullptr},
        {"capital -1", [](TasSystemSettingsModel& m) { m.InitialCapital.Minimum = "-1"; },
         "Initial Capital Value less than 0", "Edit_InitialCapital_Min"},
        {"capital 0 is allowed", [](TasSystemSettingsModel& m) { m.InitialCapital.Minimum = "0"; }, nullptr, nullptr},
        {"order size 0", [](TasSystemSettingsModel& m) { m.OrderSizeRange.Minimum = "0"; },
         "Order Size Value less than 0", "Edit_OrderSize_Min"},
        {"order size a real", [](TasSystemSettingsModel& m) { m.OrderSizeRange.Step = "0.5"; },
         "Order Size Step Size Value less than or equal to 0", "Edit_OrderSize_Step"},
        {"per unit price", [](TasSystemSettingsModel& m) {
             m.Commissions.FindComposite("PerUnit")->Groups[1].Maximum = "x";
         },
         "Commission Per Unit Price Maximum Value less than 0", "Edit_Commission_PerUnit_2_Max"},
        {"limited worst", [](TasSystemSettingsModel& m) { m.Fills.FindComposite("LimitedWorst")->Groups[0].Minimum = "0"; },
         "Fill Mechanism Limited Worst Case Value less than 0", "Edit_Fill_LimitedWorst_Min"},
        {"bid and ask ranges are not checked", [](TasSystemSettingsModel& m) {
             m.Fills.FindComposite("BidWorst")->Groups[0].Minimum = "0";
             m.Fills.FindComposite("AskWorst")->Groups[0].Step = "0";
         },
         nullptr, nullptr},
        {"first failure wins", [](TasSystemSettingsModel& m) {
             // Order size is broken too, but the interest rate failure is reported, so interest
             // rate is checked before order size.
             m.OrderSizeRange.Minimum = "0";
             m.InterestRate.Step = "0";
         },
         "Interest Rate Step Size Value less than or equal to 0", "Edit_InterestRate_Step"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasSystemSettingsModel model(C);
        model.Load({}, 2);
        c.change(model);
        const TasEditorCheck check = model.Check();
        EXPECT_EQ(check.Passed, c.message == nullptr);
        EXPECT_EQ(check.Message, c.message ? QString(c.message) : QString());
        EXPECT_EQ(check.Field, c.field ? QString(c.field) : QString());
    }
}

TEST(SystemSettingsModel, RulesInTheirOrderWithDefaultsAndMinInc)
{
    TasSystemSettingsModel model(C);
    // Series 3 appears as "I3" in every rule signature below.
    model.Load({}, 3);
    EXPECT_EQ(model.InitialCapital.Minimum, "10000");
    EXPECT_EQ(model.Commissions.FindComposite("PerUnit")->Groups[1].Maximum, "0.1");
    model.InitialCapital.On = true;
    model.OrderSizeRange.On = true;
    model.CloseEODOn = true;
    model.CommissionOn = true;
    model.Commissions.FindPlain("None")->Checked = true;
    model.Commissions.FindComposite("FlatRate")->Checked = true;
    model.FillOn = true;
    model.Fills.FindPlain("Worst")->Checked = true;
    model.Fills.FindComposite("AskWorst")->Checked = true;
    const QVector<TOptimizationSetupItem> rules = model.Rules({});
    QStringList names;
    for (const TOptimizationSetupItem& rule : rules)
        names.append(rule.Signature());
    // Rules follow a fixed order: capital, order size, close at end of day, commission, fill
    // mechanism.
    EXPECT_EQ(names, (QStringList{"I3_InitCap", "I3_OrderSize", "I3_CloseEOD", "I3_Comm", "I3_FillMech"}));
    EXPECT_EQ(rules[0].OpType, otReal);
    // Initial capital is real, so its values carry the "@" mark, while MinInc "1000" is written
    // without one.
    EXPECT_EQ(rules[0].OpStart, "@10000");
    EXPECT_EQ(rules[0].OpInc, "@10000");
    EXPECT_EQ(rules[0].MinInc, "1000");
    EXPECT_EQ(rules[1].OpType, otInteger);
    EXPECT_EQ(rules[1].OpLast, "10");
    // The close-at-end-of-day rule is an on/off range: start 0, last 1, step 1, joined here as
    // "011".
    EXPECT_EQ(rules[2].OpStart + rules[2].OpLast + rules[2].OpInc, "011");
    // Plain choices come first, written as upper-case names, followed by composite entries.
    EXPECT_EQ(rules[3].OpList, (QStringList{"NONE", "**FLATRATE,1,1,1,@10,@25,@5"}));
    EXPECT_EQ(rules[4].OpList, (QStringList{"WORST", "**ASKWORST,1,1,0,1,5,1"}));
}

TEST(SystemSettingsModel, APerUnitOnlyCommissionReopensWithOnlyPerUnitChecked)
{
    const QVector<TOptimizationSetupItem> grid = {
        listRule(itIndicator, "1", "System", "2", {"**PERUNIT,1,2,1,@1,@3,@1,1,@0.02,@0.04,@0.01"}),
    };
    TasSystemSettingsModel model(C);
    // Checks set before the second Load() must be cleared by it, since Load() replaces every
    // choice's state instead of merging with it.
    model.Load({}, 1);
    model.Commissions.FindPlain("None")->Checked = true;
    model.Commissions.FindComposite("FlatRate")->Checked = true;
    model.Load(grid, 1);
    EXPECT_TRUE(model.CommissionOn);
    EXPECT_FALSE(model.Commissions.FindPlain("None")->Checked);
    EXPECT_FALSE(model.Commissions.FindComposite("FlatRate")->Checked);
    const TasCompositeChoice* perUnit = model.Commissions.FindComposite("PerUnit");
    EXPECT_TRUE(perUnit->Checked);
    EXPECT_EQ(perUnit->Groups[0].Maximum, "3");
    EXPECT_EQ(perUnit->Groups[1].Minimum, "0.02");
    // A choice missing from the rule keeps its default range, here FlatRate's minimum of 10.
    EXPECT_EQ(model.Commissions.FindComposite("FlatRate")->Groups[0].Minimum, "10");
    // Written back unchanged.
    const QVector<TOptimizationSetupItem> rules = model.Rules(grid);
    ASSERT_EQ(rules.size(), 1);
    // An entry that is loaded and written back unchanged comes out identical, so opening and
    // closing the editor does not alter the grid.
    EXPECT_EQ(rules[0].OpList, grid[0].OpList);
}

namespace {

// Declared after the model, the tester is built after it and destroyed before it; in Fatal mode it
// aborts on the first broken model invariant during any change the test makes.
struct ParameterFixture {
    TasParameterEditorModel model{C};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

} // namespace

TEST(CompositeEntries, TheRuleCheckChecksEachGroupAsTheEditorsDo)
{
    // A composite rule typed on the command line or in the rules grid is
    // checked by the rule check's table; it must agree with the editors'
    // own choice sets, group for group.
    for (const TasChoiceSet& set : {TasDataSettingsModel::DefaultBarTypes(), TasDataSettingsModel::DefaultSuperPositions(),
                                    TasSystemSettingsModel::DefaultCommissions(), TasSystemSettingsModel::DefaultFills()}) {
        for (const TasCompositeChoice& choice : set.Composite) {
            for (int g = 0; g < choice.Groups.size(); ++g) {
                SCOPED_TRACE(choice.Name.toStdString() + " group " + std::to_string(g));
                const TasChoiceGroup& group = choice.Groups[g];
                // Starts at -1 so that a label call which never sets the sign rule shows up as a
                // mismatch.
                int signRule = -1;
                const QString label = TasRuleCheck::CompositeGroupLabel(choice.Name, g, &signRule);
                // Groups that are not range groups, or whose range is not checked, must have no
                // label in the rule check, matching editors that do not check them.
                if (group.GroupRole != TasChoiceGroup::Role::Range || !group.RangeChecked) {
                    EXPECT_TRUE(label.isEmpty()) << label.toStdString();
                    continue;
                }
                EXPECT_EQ(label, group.Label);
                EXPECT_EQ(signRule, group.SignRule);
            }
        }
    }
}

TEST(ParameterEditorModel, NewRowsTakeTheDefaultsOfTheirKind)
{
    ParameterFixture f;
    // The second argument false gives item aliases and the "I3" prefix; the values are trimmed, so
    // " 14 " becomes "14". Load() returns {2}, the index of the String row.
    const QVector<int> fresh = f.model.Load(3, false, {"Fast Length", " ", "Price"}, {"Integer", "Real", "String"},
                                            {" 14 ", "2.5", "Close"}, {});
    EXPECT_EQ(fresh, QVector<int>{2});
    using M = TasParameterEditorModel;
    // An Integer row with no rule starts off, uses its value for From, To and Fixed, has Inc and
    // MinInc 1, and is optimized by Range.
    const QStringList integerRow = {"N", "Fast Length", "14", "Integer", "1", "Range", "14", "14", "1", "14", "",
                                    "Monte Carlo"};
    for (int c = 0; c < M::ColumnCount; ++c)
        EXPECT_EQ(f.model.Cell(0, c), integerRow[c]) << c;
    EXPECT_EQ(f.model.Cell(2, M::ColOpBy), "List");
    EXPECT_EQ(f.model.Cell(2, M::ColMinInc), "");
    EXPECT_EQ(f.model.Cell(2, M::ColFixed), "Close");
    EXPECT_EQ(f.model.data(f.model.index(0, M::ColOn), Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

    // The alias is the series prefix plus the name without spaces; a blank name falls back to
    // "Param" plus the row number counted from 1, so row 1 gives "I3Param2".
    EXPECT_EQ(f.model.AliasOf(0), "I3FastLength");
    EXPECT_EQ(f.model.AliasOf(1), "I3Param2");
    // Offered values fill the List cell, one per line.
    f.model.SetOffered(2, {"Close", "Open"});
    EXPECT_EQ(f.model.Cell(2, M::ColList), "Close\nOpen");

    const std::optional<TOptimizationSetupItem> rule = f.model.RuleOf(0);
    ASSERT_TRUE(rule);
    // The rule targets parameter 0 of series 3 and stays disabled because the row's On box is
    // unchecked.
    EXPECT_EQ(rule->Signature(), "I3_P0_");
    EXPECT_EQ(rule->Alias, "I3FastLength");
    EXPECT_FALSE(rule->Enable);
    EXPECT_FALSE(rule->Hybrid);
    EXPECT_EQ(rule->OpStart, "14");
    // A Real row writes its value with the "@" mark.
    EXPECT_EQ(f.model.RuleOf(1)->OpStart, "@2.5");

    // With the second argument true, the alias becomes "Sys" plus the name, with no series number.
    f.model.Load(0, true, {"Stop Loss"}, {"Real"}, {"1"}, {});
    EXPECT_EQ(f.model.AliasOf(0), "SysStopLoss");
}

TEST(ParameterEditorModel, RowsWithARuleShowItAndWriteItBack)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemType = itIndicator;
    rule.ItemId = "1";
    rule.Property = "Parameter";
    rule.PropertyId = "1";
    rule.Alias = "Slow";
    rule.OpType = otReal;
    rule.OpBy = obList;
    rule.Hybrid = true;
    rule.OpList = {"@1.5", "@2"};
    ParameterFixture f;
    // The rule for series 1, PropertyId 1 attaches to row 1, so its Real type overrides the
    // declared Integer, and its list is shown without the "@" marks.
    const QVector<int> fresh
        = f.model.Load(1, false, {"Fast", "Slow", "Sides"}, {"Integer", "Integer", "String"}, {"5", "20", "Both"}, {rule});
    EXPECT_EQ(fresh, QVector<int>{2});
    using M = TasParameterEditorModel;
    EXPECT_EQ(f.model.Cell(1, M::ColOn), "Y");
    EXPECT_EQ(f.model.Cell(1, M::ColType), "Real");
    EXPECT_EQ(f.model.Cell(1, M::ColList), "1.5\n2");
    EXPECT_EQ(f.model.Cell(1, M::ColHybrid), "Brute Force");

    // SetAllOn switches every row on; unchecking row 1 afterwards through the Qt check-state role
    // must reach the rule's Enable.
    f.model.SetAllOn(true);
    EXPECT_EQ(f.model.Cell(0, M::ColOn), "Y");
    f.model.setData(f.model.index(1, M::ColOn), Qt::Unchecked, Qt::CheckStateRole);
    // Rules() returns one rule per row, including the String row, and a disabled row keeps its
    // list and OpBy.
    const QVector<TOptimizationSetupItem> rules = f.model.Rules();
    ASSERT_EQ(rules.size(), 3);
    EXPECT_TRUE(rules[0].Enable);
    EXPECT_FALSE(rules[1].Enable);
    EXPECT_EQ(rules[1].OpList, (QStringList{"@1.5", "@2"}));
    EXPECT_EQ(rules[1].OpBy, obList);
}

TEST(ParameterEditorModel, ListEditorStartsWithTheRangesValues)
{
    ParameterFixture f;
    f.model.Load(0, false, {"Length", "Price"}, {"Integer", "String"}, {"10", "Close"}, {});
    using M = TasParameterEditorModel;
    f.model.SetCell(0, M::ColFrom, "10");
    f.model.SetCell(0, M::ColTo, "20");
    f.model.SetCell(0, M::ColInc, "5");
    // With an empty List cell, the editor expands From to To by Inc: 10, 15, 20.
    EXPECT_EQ(f.model.ListEditorText(0), "10\n15\n20");
    f.model.SetCell(0, M::ColList, "7");
    // Once the List cell has text, that text is used instead of the range.
    EXPECT_EQ(f.model.ListEditorText(0), "7");
    // A String row starts with its cell, empty or not.
    EXPECT_EQ(f.model.ListEditorText(1), "");
}

TEST(ParameterEditorModel, CheckNamesTheFirstCellThatWouldPutAWrongValueIntoTheGrid)
{
    using M = TasParameterEditorModel;
    struct Row {
        const char* name;
        int column;
        const char* text;
        bool enabled;
        int failingColumn; // -1: passes
        const char* message;
    };
    // Malformed numbers are reported whether the row is on or off, but order and step errors only
    // for enabled rows, and negative values are accepted.
    const Row rows[] = {
        {"defaults pass", M::ColFrom, "14", false, -1, ""},
        {"a word in From", M::ColFrom, "xyz", false, M::ColFrom, "Length: From \"xyz\" is not a whole number"},
        {"a word in Inc of a disabled row", M::ColInc, "abc", false, M::ColInc, "Length: Inc \"abc\" is not a whole number"},
        {"a word in Fixed", M::ColFixed, "1x", false, M::ColFixed, "Length: Fixed \"1x\" is not a whole number"},
        {"a word in a List line", M::ColList, "10\nten", false, M::ColList, "Length: List \"ten\" is not a whole number"},
        {"an enabled range from above to", M::ColFrom, "30", true, M::ColFrom,
         "Length Minimum Value greater than Maximum Value"},
        {"the same range disabled", M::ColFrom, "30", false, -1, ""},
        {"an enabled range with step 0", M::ColInc, "0", true, M::ColInc,
         "Length Step Size Value less than or equal to 0"},
        {"negative values are parameters too", M::ColFrom, "-5", true, -1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ParameterFixture f;
        f.model.Load(0, false, {"Length", "Price"}, {"Integer", "String"}, {"14", "Close"}, {});
        f.model.SetCell(0, M::ColTo, "20");
        f.model.SetCell(0, M::ColOn, row.enabled ? "Y" : "N");
        f.model.SetCell(0, row.column, row.text);
        // Text parameters take any text.
        f.model.SetCell(1, M::ColFixed, "xyz");
        const std::optional<M::Problem> problem = f.model.Check();
        if (row.failingColumn < 0) {
            // gtest evaluates the streamed message only when the expectation fails, which is
            // exactly when the problem is present.
            EXPECT_FALSE(problem) << problem->Message.toStdString();
            continue;
        }
        ASSERT_TRUE(problem);
        EXPECT_EQ(problem->Row, 0);
        EXPECT_EQ(problem->Column, row.failingColumn);
        EXPECT_EQ(problem->Message.toStdString(), row.message);
    }
}

TEST(ParameterEditorModel, RefusesWhatTheRulesGridRefusesInTheSameWords)
{
    using M = TasParameterEditorModel;
    ParameterFixture f;
    // Tint is a Color parameter, which the rule check treats as a whole number.
    f.model.Load(0, false, {"Length", "Tint"}, {"Integer", "Color"}, {"14", "255"}, {});
    // A colour is a whole number for the grid, so it is for the editor too.
    f.model.SetCell(1, M::ColFixed, "red");
    std::optional<M::Problem> problem = f.model.Check();
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Row, 1);
    const std::optional<TOptimizationSetupItem> rule = f.model.RuleOf(1);
    ASSERT_TRUE(rule);
    // The grid's own check of the same value must fail with the very same message, so both editors
    // refuse the same input in the same words.
    const TasRuleCheck::Result grid
        = TasRuleCheck(TasValueFormat(QLocale::c()))
              .CheckValue(QStringLiteral("Tint"), QStringLiteral("red"), rule->OpType, TasRuleCheck::Field::Fixed);
    EXPECT_FALSE(grid.Passed);
    EXPECT_EQ(problem->Message, grid.Message);
    EXPECT_EQ(problem->Message.toStdString(), "Tint: Fixed \"red\" is not a whole number");
    // A parameter without a name is called by its alias.
    f.model.SetCell(1, M::ColFixed, "255");
    f.model.SetCell(1, M::ColName, " ");
    f.model.SetCell(0, M::ColName, "");
    f.model.SetCell(0, M::ColMinInc, "0.5");
    problem = f.model.Check();
    ASSERT_TRUE(problem);
    // Row 0 has an empty name, so the message names it by its alias: series 0 and row 0 give
    // "I0Param1".
    EXPECT_EQ(problem->Message.toStdString(), "I0Param1: Min Inc \"0.5\" is not a whole number");
}
