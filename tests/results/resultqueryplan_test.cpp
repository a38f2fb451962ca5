/*
 * Checks how result statements are planned. TasResultQueryPlan::Make chooses a keyed plan, which
 * selects ordered IDs of OpResult rows and counts them, or an offset plan, which wraps the
 * statement and pages it with LIMIT and OFFSET. The table of cases marks the line between them. A
 * keyed plan needs one OpResult table, the star of its own alias, and a UNION only of the same
 * alias. Grouping, joins, DISTINCT, UNION ALL, column lists and ordering by column number all give
 * an offset plan. The last test checks TasSqlScanner, which cuts out the first statement of a
 * text.
 */
#include "results/resultqueryplan.h"
#include "results/sqlscanner.h"

#include <gtest/gtest.h>

namespace {

// keySql and countSql are compared only when keyed is true; for offset rows they stay empty.
struct PlanCase {
    const char* name;
    const char* sql;
    bool keyed;
    const char* keySql; // keyed only
    const char* countSql;
    // In the rows below, natural is true only when the statement has no condition, no own order
    // and no offset. Its keys then run in ID order.
    bool natural;
    // Limit is expected only where a natural plan has a plain row limit (Top 100 gives 100).
    // Everywhere else it is -1, and the limit stays inside KeySql.
    qint64 limit;
};

// How statements over the results are reached: keyed over IDs when every
// row is a whole row of OpResult, by offset otherwise.
const PlanCase PlanCases[] = {
    {"all results, two blanks", "Select  cb.* FROM OpResult cb", true,
     "SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\"", "SELECT count(*) FROM OpResult cb", true, -1},
    {"no setup loaded", "Select cb.* FROM OpResult cb", true, "SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\"",
     "SELECT count(*) FROM OpResult cb", true, -1},
    {"top n becomes a plain limit", "Select Top 100  cb.* FROM OpResult cb", true,
     "SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\" LIMIT 100",
     "SELECT count(*) FROM (SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\" LIMIT 100)", true, 100},
    {"star without alias", "select * from opresult where ClosedNetProfit > 0", true,
     "SELECT OpResult.\"ID\" FROM OpResult WHERE ClosedNetProfit > 0",
     "SELECT count(*) FROM OpResult WHERE ClosedNetProfit > 0", false, -1},
    {"quick query with range and sort",
     "Select  cb.* FROM OpResult cb Where Op_2 >= 10 and Op_2 <= 20 and ClosedNetProfit >= 0 Order By "
     "ClosedNetProfit DESC Limit 50",
     true,
     "SELECT cb.\"ID\" FROM OpResult cb WHERE Op_2 >= 10 and Op_2 <= 20 and ClosedNetProfit >= 0 ORDER BY "
     "ClosedNetProfit DESC LIMIT 50",
     "SELECT count(*) FROM (SELECT cb.\"ID\" FROM OpResult cb WHERE Op_2 >= 10 and Op_2 <= 20 and ClosedNetProfit >= 0 "
     "ORDER BY ClosedNetProfit DESC LIMIT 50)",
     false, -1},
    {"union of checked values",
     "Select  cb.* FROM OpResult cb Where Op_1 = 5 UNION Select  cb.* FROM OpResult cb Where Op_1 = 7 Order By [Net "
     "Profit]",
     true, "SELECT cb.\"ID\" FROM OpResult cb WHERE (Op_1 = 5) OR (Op_1 = 7) ORDER BY [Net Profit]",
     "SELECT count(*) FROM OpResult cb WHERE (Op_1 = 5) OR (Op_1 = 7)", false, -1},
    {"union with a part without condition is every row",
     "Select cb.* FROM OpResult cb UNION Select cb.* FROM OpResult cb Where Op_1 = 7", true,
     "SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\"", "SELECT count(*) FROM OpResult cb", true, -1},
    {"strategy text with a semicolon and a comment",
     "Select cb.* From OpResult cb Order By ClosedNetProfit DESC; -- best first", true,
     "SELECT cb.\"ID\" FROM OpResult cb ORDER BY ClosedNetProfit DESC", "SELECT count(*) FROM OpResult cb", false, -1},
    {"subquery words inside parentheses stay in the condition",
     "Select cb.* FROM OpResult cb Where ID in (select ID from OpResult order by NetProfit limit 3)", true,
     "SELECT cb.\"ID\" FROM OpResult cb WHERE ID in (select ID from OpResult order by NetProfit limit 3)",
     "SELECT count(*) FROM OpResult cb WHERE ID in (select ID from OpResult order by NetProfit limit 3)", false, -1},
    {"limit with offset is not plain", "Select cb.* FROM OpResult cb Limit 10 Offset 5", true,
     "SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\" LIMIT 10 Offset 5",
     "SELECT count(*) FROM (SELECT cb.\"ID\" FROM OpResult cb ORDER BY cb.\"ID\" LIMIT 10 Offset 5)", false, -1},
    {"quoted alias", "SELECT \"x\".* FROM [OpResult] AS \"x\" WHERE x.Op_1 > 2", true,
     "SELECT \"x\".\"ID\" FROM OpResult \"x\" WHERE x.Op_1 > 2", "SELECT count(*) FROM OpResult \"x\" WHERE x.Op_1 > 2",
     false, -1},

    {"chosen columns", "Select Op_1, ClosedNetProfit From OpResult", false, "", "", false, -1},
    {"grouping", "Select cb.* From OpResult cb Group By Op_1", false, "", "", false, -1},
    {"a join", "Select a.* From OpResult a Join OpResult b On b.ID = a.ID + 1", false, "", "", false, -1},
    {"union all keeps duplicates",
     "Select cb.* From OpResult cb Where Op_1 = 1 UNION ALL Select cb.* From OpResult cb Where Op_1 = 1", false, "", "",
     false, -1},
    {"union of different aliases",
     "Select a.* From OpResult a Where a.Op_1 = 1 UNION Select b.* From OpResult b Where b.Op_1 = 2", false, "", "",
     false, -1},
    {"order by a column number", "Select cb.* From OpResult cb Order By 2", false, "", "", false, -1},
    {"star of another alias", "Select x.* From OpResult cb", false, "", "", false, -1},
    {"distinct", "Select Distinct cb.* From OpResult cb", false, "", "", false, -1},
    {"another table", "Select * From sqlite_master", false, "", "", false, -1},
    {"a write", "Delete From OpResult", false, "", "", false, -1},
    {"empty where", "Select cb.* From OpResult cb Where", false, "", "", false, -1},
};

} // namespace

