/*
 * Checks the quick-query builder without a database: a cell's criterion is parsed and then either
 * becomes one SQL condition or is rejected with a message. A grid of columns with criteria and
 * sort numbers is folded into a statement over the base select, and an explorer setting can narrow
 * that statement further. Heading clicks renumber the sort marks. Two helpers build columns from
 * short literals and write their sort state as compact text, so a run of clicks can be compared
 * step by step. Every expectation compares exact SQL text, down to the blanks.
 */
#include "results/quickquerybuilder.h"

#include <gtest/gtest.h>

namespace {

// The base keeps two blanks before cb.*. Every expected statement below begins with exactly this
// text, which shows that the builder appends to the base and does not rewrite it.
const QString Base = QStringLiteral("Select  cb.* FROM OpResult cb");

// The heading is copied from the field name. Criterion, order text and mark default to empty and
// None, so a column given only a name takes part in no condition and no sort.
TasQuickQueryColumn Column(const char* field, const char* criterion = "", const char* order = "",
                           TasSortMark mark = TasSortMark::None)
{
    TasQuickQueryColumn column;
    column.FieldName = QString::fromUtf8(field);
    column.Heading = column.FieldName;
    column.Criterion = QString::fromUtf8(criterion);
    column.OrderText = QString::fromUtf8(order);
    column.Mark = mark;
    return column;
}

// The order numbers and marks of columns as one text: "C1+ A2- B" etc.
std::string Orders(const QVector<TasQuickQueryColumn>& columns)
{
    std::string text;
    for (const TasQuickQueryColumn& column : columns) {
        if (!text.empty())
            text += ' ';
        // The field name and order text are joined directly, then a sign is added for the mark. A
        // column with order "2" marked Ascending reads "A2+", and an unsorted column reads "A".
        text += column.FieldName.toStdString() + column.OrderText.toStdString();
        if (column.Mark == TasSortMark::Ascending)
            text += '+';
        if (column.Mark == TasSortMark::Descending)
            text += '-';
    }
    return text;
}

} // namespace

// Each criterion is parsed and then turned into a condition over ClosedNetProfit. An empty
// expected condition means the criterion was refused. The cases show the rules: the operator comes
// first, and the value must be one number or one quoted text. A range "a ... b" becomes two bounds
// joined by and. Double quotes are rewritten to single quotes.
TEST(QuickQueryBuilder, CriteriaBecomeConditions)
{
    struct Case {
        const char* name;
        const char* criterion;
        const char* condition;
    } cases[] = {
        {"greater or equal", ">= 0", "ClosedNetProfit >= 0"},
        {"not equal without blanks", "<>5", "ClosedNetProfit <> 5"},
        {"equal", "= 1.5", "ClosedNetProfit = 1.5"},
        {"less", "<-3", "ClosedNetProfit < -3"},
        {"exponent", ">1e3", "ClosedNetProfit > 1e3"},
        {"blank between the signs is no value", "> = 5", ""},
        {"range", " 10 ... 20 ", "ClosedNetProfit >= 10 and ClosedNetProfit <= 20"},
        {"range of texts keeps their quotes", "'a'...'m'", "ClosedNetProfit >= 'a' and ClosedNetProfit <= 'm'"},
        {"double quotes become a text literal", "= \"EUR/USD\"", "ClosedNetProfit = 'EUR/USD'"},
        {"a doubled quote stays inside the text", "= 'it''s'", "ClosedNetProfit = 'it''s'"},
        {"operator with a blank value", ">=", ""},
        {"a statement after the value", ">0; drop table OpResult", ""},
        {"a column instead of a value", "> ClosedNetProfit", ""},
        {"a quote left open", "= 'abc", ""},
        {"range with a statement", "1 ... 2 or 1=1", ""},
        {"no operator", "5", ""},
        {"dots at the start are no range", "...5", ""},
        {"pattern gives nothing", "~ abc", ""},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE adds the case name to any failure, so a failing row of the table can be
        // identified.
        SCOPED_TRACE(c.name);
        // Parsing is kept apart from Condition, so this test covers both steps and how they hand
        // over.
        const TasQuickQueryCriterion criterion = TasQuickQueryBuilder::ParseCriterion(QString::fromUtf8(c.criterion));
        EXPECT_EQ(TasQuickQueryBuilder::Condition(QStringLiteral("ClosedNetProfit"), criterion).toStdString(),
                  c.condition);
    }
}

