/*
 * Drives the All Results frame and the visual options frame through ViewsFixture as a user would.
 * Each test stores result rows with Store, shows a frame and reopens the database queries so the
 * grid's model loads them. It then clicks, types or triggers actions and checks the model's text,
 * colours and SQL, the clipboard, or the signals the fixture records. The visual options table and
 * the results grid share the statistic visibility settings, so a change in one shows up as hidden
 * or reformatted columns in the other. The grid's sort is checked through the frame's settings by
 * writing them to a key/value list, resetting them and reading them back.
 */
#include "viewsfixture.h"

#include "gui/results/allresultsframe.h"
#include "gui/results/visualoptionsframe.h"
#include "project/keyvaluelist.h"
#include "results/statvisibility.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// Looks up a column by field name so no test depends on the grid's column order; the restructure
// test treats -1 as "the field is gone".
int Column(TResultGrid& grid, const char* field)
{
    return grid.Model().ColumnOfField(S(field));
}

} // namespace

TEST_F(ViewsFixture, AllResultsShowsFormattedRowsCopiesAndActivates)
{
    Store(0, 60);
    TAllResultsFrame* frame = views->AllResultsFrame();
    Show(frame);
    // Reopened after Store so the grid's model reads the 60 stored rows that the row count below
    // checks.
    db.ReopenAllQueries();
    auto* grid = Find<TResultGrid>(frame, "DBGrid_AllResults");
    // In Fatal mode the tester aborts the test as soon as the model breaks a model rule during any
    // later step, including the clicks and the copy.
    QAbstractItemModelTester tester(&grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(grid->Model().rowCount(), 60);
    EXPECT_EQ(grid->Model().headerData(1, Qt::Horizontal).toString(), S("Symbol"));
    EXPECT_EQ(grid->columnWidth(Column(*grid, "Op_1")), 100) << "text columns take String Col Width";
    EXPECT_EQ(grid->columnWidth(Column(*grid, "ID")), 50);

    // Case 0: ClosedNetProfit (0 - 20) * 123.4567 shown with two decimals, in red.
    const QModelIndex profit = grid->Model().index(0, Column(*grid, "ClosedNetProfit"));
    // The raw value is -2469.134; the two-decimal format cuts it to -2469.13, and the visual
    // options test later shows -2469 at zero decimals.
    EXPECT_EQ(profit.data().toString(), S("-2469.13"));
    EXPECT_EQ(profit.data(Qt::ForegroundRole).value<QColor>(), QColor(0xFF, 0, 0));

    // Double-click activates the row's case by its ID.
    const QModelIndex third = grid->Model().index(2, 0);
    const QRect cell = grid->visualRect(third);
    // The single click makes the cell current before the double-click; row index 2 holds the case
    // whose ID is 3, which is what the fixture records in activated.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(activated, QStringList{S("3")});

    // Ctrl+C copies the selected rows with headings, as shown.
    grid->selectRow(0);
    grid->selectionModel()->select(grid->Model().index(1, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // NetProfit_L is hidden only in the view, so the heading checks below show that the copy
    // follows the shown columns rather than the model's.
    grid->setColumnHidden(Column(*grid, "NetProfit_L"), true);
    QTest::keySequence(grid, QKeySequence::Copy);
    const QStringList lines = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    // Split on '\n' gives the heading line, the two selected rows and an empty last element,
    // because the copied text ends with a line break.
    ASSERT_EQ(lines.size(), 4) << "headings, two rows and the last line end";
    EXPECT_TRUE(lines[0].startsWith(S("Op_1\tSymbol\tOp_3\tClosedNetProfit\t")));
    EXPECT_FALSE(lines[0].contains(S("\tNetProfit_L\t")));
    EXPECT_TRUE(lines[0].contains(S("\tNetProfit_S\t")));
    // The copied profit is the shown text -2469.13 rather than the raw value.
    EXPECT_TRUE(lines[1].startsWith(S("10\tEUR/USD\t0\t-2469.13\t")));

    // The pop-up menu: the export items and Copy.
    auto* menu = Find<QMenu>(frame, "PM_AllResults");
    // Emitting aboutToShow runs the frame's update of the actions without opening the menu; a
    // disabled action would carry " (off)", so the expected list asserts all three are enabled.
    emit menu->aboutToShow();
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text() + (action->isEnabled() ? S("") : S(" (off)"));
    EXPECT_EQ(items, QStringList({"Export Table To Excel", "Export Table To Text File", "Copy"}));
    grid->selectRow(5);
    Screenshot(frame, "views-all-results");
}

// During a run the grid keeps its scroll position and the selected row as
// rows arrive.
TEST_F(ViewsFixture, RefreshDuringARunKeepsPlaceAndSelection)
{
    Store(0, 80);
    TAllResultsFrame* frame = views->AllResultsFrame();
    // A 700 by 300 window makes 80 rows need scrolling, which the check on scroll below guards.
    Show(frame, 700, 300);
    db.ReopenAllQueries();
    auto* grid = Find<TResultGrid>(frame, "DBGrid_AllResults");
    // Row 40 is put at the top and row 42, the case with ID 43, is selected, so both the scroll
    // value and the selection have something to keep.
    grid->scrollTo(grid->Model().index(40, 0), QAbstractItemView::PositionAtTop);
    grid->selectRow(42);
    const int scroll = grid->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);

    // Ten more rows arrive as during a run, and RefreshViews reloads the grid with them.
    Store(80, 10);
    views->RefreshViews();
    EXPECT_EQ(grid->Model().rowCount(), 90);
    EXPECT_EQ(grid->verticalScrollBar()->value(), scroll);
    ASSERT_EQ(grid->selectionModel()->selectedRows().size(), 1);
    // IdText turns the selected row back into its case ID, so the check holds even if the selected
    // row's index differs after the reload.
    EXPECT_EQ(grid->IdText(grid->selectionModel()->selectedRows().first().row()), S("43"));
}

TEST_F(ViewsFixture, VisualTabShowsHidesAndFormatsColumns)
{
    Store(0, 30);
    TVisualOptionsFrame* visual = views->VisualFrame();
    TAllResultsFrame* all = views->AllResultsFrame();
    Show(visual, 700, 420);
    db.ReopenAllQueries();
    auto* table = Find<QTableView>(visual, "Grid_StatVisibility");
    // One row per statistic; row 1 is NetProfit and row 2 is TotalTrades, which the restructure
    // test below relies on.
    ASSERT_EQ(table->model()->rowCount(), 5);
    TResultGrid& grid = all->Grid();

    // With room to spare the grid is as wide as its columns, its scroll bar
    // beside the last one rather than at the far side of the tab.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Posted layout requests are handled first so the widths measured are the final ones.
    const int columns = table->horizontalHeader()->length();
    EXPECT_GE(table->viewport()->width(), columns);
    // Upper bound: the header length plus both frame borders plus one vertical scroll bar.
    EXPECT_LE(table->width(), columns + 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width());

    // Clicking "L" of NetProfit hides NetProfit_L in the grids.
    const QModelIndex netProfitLong = table->model()->index(1, TasStatVisibility::ColL);
    // setData with CheckStateRole is the path a click on the check box takes; true means the model
    // accepted it.
    ASSERT_TRUE(table->model()->setData(netProfitLong, Qt::Unchecked, Qt::CheckStateRole));
    EXPECT_TRUE(grid.isColumnHidden(Column(grid, "NetProfit_L")));
    EXPECT_FALSE(grid.isColumnHidden(Column(grid, "NetProfit_S")));

    // The "v" over "S": the first row is "T", so every S becomes "F".
    Find<QPushButton>(visual, "Button_ToggleAll_Short")->click();
    // Statistics other than NetProfit lose their _S columns too, showing that the button acts on
    // the whole S column.
    for (const char* field : {"ClosedNetProfit_S", "MaxDrawdown_S"})
        EXPECT_TRUE(grid.isColumnHidden(Column(grid, field))) << field;
    // Now the first row is "F", so the second click turns every S back to "T".
    Find<QPushButton>(visual, "Button_ToggleAll_Short")->click();
    EXPECT_FALSE(grid.isColumnHidden(Column(grid, "MaxDrawdown_S")));

    // New decimals take effect when the tab is left.
    ASSERT_TRUE(table->model()->setData(table->model()->index(0, TasStatVisibility::ColDec), S("0")));
    Screenshot(visual, "views-visual");
    // Hiding the visual frame counts as leaving the tab: -2469.134 at zero decimals gives -2469.
    visual->hide();
    EXPECT_EQ(grid.Model().index(0, Column(grid, "ClosedNetProfit")).data().toString(), S("-2469"));

    // "String Col Width" sets the width of the text columns.
    visual->show();
    auto* width = Find<QLineEdit>(visual, "Edit_StringCol_Width");
    width->setText(S("140"));
    // setText does not emit editingFinished, so it is emitted here; stringWidth is where the
    // fixture records the saved width.
    emit width->editingFinished();
    EXPECT_EQ(stringWidth, S("140"));
    EXPECT_EQ(grid.columnWidth(Column(grid, "Op_2")), 140);
}

TEST_F(ViewsFixture, RestructureRemovesTheMarkedStatistics)
{
    Store(0, 12);
    TVisualOptionsFrame* visual = views->VisualFrame();
    Show(visual, 700, 420);
    db.ReopenAllQueries();
    // Restructured carries the status line as its first argument.
    QSignalSpy told(visual, &TVisualOptionsFrame::Restructured);
    // With nothing marked Delete the button reports through Restructured and asks no question.
    Find<QPushButton>(visual, "Button_RestructureDB")->click();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.last().at(0).toString(), S("No statistic is marked Delete: the results were left as they are"));
    EXPECT_TRUE(dialog.Questions().isEmpty());
    auto* table = Find<QTableView>(visual, "Grid_StatVisibility");
    // Marks row 2, TotalTrades, for deletion.
    ASSERT_TRUE(table->model()->setData(table->model()->index(2, TasStatVisibility::ColDelete), Qt::Checked,
                                        Qt::CheckStateRole));

    // While running is set, the refusal is a dialog question and Restructured is not emitted, so
    // told stays at 1.
    running = true;
    Find<QPushButton>(visual, "Button_RestructureDB")->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions().last().Text, S("Cannot restructure database while optimizing"));
    running = false;
    // Yes is queued for the confirmation question the next click asks.
    dialog.Answer(MessageResult::Yes);
    Find<QPushButton>(visual, "Button_RestructureDB")->click();
    EXPECT_EQ(dialog.Questions().last().Text, S("Restructure database is very time consuming. Continue?"));
    ASSERT_EQ(told.size(), 2) << "the refusal while running is a message, not a status line";
    EXPECT_EQ(told.last().at(0).toString(), S("Results restructured: TotalTrades removed"));
    // Five statistics less one leave four rows; the grid keeps all 12 cases but both TotalTrades
    // columns are gone.
    EXPECT_EQ(table->model()->rowCount(), 4);
    TResultGrid& grid = views->AllResultsFrame()->Grid();
    EXPECT_EQ(grid.Model().rowCount(), 12);
    EXPECT_EQ(Column(grid, "TotalTrades"), -1);
    EXPECT_EQ(Column(grid, "TotalTrades_S"), -1);
    EXPECT_GE(Column(grid, "PercentProfitable"), 0);
}

