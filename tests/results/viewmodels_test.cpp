/*
 * Runs the results view models over real tables, each under a fatal QAbstractItemModelTester. The
 * statistics-visibility model edits a TasStatVisibility in place and reports checkbox changes
 * through SideToggled. The Quick Query filter model keeps per-column criteria and sort marks
 * across a change of columns, and TasQuickQueryBuilder turns them into SQL. The value list reads
 * one rule's distinct values from the results database and turns the checked ones into quoted
 * literals for the explorer.
 */
#include "resultsfixture.h"

#include "results/opvaluelistmodel.h"
#include "results/quickquerybuilder.h"
#include "results/quickqueryfiltermodel.h"
#include "results/resulttablemodel.h"
#include "results/statvisibility.h"
#include "results/statvisibilitymodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

namespace {

using Tester = QAbstractItemModelTester;
// Fatal mode stops the test at the first breach of the item-model contract instead of only logging
// it.
constexpr auto Fatal = QAbstractItemModelTester::FailureReportingMode::Fatal;

// Reads one column top to bottom so that a whole column can be compared with one list.
QStringList ColumnTexts(const TasStatVisibility& table, int column)
{
    QStringList texts;
    for (int row = 0; row < table.RowCount(); ++row)
        texts << table.Cell(row, column);
    return texts;
}

} // namespace

TEST(StatVisibilityModel, ChecksTogglesAndTargets)
{
    TasStatVisibility table;
    table.Fill({S("NetProfit"), S("Trades")}, true);
    TasStatVisibilityModel model;
    Tester tester(&model, Fatal);
    model.SetTable(&table);
    // Fill with walk-forward on gives NetProfit, Trades, NetProfit_W and Trades_W.
    ASSERT_EQ(model.rowCount(), 4);

    QSignalSpy toggled(&model, &TasStatVisibilityModel::SideToggled);
    ASSERT_TRUE(model.setData(model.index(1, TasStatVisibility::ColL), Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_EQ(table.Cell(1, TasStatVisibility::ColL), S("F"));
    ASSERT_EQ(toggled.count(), 1);
    // The third signal argument carries the new state: false for the box just unchecked.
    EXPECT_EQ(toggled[0][2].toBool(), false);
    // The Statistics column holds the names and refuses edits.
    EXPECT_FALSE(model.setData(model.index(1, TasStatVisibility::ColStatistics), S("X")));
    // Decimals are stored trimmed, so " 3 " becomes "3".
    ASSERT_TRUE(model.setData(model.index(0, TasStatVisibility::ColDec), S(" 3 ")));
    EXPECT_EQ(table.Cell(0, TasStatVisibility::ColDec), S("3"));

    // The first row decides: not "T" turns all to "T", else all to "F".
    table.SetCell(0, TasStatVisibility::ColB, S("F"));
    model.ToggleAll(TasStatVisibility::ColB);
    EXPECT_EQ(ColumnTexts(table, TasStatVisibility::ColB), L({"T", "T", "T", "T"}));
    model.ToggleAll(TasStatVisibility::ColB);
    EXPECT_EQ(ColumnTexts(table, TasStatVisibility::ColB), L({"F", "F", "F", "F"}));
    model.ToggleAll(TasStatVisibility::ColDelete);
    EXPECT_EQ(ColumnTexts(table, TasStatVisibility::ColDelete), L({"F", "F", "F", "F"})) << "no v button there";

    // A cell maps to the row's name plus its side's suffix, and walk-forward rows put L or S after
    // their W, so Trades_W in column S gives Trades_WS.
    EXPECT_EQ(model.TargetColumn(1, TasStatVisibility::ColL), S("Trades_L"));
    EXPECT_EQ(model.TargetColumn(2, TasStatVisibility::ColB), S("NetProfit_W"));
    EXPECT_EQ(model.TargetColumn(3, TasStatVisibility::ColS), S("Trades_WS"));
}

TEST(QuickQueryFilterModel, CriteriaFollowTheirColumnsAndHeadingsCarryMarks)
{
    TasQuickQueryFilterModel model;
    Tester tester(&model, Fatal);
    // The first list holds the fields and the second the headings, so column 0 (Op_1) is headed
    // Length.
    model.SyncColumns(L({"Op_1", "A", "B", "C"}), L({"Length", "A", "B", "C"}));
    QSignalSpy edited(&model, &TasQuickQueryFilterModel::CriterionEdited);
    ASSERT_TRUE(model.setData(model.index(TasQuickQueryFilterModel::CriterionRow, 3), S(">= 0")));
    EXPECT_EQ(edited.count(), 1);
    // Sort orders come only from heading clicks, never from typing into OrderRow.
    EXPECT_FALSE(model.setData(model.index(TasQuickQueryFilterModel::OrderRow, 3), S("1"))) << "orders are clicked";
    model.ClickHeading(2, false);
    model.ClickHeading(2, false);
    // After two clicks, B is first in the order, descending, and its heading carries a
    // down-pointing triangle.
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), S("B \u25BC"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), S("Length"));

    // Column A went away (a restructure): B and C keep their own settings.
    model.SyncColumns(L({"Op_1", "B", "C"}), L({"Length", "B", "C"}));
    ASSERT_EQ(model.columnCount(), 3);
    // Settings follow the field, not the index: B moved from column 2 to column 1 and kept its
    // order and mark.
    EXPECT_EQ(model.Columns()[1].OrderText, S("1"));
    EXPECT_EQ(model.Columns()[1].Mark, TasSortMark::Descending);
    EXPECT_EQ(model.Columns()[2].Criterion, S(">= 0"));
    EXPECT_EQ(TasQuickQueryBuilder::Build(S("Select  cb.* FROM OpResult cb"), -1, model.Columns()).toStdString(),
              "Select  cb.* FROM OpResult cb Where C >= 0 Order By B DESC");

    model.ClearCriteria();
    EXPECT_TRUE(model.Columns()[2].Criterion.isEmpty());
    EXPECT_EQ(model.Columns()[1].OrderText, S("1")) << "sort orders stay";
}