// The expected keyed SQL shows several rewrites. cb."ID" replaces the star. ORDER BY the ID is
// added only when the statement has no order of its own. Top n becomes LIMIT n. A UNION of
// conditions becomes the conditions joined by OR. The count either wraps the key statement, when
// that statement carries a limit, or counts the same FROM and WHERE directly.
TEST(ResultQueryPlan, StatementsOverWholeRowsAreKeyedOthersGoByOffset)
{
    for (const PlanCase& c : PlanCases) {
        SCOPED_TRACE(c.name);
        const TasResultQueryPlan plan = TasResultQueryPlan::Make(QString::fromUtf8(c.sql));
        // ASSERT_EQ ends the whole test on a wrong mode, so the cases after a failed one are not
        // checked.
        ASSERT_EQ(plan.PlanMode == TasResultQueryPlan::Mode::Keyed, c.keyed);
        // An offset plan has no key or count statement of its own to compare.
        if (!c.keyed)
            continue;
        EXPECT_EQ(plan.KeySql.toStdString(), c.keySql);
        EXPECT_EQ(plan.CountSql.toStdString(), c.countSql);
        EXPECT_EQ(plan.Natural, c.natural);
        EXPECT_EQ(plan.Limit, c.limit);
    }
}

// The offset plan's Statement has Top rewritten to a trailing Limit, with the semicolon and block
// comment dropped. WindowSql(200, 100) reads the 100 rows starting at offset 200. OffsetCountSql
// counts the whole wrapped statement.
TEST(ResultQueryPlan, OffsetWindowsWrapTheStatementAsItRuns)
{
    const TasResultQueryPlan plan =
        TasResultQueryPlan::Make(QStringLiteral("select top 5 Op_1 from OpResult order by Op_1; /* end */"));
    EXPECT_EQ(plan.Statement.toStdString(), "select  Op_1 from OpResult order by Op_1 Limit 5");
    EXPECT_EQ(plan.WindowSql(200, 100).toStdString(),
              "SELECT * FROM (select  Op_1 from OpResult order by Op_1 Limit 5) LIMIT 100 OFFSET 200");
    EXPECT_EQ(plan.OffsetCountSql().toStdString(),
              "SELECT count(*) FROM (select  Op_1 from OpResult order by Op_1 Limit 5)");
}

// FirstStatement returns the trimmed text before the first semicolon that is not inside quotes,
// brackets or comments. Leading and trailing comments are dropped.
TEST(SqlScanner, StatementEndsAtTheFirstSemicolonOutsideQuotesAndComments)
{
    struct Case {
        const char* name;
        const char* text;
        const char* statement;
        bool more;
    } cases[] = {
        {"plain", "select 1", "select 1", false},
        {"semicolon in a string", "select ';' ; ", "select ';'", false},
        {"semicolon in a comment", "select 1 -- ; x\n", "select 1", false},
        {"block comment before", "/* a; */ select [a;b] from t;", "select [a;b] from t", false},
        {"doubled quote", "select 'it''s;' from t", "select 'it''s;' from t", false},
        {"second statement", "select 1; delete from t", "select 1", true},
        {"unterminated string", "select 'abc", "select 'abc", false},
        {"only blanks", "  \n ", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TasSqlScanner scanner(QString::fromUtf8(c.text));
        EXPECT_EQ(scanner.FirstStatement().toStdString(), c.statement);
        // HasTextAfterStatement is true only for the case where a second real statement follows. A
        // lone trailing semicolon, blanks or an open string give false.
        EXPECT_EQ(scanner.HasTextAfterStatement(), c.more);
    }
}
