/*
 * Tests TasResultTextTable, which reads a statement's rows as texts in one of two modes. AsGrids
 * rounds statistics the way the result grid does, and Full gives the database's own texts. The
 * fixture stores two cases, one of them all zeros with a tiny loss. The tests check decimals taken
 * from the visibility table, whole numbers for counts and computed integers, two decimals for
 * computed fractions, and that empty values and rule values stay as they are. They also check that
 * a failed read leaves the table empty and that the table matches a TasResultTableModel grid cell
 * for cell.
 */
#include "resultsfixture.h"

#include "results/resulttablemodel.h"
#include "results/resulttexttable.h"
#include "results/statvisibility.h"

namespace {

// Two cases with a money amount, a percent and a count, over an Integer and
// a Real rule. The host's type numbers say nothing to the table (a count is
// known by its name), so they are all 4 here.
class ResultTextTableFixture : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        // The long-digit values show how rounding works: NetProfit 6414.19921999999 becomes
        // 6414.20 and NetProfit_L 6000.126 becomes 6000.13.
        const QVector<TasStatRecord> first = {{S("NetProfit"), 6414.19921999999, 6000.126, 414.07421999999, 4},
                                              {S("PercentProfitable"), 51.7241379310345, 50, 53.3333333333333, 4},
                                              {S("TotalTrades"), 29, 14, 15, 4}};
        // NetProfit -0.004 must round to "0.00" with no minus sign, and the zero percent and count
        // must still be formatted.
        const QVector<TasStatRecord> second = {{S("NetProfit"), -0.004, -0.5, 0.496, 4},
                                               {S("PercentProfitable"), 0, 0, 0, 4},
                                               {S("TotalTrades"), 0, 0, 0, 4}};
        // Rule texts "5" and "2.125" are given per rule in order, Integer first and then Real.
        ASSERT_EQ(db.StoreResult({S("5"), S("2.125")}, first), TasStoreOutcome::Stored);
        ASSERT_EQ(db.StoreResult({S("10"), S("0.5")}, second), TasStoreOutcome::Stored);
        ASSERT_TRUE(db.CommitPending());
    }

    QVector<QStringList> Read(const char* sql, TasResultTextTable::Numbers numbers)
    {
        TasResultTextTable table;
        QString error;
        // A failed read is reported, but the fixture still returns whatever rows the table holds.
        EXPECT_TRUE(table.Read(db, S(sql), numbers, &error)) << error.toStdString();
        return table.Rows();
    }
};

} // namespace