// The explorer lists a rule's values once each, in order, and narrows the
// Quick Query to the checked ones; a text value is quoted so that it can
// only ever be compared.
TEST_F(ResultsFixture, OpExplorerValuesNarrowTheQuickQuery)
{
    UseSetup({otInteger, otString});
    // Six stored rows hold four distinct symbols, two of them with quote characters, to test both
    // the once-each listing and the quoting.
    const char* symbols[] = {"EUR", "O'Neil", "x\" or \"1\"=\"1", "EUR", "USD", "O'Neil"};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S(symbols[i])}, Stats(L({"NetProfit"}), i)), TasStoreOutcome::Stored);
    ASSERT_TRUE(db.CommitPending());

    TasOpValueListModel values;
    Tester tester(&values, Fatal);
    ASSERT_TRUE(values.SetRule(&db, 2));
    // The values come back in ascending text order: EUR, O'Neil, USD, then the lowercase string
    // with double quotes at index 3.
    ASSERT_EQ(values.rowCount(), 4);
    EXPECT_EQ(values.ValueAt(0), S("EUR"));
    EXPECT_EQ(values.ValueAt(1), S("O'Neil"));
    // A literal is single-quoted, with any inner single quote doubled.
    EXPECT_EQ(values.LiteralAt(1), S("'O''Neil'"));

    // Builds the query from the explorer alone, with no column criteria, and returns the sorted
    // Op_2 values so that row order does not matter.
    auto rowsOf = [&](const TasQuickQueryExplorer& explorer) {
        TasResultTableModel model;
        const QString sql = TasQuickQueryBuilder::Build(db.SelectAllSql(false, 0), -1, {}, explorer);
        EXPECT_TRUE(model.SetQuery(&db, sql)) << sql.toStdString() << ": " << model.ErrorString().toStdString();
        QStringList symbolsShown;
        for (int r = 0; r < model.rowCount(); ++r)
            symbolsShown << model.data(model.index(r, model.ColumnOfField(S("Op_2")))).toString();
        symbolsShown.sort();
        return symbolsShown;
    };
    TasQuickQueryExplorer explorer;
    explorer.Rule = 2;
    explorer.HasCurrent = true;
    explorer.CurrentLiteral = values.LiteralAt(1);
    // Current mode keeps only the rows holding the current value: both O'Neil rows.
    EXPECT_EQ(rowsOf(explorer), L({"O'Neil", "O'Neil"}));
    explorer.CurrentLiteral = values.LiteralAt(3);
    EXPECT_EQ(values.ValueAt(3), S("x\" or \"1\"=\"1"));
    EXPECT_EQ(rowsOf(explorer), L({"x\" or \"1\"=\"1"}));

    values.SetChecked(0, true);
    values.SetChecked(3, true);
    explorer.ExplorerMode = TasQuickQueryExplorer::Mode::CheckedItems;
    // CheckedItems mode takes every checked literal: EUR twice and the double-quoted string once.
    explorer.CheckedLiterals = values.CheckedLiterals();
    EXPECT_EQ(rowsOf(explorer), L({"EUR", "EUR", "x\" or \"1\"=\"1"}));

    // New values arrive; the checks stay with their values.
    ASSERT_EQ(db.StoreResult({S("9"), S("AAA")}, Stats(L({"NetProfit"}))), TasStoreOutcome::Stored);
    ASSERT_TRUE(values.Refill());
    // AAA sorts first, so EUR moves to index 1 and the double-quoted string to index 4, and their
    // checks move with them.
    EXPECT_EQ(values.rowCount(), 5);
    EXPECT_FALSE(values.IsChecked(0));
    EXPECT_TRUE(values.IsChecked(1));
    EXPECT_TRUE(values.IsChecked(4));
    ASSERT_TRUE(values.SetRule(&db, 1));
    EXPECT_TRUE(values.CheckedLiterals().isEmpty()) << "another rule starts unchecked";
    // Rule 1 holds the integer texts 0 to 5 and 9: seven values.
    EXPECT_EQ(values.rowCount(), 7);
}