TEST_F(ViewsFixture, AllResultsHeadingClickSortsThenSortsDescendingAndTheLayoutKeepsIt)
{
    Store(0, 30);
    TAllResultsFrame* frame = views->AllResultsFrame();
    Show(frame);
    db.ReopenAllQueries();
    auto* grid = Find<TResultGrid>(frame, "DBGrid_AllResults");
    QAbstractItemModelTester tester(&grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Scrolls first because sectionViewportPosition is relative to the visible part of the header;
    // the click lands in the middle of the section.
    auto clickHeading = [&](const char* field) {
        QHeaderView* header = grid->horizontalHeader();
        const int column = Column(*grid, field);
        grid->scrollTo(grid->Model().index(0, column));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                                 header->height() / 2));
    };
    // Reads the unformatted values, so the order check compares numbers rather than the
    // two-decimal text.
    auto values = [&](const char* field) {
        QVector<double> column;
        for (int r = 0; r < grid->Model().rowCount(); ++r)
            column << grid->Model().index(r, Column(*grid, field)).data(TasResultTableModel::RawTextRole).toDouble();
        return column;
    };
    struct Step {
        const char* name;
        const char* field;
        bool descending;
    };
    // The steps share state and run in order: the second relies on the first having sorted
    // ClosedNetProfit, and the third shows that a new column starts ascending.
    const Step steps[] = {
        {"first click: ascending", "ClosedNetProfit", false},
        {"again: descending", "ClosedNetProfit", true},
        {"another column: ascending", "Op_3", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        clickHeading(step.field);
        EXPECT_EQ(frame->SortField(), S(step.field));
        EXPECT_EQ(frame->SortDescending(), step.descending);
        // The sort is applied through the query's Order By, with " DESC" appended only when
        // descending.
        EXPECT_TRUE(grid->Model().Sql().endsWith(S(" Order By ") + S(step.field) + (step.descending ? S(" DESC") : S(""))))
            << grid->Model().Sql().toStdString();
        const QVector<double> sorted = values(step.field);
        ASSERT_EQ(sorted.size(), 30);
        for (int r = 1; r < sorted.size(); ++r)
            EXPECT_TRUE(step.descending ? sorted[r - 1] >= sorted[r] : sorted[r - 1] <= sorted[r]) << r;
        EXPECT_TRUE(grid->horizontalHeader()->isSortIndicatorShown());
        EXPECT_EQ(grid->horizontalHeader()->sortIndicatorSection(), Column(*grid, step.field));
    }

    // The sort travels with the layout and comes back with it.
    clickHeading("NetProfit");
    // Two clicks leave NetProfit sorted descending, which is what the settings must carry.
    clickHeading("NetProfit");
    TasKeyValueList keys;
    frame->WriteSettings(keys);
    // ResetSettings clears the sort, so the later match can only come from ReadSettings.
    frame->ResetSettings();
    EXPECT_TRUE(frame->SortField().isEmpty());
    frame->ReadSettings(keys);
    // The query is rebuilt from the restored settings only when it is reopened.
    frame->ReopenResultQuery();
    EXPECT_EQ(frame->SortField(), S("NetProfit"));
    EXPECT_TRUE(frame->SortDescending());
    EXPECT_TRUE(grid->Model().Sql().endsWith(S(" Order By NetProfit DESC")));
}
