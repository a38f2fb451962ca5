/*
 * Round-trips grid and query view settings through TasKeyValueList. A TDBGridVisualSnapshot saves
 * its ready flag, row height and each column's width, filter and order under a caller's prefix,
 * and reads them back. Missing or damaged entries take defaults. TasQuickQuerySettings and
 * TasAdvanceQuerySettings add keys of their own, and each nests a grid snapshot of its own under
 * its prefix.
 */
#include "project/keyvaluelist.h"
#include "results/advancequerysettings.h"
#include "results/dbgridvisualsnapshot.h"
#include "results/quickquerysettings.h"

#include <gtest/gtest.h>

TEST(GridVisualSnapshot, SavedUnderItsPrefixAndReadBack)
{
    TDBGridVisualSnapshot snapshot;
    // Capture takes the row height and one width per column, and reports whether it recorded them.
    ASSERT_TRUE(snapshot.Capture(24, {50, 100, 120}));
    snapshot.Columns[1].Filter = QStringLiteral(">= 0");
    snapshot.Columns[1].Order = -2;
    TasKeyValueList list;
    snapshot.Save(list, QStringLiteral("AllResultsTable_"));
    // Keys follow the write order: the header keys, then for each column its width, its filter
    // only when not empty, and its order.
    EXPECT_EQ(list.Lines(),
              QStringList({"AllResultsTable_Ready=1", "AllResultsTable_RowHeight=24", "AllResultsTable_ColCount=3",
                           "AllResultsTable_Col_0_ColumnWidth=50", "AllResultsTable_Col_0_Order=0",
                           "AllResultsTable_Col_1_ColumnWidth=100", "AllResultsTable_Col_1_Filter=>= 0",
                           "AllResultsTable_Col_1_Order=-2", "AllResultsTable_Col_2_ColumnWidth=120",
                           "AllResultsTable_Col_2_Order=0"}));

    TDBGridVisualSnapshot read;
    read.CapturingEnabled = false;
    // CapturingEnabled is set to false first, to show that Load leaves that flag untouched.
    read.Load(list, QStringLiteral("AllResultsTable_"));
    EXPECT_TRUE(read.Ready);
    EXPECT_FALSE(read.CapturingEnabled) << "loading leaves capturing as it was";
    EXPECT_EQ(read.RowHeight, 24);
    ASSERT_EQ(read.Columns.size(), 3);
    EXPECT_EQ(read.Columns[1].ColumnWidth, 100);
    EXPECT_EQ(read.Columns[1].Filter, QStringLiteral(">= 0"));
    EXPECT_EQ(read.Columns[1].Order, -2);

    // Capturing keeps each column's order and criterion.
    read.CapturingEnabled = true;
    // New widths are taken while column 1 keeps its saved order of -2.
    ASSERT_TRUE(read.Capture(21, {60, 70}));
    EXPECT_EQ(read.Columns[1].Order, -2);
    read.Applying = true;
    EXPECT_FALSE(read.Capture(21, {1})) << "not while applying";
}

TEST(GridVisualSnapshot, MissingAndDamagedValuesTakeDefaults)
{
    struct Case {
        const char* name;
        const char* text;
        bool ready;
        int rowHeight;
        int columns;
        int firstWidth;
    } cases[] = {
        {"nothing saved", "", false, 21, 0, 0},
        {"no columns is not ready", "P_Ready=1\r\nP_ColCount=0\r\n", false, 21, 0, 0},
        {"missing widths", "P_Ready=1\r\nP_RowHeight=x\r\nP_ColCount=2\r\n", true, 21, 2, 80},
        {"a count beyond the keys held", "P_Ready=1\r\nP_ColCount=900000000\r\n", false, 21, 0, 0},
    };
    // An empty list stays not ready with row height 21. A column count of 0 is not ready. An
    // unreadable RowHeight falls back to 21 and a missing width to 80. A count beyond the keys
    // present is rejected whole, leaving no columns.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TasKeyValueList list;
        // The text is read as CRLF-separated key=value lines.
        list.SetText(QString::fromUtf8(c.text));
        TDBGridVisualSnapshot snapshot;
        snapshot.Load(list, QStringLiteral("P_"));
        EXPECT_EQ(snapshot.Ready, c.ready);
        EXPECT_EQ(snapshot.RowHeight, c.rowHeight);
        ASSERT_EQ(snapshot.Columns.size(), c.columns);
        if (c.columns > 0) {
            EXPECT_EQ(snapshot.Columns[0].ColumnWidth, c.firstWidth);
        }
    }
}

TEST(QueryViewSettings, QuickAndAdvanceQueryKeysRoundTrip)
{
    TasQuickQuerySettings quick;
    quick.LimitRecords = true;
    quick.LimitValue = 25;
    quick.AutoUpdate = false;
    quick.Table.Capture(21, {40});
    TasAdvanceQuerySettings advance;
    advance.AutoUpdate = true;
    advance.StoredSql = {QStringLiteral("Select cb.*"), QStringLiteral("From OpResult cb")};
    TasKeyValueList list;
    quick.Save(list, QStringLiteral("DefEasyQuery_"));
    advance.Save(list, QStringLiteral("DefAdvQuery_"));
    // Quick settings write under ERanking and ERankingTable. Advance settings write under
    // AdvQuery, AdvQueryTable and AdvQuerySQL, whose SQL lines are counted and numbered from 1.
    for (const char* key : {"DefEasyQuery_ERanking_LimitRec", "DefEasyQuery_ERanking_LimitRecValue",
                            "DefEasyQuery_ERanking_AutoUpdate", "DefEasyQuery_ERankingTable_ColCount",
                            "DefAdvQuery_AdvQuery_AutoUpdate", "DefAdvQuery_AdvQuerySQL_LineCount",
                            "DefAdvQuery_AdvQuerySQL_Line_1", "DefAdvQuery_AdvQueryTable_Ready"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(list.Contains(QString::fromUtf8(key)));
    }

    TasQuickQuerySettings quickRead;
    quickRead.Load(list, QStringLiteral("DefEasyQuery_"));
    EXPECT_TRUE(quickRead.LimitRecords);
    EXPECT_EQ(quickRead.LimitValue, 25);
    EXPECT_FALSE(quickRead.AutoUpdate);
    // The quick settings' own table snapshot round-trips with them.
    EXPECT_EQ(quickRead.Table.Columns.size(), 1);
    TasAdvanceQuerySettings advanceRead;
    advanceRead.Load(list, QStringLiteral("DefAdvQuery_"));
    EXPECT_TRUE(advanceRead.AutoUpdate);
    EXPECT_EQ(advanceRead.StoredSql, advance.StoredSql);

    // An empty project: the defaults.
    TasQuickQuerySettings quickDefault;
    // Without any keys: no record limit, a limit value of 100 and auto-update on.
    quickDefault.Load(TasKeyValueList(), QStringLiteral("DefEasyQuery_"));
    EXPECT_FALSE(quickDefault.LimitRecords);
    EXPECT_EQ(quickDefault.LimitValue, 100);
    EXPECT_TRUE(quickDefault.AutoUpdate);
    // ReadLimit trims spaces and gives 100 for any text that is not a whole number.
    EXPECT_EQ(TasQuickQuerySettings::ReadLimit(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(TasQuickQuerySettings::ReadLimit(QStringLiteral("4x")), 100);
}