// CriterionProblem returns an empty text for a valid or blank criterion, and otherwise a message
// that quotes the offending part. For the statement case only the text after ">" is quoted. For
// the missing range end, "10 ..." is quoted without its trailing blank.
TEST(QuickQueryBuilder, CriterionProblemsAreNamedForTheCell)
{
    struct Case {
        const char* name;
        const char* criterion;
        const char* problem; // empty: a valid criterion
    } cases[] = {
        {"empty", "  ", ""},
        {"number", ">= -1.5", ""},
        {"range", "10 ... 20", ""},
        {"text", "= 'SPX'", ""},
        {"no operator", "abc", "\"abc\" is no criterion: begin with >=, <=, <>, =, > or <, or give a range such as "
                                "10 ... 20"},
        {"statement", ">0; drop table OpResult",
         "\"0; drop table OpResult\" is not a value: give a number, or a text in quotes"},
        {"no value", "<>", "\"<>\" needs a value: a number, or a text in quotes"},
        {"range end missing", "10 ... ", "\"10 ...\" needs a value: a number, or a text in quotes"},
        {"pattern", "~ ab", "\"~\" is not supported: use =, <>, >=, <=, > or < with a number or a quoted text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TasQuickQueryBuilder::CriterionProblem(QString::fromUtf8(c.criterion)).toStdString(), c.problem);
    }
}

// Build places the conditions after Where in column order from left to right, joined by and. It
// then adds Order By for the sorted columns by their number, and Limit when the limit is not -1.
// Criteria that have no operator or use a pattern add nothing.
TEST(QuickQueryBuilder, StatementsOfTheExamples)
{
    const TasSortMark down = TasSortMark::Descending;
    struct Case {
        const char* name;
        // Each case holds its whole grid, so columns without a criterion or order number show that
        // they leave the statement alone.
        QVector<TasQuickQueryColumn> columns;
        // -1 means no Limit clause; 50 gives " Limit 50".
        qint64 limit;
        const char* sql;
    } cases[] = {
        {"nothing set: two blanks before cb.*", {Column("Op_1"), Column("ClosedNetProfit")}, -1,
         "Select  cb.* FROM OpResult cb"},
        // The Op_2 condition comes first because its column stands left.
        {"range over Op_2, a criterion and a descending sort",
         {Column("Op_1"), Column("Op_2", "10 ... 20"), Column("ClosedNetProfit", ">= 0", "1", down)}, 50,
         "Select  cb.* FROM OpResult cb Where Op_2 >= 10 and Op_2 <= 20 and ClosedNetProfit >= 0 Order By "
         "ClosedNetProfit DESC Limit 50"},
        {"a statistic named with a blank is bracketed", {Column("Net Profit", "> 100", "1")}, -1,
         "Select  cb.* FROM OpResult cb Where [Net Profit] > 100 Order By [Net Profit]"},
        {"a name with a bracket is quoted", {Column("P]L", "> 0")}, -1,
         "Select  cb.* FROM OpResult cb Where \"P]L\" > 0"},
        {"criteria without an operator are left out", {Column("Op_1", "5"), Column("Op_2", "~x")}, -1,
         "Select  cb.* FROM OpResult cb"},
        {"orders by number, equal numbers by column", {Column("A", "", "2"), Column("B", "", "1", down),
                                                         Column("C", "", "2"), Column("D", "", "x")},
         -1, "Select  cb.* FROM OpResult cb Order By B DESC, A, C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Trace of the last case: B has number 1 and comes first with DESC. A and C share number 2
        // and keep column order, A before C. D's order text "x" is no number, so D is left out.
        EXPECT_EQ(TasQuickQueryBuilder::Build(Base, c.limit, c.columns).toStdString(), c.sql);
    }
}

// Explorer rule 2 adds "Op_2 = literal" after the column conditions. The literal is inserted as
// given, quotes included. With no current value nothing is added, and an empty grid then leaves
// the base alone.
TEST(QuickQueryBuilder, OpExplorerNarrowsToTheCurrentOrTheCheckedValues)
{
    const QVector<TasQuickQueryColumn> columns = {Column("Op_1"), Column("NetProfit", "> 0", "1")};
    TasQuickQueryExplorer explorer;
    explorer.Rule = 2;
    explorer.HasCurrent = true;
    explorer.CurrentLiteral = QStringLiteral("'EUR/USD'");
    EXPECT_EQ(TasQuickQueryBuilder::Build(Base, -1, columns, explorer).toStdString(),
              "Select  cb.* FROM OpResult cb Where NetProfit > 0 and Op_2 = 'EUR/USD' Order By NetProfit");

    explorer.HasCurrent = false;
    EXPECT_EQ(TasQuickQueryBuilder::Build(Base, -1, {}, explorer).toStdString(), "Select  cb.* FROM OpResult cb");

    // In checked-items mode, each checked literal gives a full select, and the selects are joined
    // by UNION. The Order By and Limit are added once, at the very end.
    explorer.ExplorerMode = TasQuickQueryExplorer::Mode::CheckedItems;
    explorer.CheckedLiterals = {QStringLiteral("5"), QStringLiteral("7")};
    EXPECT_EQ(TasQuickQueryBuilder::Build(Base, 10, columns, explorer).toStdString(),
              "Select  cb.* FROM OpResult cb Where NetProfit > 0 and Op_2 = 5 UNION "
              "Select  cb.* FROM OpResult cb Where NetProfit > 0 and Op_2 = 7 Order By NetProfit Limit 10");

    // No value checked: as if the explorer were off.
    explorer.CheckedLiterals.clear();
    EXPECT_EQ(TasQuickQueryBuilder::Build(Base, -1, columns, explorer).toStdString(),
              "Select  cb.* FROM OpResult cb Where NetProfit > 0 Order By NetProfit");
}

// The click steps and their results: a shift-click on an unsorted column appends it with the next
// free number, ascending. A shift-click on an ascending column turns it descending. A shift-click
// on a descending column removes it, and later numbers move down (B3 becomes B2).
TEST(QuickQueryBuilder, HeadingClicksCycleAndShiftClicksRenumber)
{
    QVector<TasQuickQueryColumn> columns = {Column("A"), Column("B"), Column("C")};
    struct Step {
        const char* name;
        int column;
        bool shift;
        const char* orders;
    } steps[] = {
        {"shift C", 2, true, "A B C1+"},
        {"shift A", 0, true, "A2+ B C1+"},
        {"shift B", 1, true, "A2+ B3+ C1+"},
        {"shift A again turns it descending only", 0, true, "A2- B3+ C1+"},
        {"shift A a third time removes it and B moves up", 0, true, "A B2+ C1+"},
        {"plain click on B: the only sort, ascending to descending", 1, false, "A B1- C"},
        {"plain click on the descending B clears every sort", 1, false, "A B C"},
        {"plain click on A", 0, false, "A1+ B C"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // A plain click makes the clicked column the only sort. An ascending column turns
        // descending (B2+ becomes B1-), a descending one clears every sort, and an unsorted one
        // becomes 1 ascending.
        TasQuickQueryBuilder::ClickHeading(columns, step.column, step.shift);
        EXPECT_EQ(Orders(columns), step.orders);
    }
    // Shift-clicking C, A, then B numbers them 1, 2, 3. OrderPart writes them in that order, with
    // a leading blank and no keyword for ascending.
    columns = {Column("A"), Column("B"), Column("C")};
    for (int clicked : {2, 0, 1})
        TasQuickQueryBuilder::ClickHeading(columns, clicked, true);
    EXPECT_EQ(TasQuickQueryBuilder::OrderPart(columns).toStdString(), " Order By C, A, B");
}

// SavedOrder packs number and direction into one int: ascending n gives n, and descending n gives
// -n. No sort, or order text that is not a positive number, gives 0. RestoreOrder reverses this,
// so -3 becomes "A3-" and 0 leaves the column unsorted.
TEST(QuickQueryBuilder, SavedOrderKeepsNumberAndDirection)
{
    struct Case {
        const char* name;
        const char* order;
        TasSortMark mark;
        int saved;
        const char* restored;
    } cases[] = {
        {"ascending", "2", TasSortMark::Ascending, 2, "A2+"},
        {"descending", "3", TasSortMark::Descending, -3, "A3-"},
        {"empty", "", TasSortMark::None, 0, "A"},
        {"not a positive number", "-1", TasSortMark::Ascending, 0, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TasQuickQueryColumn column = Column("A", "", c.order, c.mark);
        EXPECT_EQ(TasQuickQueryBuilder::SavedOrder(column), c.saved);
        TasQuickQueryColumn restored = Column("A");
        TasQuickQueryBuilder::RestoreOrder(restored, c.saved);
        EXPECT_EQ(Orders({restored}), c.restored);
    }
}
