/*
 * Tests TasRulesGridModel, a table model that holds optimization rules as rows of text cells and
 * turns rows back into TOptimizationSetupItem values. Each test runs on a fresh model built with a
 * US English value format and watched by QAbstractItemModelTester. The tests cover writing a rule
 * into a row and reading it back, the text cells show, which rows Rules() captures, how PutRule
 * picks the row to overwrite or append, when alias cells are written and which signals that emits,
 * list-editor text, per-column choices and row numbering.
 */
#include "gui/main/rulesgridmodel.h"

#include "editors/rulefinder.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using M = TasRulesGridModel;

// The US English locale fixes the decimal point as "." so the expected display texts such as "0.5"
// and "1234.5" hold.
TasValueFormat usFormat()
{
    return TasValueFormat(QLocale(QLocale::English, QLocale::UnitedStates));
}

// Builds an enabled rule for one target (type, item id, property, property id), leaving every
// operation field at its default.
TOptimizationSetupItem rule(int type, const QString& id, const QString& property, const QString& propertyId)
{
    TOptimizationSetupItem r;
    r.Enable = true;
    r.ItemType = type;
    r.ItemId = id;
    r.Property = property;
    r.PropertyId = propertyId;
    return r;
}

// An Integer range on an indicator's "Parameter" property with property id "0"; the bounds and
// step are kept as the given texts.
TOptimizationSetupItem integerRange(const QString& id, const QString& first, const QString& last, const QString& inc)
{
    TOptimizationSetupItem r = rule(itIndicator, id, "Parameter", "0");
    r.OpType = otInteger;
    r.OpBy = obRange;
    r.OpStart = first;
    r.OpLast = last;
    r.OpInc = inc;
    return r;
}

// The tester is declared after the model because members are built in declaration order and it
// needs a live model; Fatal mode stops the test at the first broken model rule.
struct Fixture : ::testing::Test {
    M model{usFormat()};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

// Each case goes through WriteRule and RuleAt, and the rule read back must equal the one written,
// field for field.
TEST_F(Fixture, EveryKindOfRuleComesBackFromItsRow)
{
    struct Case {
        const char* name;
        TOptimizationSetupItem rule;
    };
    QVector<Case> cases;
    cases.append({"integer range", integerRange("1", "5", "60", "5")});
    {
        // The "@"-prefixed texts must come back exactly as given, so the row keeps the stored form
        // rather than the display form.
        TOptimizationSetupItem r = integerRange("2", "@0.5", "@2.25", "@0.25");
        r.OpType = otReal;
        r.MinInc = "@0.05";
        r.Alias = "Factor";
        cases.append({"real range with alias and MinInc", r});
    }
    {
        TOptimizationSetupItem r = integerRange("0", "@D20200102", "@D20200301", "7");
        r.OpType = otDate;
        r.MinInc = "1";
        cases.append({"date range with whole-day steps", r});
    }
    {
        TOptimizationSetupItem r = rule(itData, "1", "Symbol", "");
        r.OpType = otString;
        r.OpBy = obList;
        r.OpList = {"SPX", "NDX", "**BarTypeTick"};
        r.Hybrid = false;
        cases.append({"data list, Monte Carlo under Hybrid", r});
    }
    {
        TOptimizationSetupItem r = rule(itIndicator, "3", "System", "0");
        r.OpType = otReal;
        r.OpBy = obFixed;
        r.Fixed = "@100000";
        // A disabled rule still round-trips through WriteRule, whereas PutRule drops a disabled
        // rule that has no row yet.
        r.Enable = false;
        cases.append({"disabled fixed system setting", r});
    }
    {
        TOptimizationSetupItem r = rule(itSetting, "1", "Customized", "3");
        r.OpType = otTime;
        r.OpBy = obRange;
        r.OpStart = "@T093000";
        r.OpLast = "@T160000";
        r.OpInc = "30";
        cases.append({"customized time frame", r});
    }
    // SCOPED_TRACE tags any failure inside the loop with the case name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the new row index 0, so its number cell must read "1".
        model.Clear();
        const int row = model.AddBlankRow();
        model.WriteRule(row, c.rule);
        const std::optional<TOptimizationSetupItem> back = model.RuleAt(row);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.rule);
        EXPECT_EQ(model.Cell(row, M::ColName), c.rule.Signature());
        EXPECT_EQ(model.Cell(row, M::ColNumber), "1");
    }
}

