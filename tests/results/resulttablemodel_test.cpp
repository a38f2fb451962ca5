/*
 * Tests TasResultTableModel against the results database. The fixture fills OpResult with
 * generated cases. Each test opens a statement with SetQuery and compares what the model shows,
 * window by window, with the rows that Query returns when the statement is read whole. Other tests
 * check which access path the model's source picks and how many windows it reads. They also check
 * that writing statements are refused with the table left as it was, that Refresh appends rows
 * without a reset, and that statistic cells take decimals, colours and heading aliases from a
 * TasStatLookup. Each test builds its own model and calls SetWindowRows before SetQuery.
 */
#include "resultsfixture.h"

#include "results/resulttablemodel.h"
#include "results/statvisibility.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>

namespace {

// A results table of `count` cases over three rules (Integer, String,
// Real): Op_1 cycles 1..4, Op_2 through A..C, Op_3 counts; the statistics
// have ties, negative values and, every fifth case from the fourth, no
// "Net Profit".
class ResultRowsFixture : public ResultsFixture {
protected:
    void Fill(int count)
    {
        UseSetup({otInteger, otString, otReal});
        for (int i = 0; i < count; ++i) {
            // ClosedNetProfit is (i * 37) % 23 - 11, so it lies in -11..11 and repeats values; for
            // example i = 1 gives 14 - 11 = 3 and i = 5 gives 1 - 11 = -10.
            QVector<TasStatRecord> stats = {{S("ClosedNetProfit"), double((i * 37) % 23 - 11), 1, 2, 4}};
            // Case i is stored with ID i + 1, so IDs 4, 9, 14, … get no Net Profit; the rest get
            // (i * 7 % 10) * 100.5, e.g. 703.5 for i = 1.
            if (i % 5 != 3)
                stats.append({S("Net Profit"), double((i * 7) % 10) * 100.5, 0, 0, 4});
            // Rule texts are Op_1 = i % 4 + 1, Op_2 = 'A' + i % 3 and Op_3 = i * 0.5; every store
            // must succeed, or the fixture stops the test here.
            ASSERT_EQ(db.StoreResult({QString::number(i % 4 + 1), QString(QLatin1Char(char('A' + i % 3))),
                                        QString::number(i * 0.5)},
                                       stats), TasStoreOutcome::Stored);
        }
        // Commits the stored cases, so every test starts from rows that are committed.
        ASSERT_TRUE(db.CommitPending());
    }

    // Every row of the model as raw texts, read through its windows.
    static QVector<QStringList> ModelRows(const TasResultTableModel& model)
    {
        QVector<QStringList> rows;
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < model.columnCount(); ++c)
                row << model.data(model.index(r, c), TasResultTableModel::RawTextRole).toString();
            rows.append(row);
        }
        return rows;
    }

    // Sorting both sides lets rows from statements without an order be compared as sets, with
    // duplicates counted.
    static QVector<QStringList> Sorted(QVector<QStringList> rows)
    {
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // The statement's rows as the database gives them, read whole.
    QVector<QStringList> Reference(const QString& sql, QStringList* columns = nullptr)
    {
        QStringList names;
        QVector<QStringList> rows;
        QString error;
        // EXPECT rather than ASSERT, because gtest's fatal assertions only work in functions that
        // return void.
        EXPECT_TRUE(db.Query(sql, names, rows, &error)) << error.toStdString();
        if (columns)
            *columns = names;
        return rows;
    }
};

struct ReferenceCase {
    const char* name;
    const char* sql;
    // The column whose values must come in the statement's order; null when
    // the statement has no order (its rows may come in any).
    const char* orderedBy;
};