TEST_F(ResultTextTableFixture, StatisticsAreRoundedAsInTheGridsOtherColumnsStay)
{
    struct Case {
        const char* name;
        const char* sql;
        QVector<QStringList> rows;
    };
    // Worked values: Avg(NetProfit) = (6414.19922 - 0.004) / 2 ≈ 3207.0976, which gives 3207.10;
    // Max(Op_2) * 1.5 = 2.125 * 1.5 = 3.1875, which gives 3.19.
    const Case cases[] = {
        {"money and percent take two decimals", "Select NetProfit, NetProfit_L, PercentProfitable From OpResult",
         {L({"6414.20", "6000.13", "51.72"}), L({"0.00", "-0.50", "0.00"})}},
        {"counts are whole numbers", "Select TotalTrades, TotalTrades_L, TotalTrades_S From OpResult",
         {L({"29", "14", "15"}), L({"0", "0", "0"})}},
        {"ID and rule values are shown as stored", "Select ID, Op_1, Op_2 From OpResult",
         {L({"1", "5", "2.125"}), L({"2", "10", "0.5"})}},
        {"computed whole numbers stay whole", "Select Count(*), Max(TotalTrades) As Most From OpResult",
         {L({"2", "29"})}},
        {"computed fractions take two decimals", "Select Avg(NetProfit) As Mean, Max(Op_2) * 1.5 From OpResult",
         {L({"3207.10", "3.19"})}},
        {"an empty value stays empty", "Select NetProfit, Null As Blank From OpResult Where ID = 2",
         {L({"0.00", ""})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Read(c.sql, TasResultTextTable::Numbers::AsGrids), c.rows);
    }
}

TEST_F(ResultTextTableFixture, DecimalsFollowTheVisualOptions)
{
    TasStatVisibility& visual = db.StatVisibility();
    // Checks the defaults first: NetProfit has 2 decimals and TotalTrades, a count, has 0.
    ASSERT_EQ(visual.Cell(0, TasStatVisibility::ColStatistics), S("NetProfit"));
    EXPECT_EQ(visual.Cell(0, TasStatVisibility::ColDec), S("2"));
    EXPECT_EQ(visual.Cell(2, TasStatVisibility::ColDec), S("0")) << "a count";
    // The changed decimals reach Read without a lookup being built here, so Read takes the
    // visibility table as it stands.
    visual.SetCell(0, TasStatVisibility::ColDec, S("4"));
    visual.SetCell(2, TasStatVisibility::ColDec, S("1"));
    EXPECT_EQ(Read("Select NetProfit, TotalTrades From OpResult Where ID = 1", TasResultTextTable::Numbers::AsGrids),
              QVector<QStringList>{L({"6414.1992", "29.0"})});
}

TEST_F(ResultTextTableFixture, FullNumbersAreTheDatabasesTexts)
{
    const char* sql = "Select NetProfit, PercentProfitable, TotalTrades, Op_2 From OpResult";
    const QVector<QStringList> full = Read(sql, TasResultTextTable::Numbers::Full);
    // Full mode must give exactly the texts the fixture's own database read gives.
    EXPECT_EQ(full, Rows(S(sql)));
    ASSERT_FALSE(full.isEmpty());
    // Full mode keeps the digits past the grid's rounding.
    EXPECT_TRUE(full[0][0].startsWith(S("6414.1992199999"))) << full[0][0].toStdString();
}

TEST_F(ResultTextTableFixture, AStatementThatFailsLeavesTheTableEmpty)
{
    TasResultTextTable table;
    QString error;
    // The same table object is reused, so a failure must also clear what an earlier read left.
    for (const TasResultTextTable::Numbers numbers :
         {TasResultTextTable::Numbers::AsGrids, TasResultTextTable::Numbers::Full}) {
        EXPECT_FALSE(table.Read(db, S("Select NoSuchColumn From OpResult"), numbers, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(table.Columns().isEmpty());
        EXPECT_TRUE(table.Rows().isEmpty());
    }
}

TEST_F(ResultTextTableFixture, TheTableIsWhatAResultGridShows)
{
    const QString sql = S("Select ID, Op_1, Op_2, NetProfit, NetProfit_S, PercentProfitable, TotalTrades, "
                          "NetProfit / 3 As Third From OpResult Order By NetProfit");
    TasStatLookup lookup;
    lookup.Rebuild(db.StatVisibility());
    TasResultTableModel grid;
    grid.SetLookup(&lookup);
    // Grid and table must use the same locale, or the decimal separators would differ.
    grid.SetLocale(db.ValueFormat().Locale());
    ASSERT_TRUE(grid.SetQuery(&db, sql)) << grid.ErrorString().toStdString();
    QVector<QStringList> shown;
    for (int row = 0; row < grid.rowCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < grid.columnCount(); ++column)
            texts << grid.data(grid.index(row, column)).toString();
        shown << texts;
    }
    TasResultTextTable table;
    ASSERT_TRUE(table.Read(db, sql, TasResultTextTable::Numbers::AsGrids));
    EXPECT_EQ(table.Columns(), grid.FieldNames());
    EXPECT_EQ(table.Rows(), shown);
    ASSERT_EQ(shown.size(), 2);
    // Ordered by NetProfit, ID 1 comes second; NetProfit / 3 ≈ 2138.0664 rounds to 2138.07.
    EXPECT_EQ(shown[1], L({"1", "5", "2.125", "6414.20", "414.07", "51.72", "29", "2138.07"}));
}