TEST_F(Fixture, RowsShowDisplayFormsAndNames)
{
    TOptimizationSetupItem r = integerRange("2", "@0.5", "@1234.5", "@0.25");
    r.OpType = otReal;
    model.SetRules({integerRange("1", "5", "60", "5"), r});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Cell(1, M::ColNumber), "2");
    // Row 1 holds r, so its number is "2" (numbers count from one) and its name is the signature
    // of indicator 2, Parameter 0.
    EXPECT_EQ(model.Cell(1, M::ColName), "I2_P0_");
    EXPECT_EQ(model.Cell(1, M::ColOn), "Y");
    EXPECT_EQ(model.Cell(1, M::ColHybrid), "Brute Force");
    EXPECT_EQ(model.Cell(1, M::ColClass), "Indicator");
    EXPECT_EQ(model.Cell(1, M::ColOpType), "Real");
    EXPECT_EQ(model.Cell(1, M::ColOpBy), "Range");
    EXPECT_EQ(model.Cell(1, M::ColFirst), "0.5");
    EXPECT_EQ(model.Cell(1, M::ColLast), "1234.5") << "no group separators in display form";
    // The On column answers both as text ("Y"/"N") and as a check state, so a checkbox can edit
    // it.
    EXPECT_EQ(model.data(model.index(1, M::ColOn), Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // Unchecking "On" disables the rule.
    ASSERT_TRUE(model.setData(model.index(1, M::ColOn), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_EQ(model.Cell(1, M::ColOn), "N");
    EXPECT_FALSE(model.RuleAt(1)->Enable);
    // The name column rejects edits; it is derived from the target cells, as the "D1_BarType" name
    // in the next test shows.
    EXPECT_FALSE(model.setData(model.index(1, M::ColName), "X")) << "the name follows the target";
}

// Rules() skips rows whose class cell is empty or not a known class and keeps the order of the
// rest.
TEST_F(Fixture, CaptureTakesRowsWithAClassInOrder)
{
    model.AddBlankRow();                                    // no class yet: no rule
    const int second = model.AddBlankRow();
    model.setData(model.index(second, M::ColClass), "Bogus"); // not a class: no rule
    const int third = model.AddBlankRow();
    // Class text is trimmed and compared without case, so " data " yields itData.
    model.setData(model.index(third, M::ColClass), " data ");
    model.setData(model.index(third, M::ColItemId), "1");
    model.setData(model.index(third, M::ColProperty), "BarType");
    model.setData(model.index(third, M::ColOpType), "Whatever");
    model.setData(model.index(third, M::ColOpBy), "sometimes");
    // List text is split on newlines and empty lines are dropped, leaving {"A", "B"}.
    model.setData(model.index(third, M::ColList), "\nA\n\nB\n");
    EXPECT_EQ(model.Cell(third, M::ColName), "D1_BarType");
    // Indicator 4 has no row and the rule is enabled, so PutRule appends it as the third row and
    // the second captured rule.
    model.PutRule(integerRange("4", "1", "3", "1"));

    const QVector<TOptimizationSetupItem> rules = model.Rules();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_EQ(rules[0].ItemType, int(itData));
    EXPECT_EQ(rules[0].OpType, int(otString)) << "an unknown kind counts as String";
    EXPECT_EQ(rules[0].OpBy, int(obFixed)) << "an unknown operation counts as Fixed";
    EXPECT_EQ(rules[0].OpList, QStringList({"A", "B"})) << "empty list lines are dropped";
    EXPECT_FALSE(rules[0].Hybrid) << "an empty Hybrid cell is not \"Brute Force\"";
    EXPECT_EQ(rules[1].ItemId, "4");
}

// PutRule returns the row it wrote, or -1 when it wrote nothing.
TEST_F(Fixture, RuleFromAnEditorOverwritesItsTargetOrIsAppendedWhenOn)
{
    TOptimizationSetupItem disabled = integerRange("2", "1", "9", "1");
    disabled.Enable = false;
    EXPECT_EQ(model.PutRule(disabled), -1);
    EXPECT_EQ(model.rowCount(), 0) << "a disabled rule for a target without a row adds nothing";

    EXPECT_EQ(model.PutRule(integerRange("2", "1", "9", "1")), 0);
    EXPECT_EQ(model.PutRule(integerRange("3", "1", "9", "1")), 1);
    // Same target written differently: class and property compared without case.
    model.setData(model.index(0, M::ColProperty), "PARAMETER");
    TOptimizationSetupItem changed = integerRange("2", "10", "90", "10");
    changed.Enable = false;
    // A matching row is overwritten even by a disabled rule; only an unmatched disabled rule is
    // dropped.
    EXPECT_EQ(model.PutRule(changed), 0);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.RuleAt(0)->Enable) << "an existing row is overwritten and left disabled";
    EXPECT_EQ(model.Cell(0, M::ColLast), "90");

    // A different property id is a different target, so this rule is appended as row 2.
    TOptimizationSetupItem otherParameter = integerRange("2", "1", "2", "1");
    otherParameter.PropertyId = "1";
    EXPECT_EQ(model.PutRule(otherParameter), 2);
}

TEST_F(Fixture, RuleFromAnEditorFindsTheRowAnEditorFindsItsRuleIn)
{
    // Cells typed with blanks around them: the editors find the row's rule
    // by its trimmed texts, so the rule they deliver must land in that row.
    EXPECT_EQ(model.PutRule(integerRange("2", "1", "9", "1")), 0);
    model.setData(model.index(0, M::ColClass), " Indicator ");
    model.setData(model.index(0, M::ColItemId), " 2");
    model.setData(model.index(0, M::ColProperty), "Parameter ");
    model.setData(model.index(0, M::ColPropertyId), " 0 ");
    // FindRule locates the rule from the trimmed cell texts; PutRule must match the same row, so
    // it returns 0 and no row is added.
    ASSERT_NE(FindRule(model.Rules(), itIndicator, "2", "Parameter", "0"), nullptr);
    EXPECT_EQ(model.PutRule(integerRange("2", "10", "90", "10")), 0);
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.Cell(0, M::ColLast), "90");
}

TEST_F(Fixture, AliasIsWrittenOnlyIntoAnEmptyCellAndNeverTwice)
{
    // AliasWritten counts alias cells the model fills itself; AliasEdited counts alias cells
    // changed through setData, with row and text as arguments.
    QSignalSpy written(&model, &M::AliasWritten);
    QSignalSpy edited(&model, &M::AliasEdited);
    TOptimizationSetupItem fast = integerRange("1", "5", "60", "5");
    fast.Alias = "Fast";
    model.PutRule(fast);
    EXPECT_EQ(model.Cell(0, M::ColAlias), "Fast");
    EXPECT_EQ(written.count(), 1);

    TOptimizationSetupItem sameAlias = integerRange("2", "5", "60", "5");
    sameAlias.Alias = "Fast";
    // "Fast" already shows in row 0, so row 1's alias cell stays empty and no signal fires.
    model.PutRule(sameAlias);
    EXPECT_EQ(model.Cell(1, M::ColAlias), "") << "an alias another row shows is not written";
    EXPECT_EQ(written.count(), 1);

    // This edit through setData emits AliasEdited(0, "Slow").
    model.setData(model.index(0, M::ColAlias), "Slow");
    TOptimizationSetupItem renamed = fast;
    renamed.Alias = "Other";
    // WriteRule leaves a filled alias cell as it is, so "Other" is not written and AliasWritten
    // stays at 1.
    model.WriteRule(0, renamed);
    EXPECT_EQ(model.Cell(0, M::ColAlias), "Slow") << "a filled alias cell is kept";
    EXPECT_EQ(written.count(), 1);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.first().at(0).toInt(), 0);
    EXPECT_EQ(edited.first().at(1).toString(), "Slow");
}