// The cases cover plain table order, limits and offsets, filters, sorts with ties and empty
// values, unions, grouped rows and computed columns, and a statement that returns nothing.
const ReferenceCase ReferenceCases[] = {
    {"all results", "Select  cb.* FROM OpResult cb", "ID"},
    {"top n", "Select Top 7  cb.* FROM OpResult cb", "ID"},
    {"filter without order", "Select cb.* FROM OpResult cb Where ClosedNetProfit >= 0", nullptr},
    {"filter and descending sort", "Select cb.* FROM OpResult cb Where ClosedNetProfit >= 0 Order By ClosedNetProfit DESC",
     "ClosedNetProfit"},
    {"sort by a column with empty values and a limit",
     "Select  cb.* FROM OpResult cb Order By [Net Profit] DESC Limit 17", "Net Profit"},
    {"union of explorer values",
     "Select  cb.* FROM OpResult cb Where Op_1 = 2 UNION Select  cb.* FROM OpResult cb Where Op_1 = 4 Order By Op_3",
     "Op_3"},
    {"string rule value", "Select cb.* FROM OpResult cb Where Op_2 = 'B' Order By Op_3 DESC", "Op_3"},
    {"limit with offset", "Select cb.* FROM OpResult cb Limit 5 Offset 3", "ID"},
    {"grouped, by offset", "Select Op_1, count(*) As N, sum(ClosedNetProfit) From OpResult Group By Op_1 Order By Op_1",
     "Op_1"},
    {"expression columns, by offset",
     "Select ID, ClosedNetProfit * 2 As Twice From OpResult Where Op_2 <> 'A' Order By Twice, ID", "ID"},
    {"nothing matches", "Select cb.* FROM OpResult cb Where ClosedNetProfit > 1000", nullptr},
};

} // namespace

// Every statement shows, window by window, exactly the rows the database
// gives when they are read whole, in the statement's order.
TEST_F(ResultRowsFixture, RowsAgreeWithTheStatementReadWhole)
{
    // With 41 rows and windows of 4, the model needs eleven windows, and the last one holds a
    // single row.
    Fill(41);
    for (const ReferenceCase& c : ReferenceCases) {
        SCOPED_TRACE(c.name);
        const QString sql = S(c.sql);
        TasResultTableModel model;
        // Any breach of the item-model contract during SetQuery or the reads aborts the case at
        // once.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.SetWindowRows(4);
        ASSERT_TRUE(model.SetQuery(&db, sql)) << model.ErrorString().toStdString();
        QStringList columns;
        const QVector<QStringList> expected = Reference(sql, &columns);
        // Headings must be the statement's own column names, in the same order.
        EXPECT_EQ(model.FieldNames(), columns);
        const QVector<QStringList> shown = ModelRows(model);
        ASSERT_EQ(shown.size(), expected.size());
        // Content is checked as a set first, so rows that tie on the sort column may come in
        // either order.
        EXPECT_EQ(Sorted(shown), Sorted(expected));
        // Only the ordered column is compared position by position, because rows with equal sort
        // values may legitimately swap.
        if (c.orderedBy) {
            // indexOf returns -1 for a name the statement lacks, which the next assertion rejects.
            const int column = int(columns.indexOf(S(c.orderedBy)));
            ASSERT_GE(column, 0);
            for (int r = 0; r < shown.size(); ++r)
                EXPECT_EQ(shown[r][column], expected[r][column]) << "row " << r;
        }
    }
}

