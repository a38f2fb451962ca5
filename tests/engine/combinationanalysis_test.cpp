/*
 * Checks TasCombinationAnalysis::Analyze, which turns grid rows of rules into one result row per
 * grid row plus a Total row, with a flag for large totals. The helpers build integer range and
 * string list rules and flatten each row into "Rule|TotalCases|Min|Max", so a whole result
 * compares as one string list. A table of cases covers counts, disabled rules, empty rows, the
 * 32-bit mark and 64-bit overflow, and a second test checks rule numbering.
 */
#include "engine/combinationanalysis.h"

#include <gtest/gtest.h>

namespace {

// Every analysis here formats its values with the C locale.
const TasValueFormat C{QLocale::c()};

using Rows = QVector<std::optional<TOptimizationSetupItem>>;

// An integer range rule with bounds and step stored as plain number text.
std::optional<TOptimizationSetupItem> range(qint64 first, qint64 last, qint64 inc = 1, bool on = true)
{
    TOptimizationSetupItem rule;
    rule.Enable = on;
    rule.OpType = otInteger;
    rule.OpBy = obRange;
    rule.OpStart = QString::number(first);
    rule.OpLast = QString::number(last);
    rule.OpInc = QString::number(inc);
    return rule;
}

// Always enabled; the expected rows show a list's Min and Max as its first and last entry ("a",
// "d").
std::optional<TOptimizationSetupItem> list(const QStringList& values)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpType = otString;
    rule.OpBy = obList;
    rule.OpList = values;
    return rule;
}

// Rule, Total Cases, Min and Max of one row, joined by "|".
QString line(const TasCombinationAnalysis::Row& row)
{
    return QStringList{row.Rule, row.TotalCases, row.Min, row.Max}.join(QLatin1Char('|'));
}

QStringList lines(const TasCombinationAnalysis::Result& result)
{
    QStringList all;
    for (const TasCombinationAnalysis::Row& row : result.Rows)
        all << line(row);
    return all;
}

TEST(CombinationAnalysis, RowsAndTotalsOfEveryKindOfRuleGrid)
{
    struct Case {
        const char* name;
        Rows rules;
        QStringList expected;
        bool marked;
    };
    // Stands for a grid row with no rule, which shows as "N/A" and keeps its place.
    const std::optional<TOptimizationSetupItem> none;
    // Totals traced: 3 × 1 × 4 = 12; 50000 × 50000 = 2500000000, above 2147483647, so Marked;
    // three rules of 4000000000 give 6.4 × 10^28, past 64 bits, so N/A; a single value or no rule
    // at all also gives N/A.
    const Case cases[] = {
        {"three, one and four values make 12",
         {range(5, 15, 5), range(7, 7), list({"a", "b", "c", "d"})},
         {"Op_1|3|5|15", "Op_2|1|7|7", "Op_3|4|a|d", "Total|12||"},
         false},
        {"a single value is no combination",
         {range(3, 3)},
         {"Op_1|1|3|3", "Total|N/A||"},
         false},
        {"no rows at all", {}, {"Total|N/A||"}, false},
        {"a switched-off rule does not count",
         {range(1, 10), range(1, 1000, 1, false)},
         {"Op_1|10|1|10", "Op_2|Disabled||", "Total|10||"},
         false},
        {"a row without a class names no rule and keeps its place",
         {range(1, 2), none, range(1, 3)},
         {"Op_1|2|1|2", "N/A|||", "Op_3|3|1|3", "Total|6||"},
         false},
        {"two and a half billion is marked",
         {range(1, 50000), range(1, 50000)},
         {"Op_1|50000|1|50000", "Op_2|50000|1|50000", "Total|2500000000||"},
         true},
        {"exactly the largest 32-bit count is not marked",
         {range(1, 2147483647)},
         {"Op_1|2147483647|1|2147483647", "Total|2147483647||"},
         false},
        {"beyond 64 bits is N/A",
         {range(1, 4000000000LL), range(1, 4000000000LL), range(1, 4000000000LL)},
         {"Op_1|4000000000|1|4000000000", "Op_2|4000000000|1|4000000000", "Op_3|4000000000|1|4000000000",
          "Total|N/A||"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TasCombinationAnalysis::Result result = TasCombinationAnalysis::Analyze(c.rules, C);
        EXPECT_EQ(lines(result), c.expected);
        EXPECT_EQ(result.Marked, c.marked);
    }
}

TEST(CombinationAnalysis, RuleNumbersFollowTheRulesNotTheGridRows)
{
    // The results table numbers its columns by the rules, so a blank row
    // between two rules does not shift the second one's column.
    const TasCombinationAnalysis::Result result
        = TasCombinationAnalysis::Analyze({range(1, 2), std::nullopt, range(1, 3, 1, false), range(1, 4)}, C);
    // Four grid rows plus the Total row.
    ASSERT_EQ(result.Rows.size(), 5);
    EXPECT_EQ(result.Rows[0].RuleNumber, 1);
    // The empty row gets no number and does not count, while the disabled rule counts as rule 2
    // but is not measured; so the last row is rule 3, measured at 4 values.
    EXPECT_EQ(result.Rows[1].RuleNumber, 0);
    EXPECT_EQ(result.Rows[2].RuleNumber, 0) << "a disabled rule is not measured";
    EXPECT_EQ(result.Rows[3].RuleNumber, 3);
    EXPECT_EQ(result.Rows[3].ValueCount, 4);
}

} // namespace