// An Integer range 1..7 step 2 expands to 1, 3, 5, 7, one per line, as the list editor's starting
// text.
TEST_F(Fixture, ListEditorStartsWithARangesValues)
{
    model.PutRule(integerRange("1", "1", "7", "2"));
    EXPECT_EQ(model.ListEditorText(0), "1\n3\n5\n7");
    model.setData(model.index(0, M::ColList), "10\n20");
    EXPECT_EQ(model.ListEditorText(0), "10\n20") << "a filled cell is edited as it is";

    // A String rule with start and last set is not an Integer or Real range, so it gets no
    // generated list.
    TOptimizationSetupItem strings = rule(itData, "0", "Symbol", "");
    strings.OpType = otString;
    strings.OpStart = "A";
    strings.OpLast = "B";
    model.PutRule(strings);
    EXPECT_EQ(model.ListEditorText(1), "") << "only Integer and Real ranges are listed";
}

// Choices depend on the column, and the property choices also depend on the row's class cell.
TEST_F(Fixture, CellsOfferTheirChoices)
{
    const int row = model.AddBlankRow();
    EXPECT_EQ(model.Choices(row, M::ColClass), QStringList({"Indicator", "Data", "Setting"}));
    EXPECT_TRUE(model.Choices(row, M::ColProperty).isEmpty());
    model.setData(model.index(row, M::ColClass), "Setting");
    EXPECT_EQ(model.Choices(row, M::ColProperty), QStringList({"PredefineTimeFrame", "Customized"}));
    // Eight operation kinds are offered.
    EXPECT_EQ(model.Choices(row, M::ColOpType).size(), 8);
    EXPECT_EQ(model.Choices(row, M::ColOpBy), QStringList({"Range", "List", "Fixed"}));
    EXPECT_EQ(model.Choices(row, M::ColHybrid), QStringList({"Brute Force", "Monte Carlo"}));
    EXPECT_TRUE(model.Choices(row, M::ColAlias).isEmpty());

    // RemoveRule deletes the row outright.
    model.RemoveRule(row);
    EXPECT_EQ(model.rowCount(), 0);
}

// Number cells come from row position, so after removing the first of three rows the rules for
// items 2 and 3 are numbered 1 and 2.
TEST_F(Fixture, RowNumbersFollowDeletion)
{
    model.SetRules({integerRange("1", "1", "2", "1"), integerRange("2", "1", "2", "1"), integerRange("3", "1", "2", "1")});
    model.RemoveRule(0);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.Cell(0, M::ColNumber), "1");
    EXPECT_EQ(model.Cell(0, M::ColItemId), "2");
    EXPECT_EQ(model.Cell(1, M::ColNumber), "2");
}

} // namespace