TEST_F(ResultRowsFixture, WholeRowStatementsReadOnlyTheWindowsShown)
{
    // 200 cases keep every filtered result above the 100 rows checked below (e.g. Op_1 >= 2 keeps
    // 150).
    Fill(200);
    struct Case {
        const char* name;
        const char* sql;
        const char* access;
    } cases[] = {
        {"table order", "Select  cb.* FROM OpResult cb", "direct"},
        {"sorted", "Select cb.* FROM OpResult cb Order By ClosedNetProfit DESC", "index"},
        {"filtered", "Select cb.* FROM OpResult cb Where Op_1 >= 2", "index"},
        {"sorted by two columns", "Select cb.* FROM OpResult cb Order By Op_1, ClosedNetProfit DESC", "walk"},
        {"filtered on another column than the sort's", "Select cb.* FROM OpResult cb Where Op_2 <> 'A' Order By Op_3",
         "walk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasResultTableModel model;
        model.SetWindowRows(10);
        ASSERT_TRUE(model.SetQuery(&db, S(c.sql)));
        // The expected access path names which way the source reaches the rows for each kind of
        // statement.
        EXPECT_EQ(model.Source().AccessName().toStdString(), c.access);
        // More than 100 rows with windows of 10 makes the first and last rows fall in different
        // windows.
        ASSERT_GT(model.rowCount(), 100);
        // Reads the last row before the first, so the two reads touch windows at opposite ends of
        // the table.
        const QString last = model.data(model.index(model.rowCount() - 1, 0)).toString();
        const QString first = model.data(model.index(0, 0)).toString();
        EXPECT_FALSE(first.isEmpty());
        EXPECT_FALSE(last.isEmpty());
        // Exactly two window reads means nothing between the two ends was fetched.
        EXPECT_EQ(model.Source().WindowReads(), 2);
        // Rows read again come from the windows kept.
        model.data(model.index(1, 0));
        model.data(model.index(model.rowCount() - 2, 0));
        EXPECT_EQ(model.Source().WindowReads(), 2);
    }
}

// IDs with gaps (rows removed by another program) cannot be counted from
// the first: the rows are then walked in ID order.
TEST_F(ResultRowsFixture, GapsInTheIdsKeepTableOrder)
{
    Fill(30);
    // The results are closed while rows are deleted straight from the file, then reopened, so the
    // model meets a table with gaps.
    db.CloseResults();
    ASSERT_EQ(FileColumn(working, "DELETE FROM OpResult WHERE ID IN (3, 4, 17) RETURNING ID").size(), 3);
    ASSERT_TRUE(db.OpenResults(true, false));
    const QString sql = S("Select  cb.* FROM OpResult cb");
    TasResultTableModel model;
    model.SetWindowRows(4);
    ASSERT_TRUE(model.SetQuery(&db, sql));
    EXPECT_EQ(model.Source().AccessName(), S("walk"));
    EXPECT_EQ(ModelRows(model), Reference(sql));
    // IDs 3, 4 and 17 are gone, so 14 rows (IDs 1, 2 and 5..16) come before ID 18, which puts it
    // at row 14.
    EXPECT_EQ(model.RowOfId(18), 14);
}

TEST_F(ResultRowsFixture, StatementsThatWouldWriteAreRefusedAndTheTableStays)
{
    Fill(12);
    struct Case {
        const char* name;
        const char* sql;
    } cases[] = {
        {"delete", "Delete From OpResult"},
        {"update", "Update OpResult Set ClosedNetProfit = 0"},
        {"drop", "Drop Table OpResult"},
        {"insert through a select", "Insert Into OpResult (Op_1, Op_2, Op_3, ID) Select 9, 'Z', 9, 99"},
        {"a second statement", "Select cb.* From OpResult cb; Delete From OpResult"},
        {"attach", "Attach Database ':memory:' As other"},
        {"pragma that writes", "Pragma user_version = 5"},
        {"misspelt", "Selct * From OpResult"},
    };
    // Snapshot of the table to check after each refused statement.
    const QVector<QStringList> before = Reference(S("Select cb.* From OpResult cb"));
    TasResultTableModel model;
    // One model and one tester serve every case, so each failure must leave the model empty and
    // consistent.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(model.SetQuery(&db, S(c.sql)));
        EXPECT_FALSE(model.ErrorString().isEmpty());
        EXPECT_EQ(model.rowCount(), 0);
        EXPECT_EQ(model.columnCount(), 0);
        // The table must not change, even when a statement runs first and writes only in a second
        // part.
        EXPECT_EQ(Reference(S("Select cb.* From OpResult cb")), before);
    }
    EXPECT_EQ(FileColumn(working, "PRAGMA user_version"), L({"0"}));
    // The column count stays that of the setup (three rule columns and the rest), so the drop and
    // insert attempts changed no schema.
    EXPECT_EQ(db.Schema().ColumnCount(), 3 + 6 + 1);
}

