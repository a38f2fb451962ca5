/*
 * Shows rules as grid cell texts in a German locale with TasRuleCells::Of, compares every cell,
 * then writes the cells back with WriteTo and expects the same rule. ruleOf builds enabled hybrid
 * rules whose MinInc is "1".
 */
#include "engine/rulecells.h"

#include <gtest/gtest.h>

namespace {

TOptimizationSetupItem ruleOf(int kind, int by, const QString& start, const QString& last, const QString& inc)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.Hybrid = true;
    rule.OpType = kind;
    rule.OpBy = by;
    rule.OpStart = start;
    rule.OpLast = last;
    rule.OpInc = inc;
    // Shown as the Min Inc cell "1" for the date and integer cases.
    rule.MinInc = QStringLiteral("1");
    return rule;
}

} // namespace

// A rule shown in a grid and read back from it is the same rule, in a
// locale whose decimal point is a comma too; steps of dates and times stay
// whole numbers.
TEST(RuleCells, ARuleReadsBackAsItWasShown)
{
    const TasValueFormat german{QLocale(QLocale::German, QLocale::Germany)};
    TOptimizationSetupItem real = ruleOf(otReal, obRange, "@0.5", "@2.5", "@0.25");
    // A real rule gets a real MinInc, shown as "0,25".
    real.MinInc = "@0.25";
    TOptimizationSetupItem list = ruleOf(otInteger, obList, "", "", "");
    list.OpList = {"3", "5", "8"};
    list.Hybrid = false;
    list.Enable = false;
    const struct {
        const char* name;
        TOptimizationSetupItem rule;
        TasRuleCells expected;
    } cases[] = {
        {"real range", real, {"Y", "Brute Force", "Real", "0,25", "Range", "0,5", "2,5", "0,25", "", ""}},
        {"date range by days", ruleOf(otDate, obRange, "@D20240102", "@D20240130", "7"),
         {"Y", "Brute Force", "Date", "1", "Range", "02.01.2024", "30.01.2024", "7", "", ""}},
        {"integer list, off", list, {"N", "Monte Carlo", "Integer", "1", "List", "", "", "", "", "3\n5\n8"}},
    };
    // Traced cells: storage "@0.5" shows as "0,5"; Hybrid true shows "Brute Force" and false
    // "Monte Carlo"; enabled "Y", disabled "N"; "@D20240102" shows as "02.01.2024" while the day
    // step stays "7"; list entries are joined by newlines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TasRuleCells shown = TasRuleCells::Of(c.rule, german);
        EXPECT_EQ(shown.On, c.expected.On);
        EXPECT_EQ(shown.Hybrid, c.expected.Hybrid);
        EXPECT_EQ(shown.OpType, c.expected.OpType);
        EXPECT_EQ(shown.MinInc, c.expected.MinInc);
        EXPECT_EQ(shown.OpBy, c.expected.OpBy);
        EXPECT_EQ(shown.First, c.expected.First);
        EXPECT_EQ(shown.Last, c.expected.Last);
        EXPECT_EQ(shown.Inc, c.expected.Inc);
        EXPECT_EQ(shown.List, c.expected.List);
        TOptimizationSetupItem back;
        // back starts as a default rule, so equality needs every compared field to come out of the
        // cells.
        shown.WriteTo(back, german);
        EXPECT_EQ(back, c.rule);
    }
}