// New rows of a run reach the model as rows added at the end: the view's
// scroll position and selection stay.
TEST_F(ResultRowsFixture, RefreshAddsRowsWithoutResettingTheModel)
{
    Fill(10);
    TasResultTableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The model needs at least one query, even one with no rows, before it can be refreshed.
    ASSERT_TRUE(model.SetQuery(&db, db.SelectAllSql(false, 0)));
    ASSERT_EQ(model.rowCount(), 10);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // A persistent index tracks its row across inserts, so it shows whether the model was reset.
    QPersistentModelIndex selected = model.index(4, 0);

    ASSERT_EQ(db.StoreResult({S("9"), S("X"), S("100")}, {{S("ClosedNetProfit"), 5, 0, 0, 4}}), TasStoreOutcome::Stored);
    ASSERT_EQ(db.StoreResult({S("9"), S("Y"), S("101")}, {{S("ClosedNetProfit"), 6, 0, 0, 4}}), TasStoreOutcome::Stored);
    // The two new cases are stored without CommitPending, and Refresh is still expected to see
    // them.
    ASSERT_TRUE(model.Refresh());
    EXPECT_EQ(model.rowCount(), 12);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserted.count(), 1);
    // rowsInserted carries the parent, first and last rows, here 10 and 11, the two new rows after
    // the first ten.
    EXPECT_EQ(inserted[0][1].toInt(), 10);
    EXPECT_EQ(inserted[0][2].toInt(), 11);
    EXPECT_EQ(selected.row(), 4);
    EXPECT_EQ(model.data(model.index(11, model.ColumnOfField(S("Op_2")))).toString(), S("Y"));

    // A statement that fails now empties the model.
    db.CloseResults();
    EXPECT_FALSE(model.Refresh());
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ResultRowsFixture, StatisticCellsTakeDecimalsAndColoursRulesTakeAliases)
{
    Fill(6);
    TasStatLookup lookup;
    // Visibility row 0 belongs to ClosedNetProfit and row 1 to Net Profit, in the order Fill
    // stored them.
    db.StatVisibility().SetCell(0, TasStatVisibility::ColDec, S("0"));
    db.StatVisibility().SetCell(1, TasStatVisibility::ColDec, S("3"));
    db.StatVisibility().SetCell(1, TasStatVisibility::ColColor, S("Blue/Red"));
    // The lookup holds a copy built from the table, so it must be rebuilt after each change.
    lookup.Rebuild(db.StatVisibility());
    TasResultTableModel model;
    // The C locale fixes '.' as the decimal point in the expected texts.
    model.SetLocale(QLocale::c());
    model.SetLookup(&lookup);
    // The heading key is lowercase yet replaces Op_2's heading, so alias keys match column names
    // in any case.
    model.SetHeadings({{S("op_2"), S("Symbol")}});
    ASSERT_TRUE(model.SetQuery(&db, S("Select ID, Op_2, Op_3, ClosedNetProfit, [Net Profit], [Net Profit_L] "
                                      "From OpResult Where ID In (2, 4, 6) Order By ID")));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), S("Symbol"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), S("Op_3"));
    const auto colour = [&](int row, int column) {
        return TasCellColour(model.data(model.index(row, column), TasResultTableModel::CellColourRole).toInt());
    };
    // ID 2: ClosedNetProfit (37 % 23) - 11 = 3, Net Profit 7 * 100.5.
    EXPECT_EQ(model.RowTexts(0), L({"2", "B", "0.5", "3", "703.500", "0.000"}));
    EXPECT_EQ(colour(0, 3), TasCellColour::Green);
    // Under Blue/Red a positive Net Profit is blue; the ID column is no statistic and keeps the
    // default colour.
    EXPECT_EQ(colour(0, 4), TasCellColour::Blue);
    EXPECT_EQ(colour(0, 0), TasCellColour::Default);
    // ID 4: ClosedNetProfit 8, no Net Profit.
    EXPECT_EQ(model.RowTexts(1), L({"4", "A", "1.5", "8", "", ""}));
    // An empty statistic cell gets no colour.
    EXPECT_EQ(colour(1, 4), TasCellColour::Default);
    // ID 6: ClosedNetProfit (5 * 37 % 23) - 11 = -10.
    EXPECT_EQ(model.RowTexts(2), L({"6", "C", "2.5", "-10", "502.500", "0.000"}));
    // Row 0 keeps its default colour scheme, so the negative value is red.
    EXPECT_EQ(colour(2, 3), TasCellColour::Red);

    db.StatVisibility().SetCell(0, TasStatVisibility::ColDec, S("1"));
    lookup.Rebuild(db.StatVisibility());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // After the lookup is rebuilt, LookupChanged must announce it as one dataChanged, and the next
    // read must use the new decimals.
    model.LookupChanged();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(2, 3)).toString(), S("-10.0"));
}
