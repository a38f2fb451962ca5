/*
 * Exercises the Quick Query frame: a filter grid above a results grid with the same columns. Typed
 * criteria, shift-click sort orders, a record limit and the Op Explorer rebuild the results query.
 * Rebuilds are posted and run after the current event, so the tests call processEvents before
 * reading the model's SQL or rows. Open stores rows, shows the frame, reopens the queries and
 * keeps pointers to the filter view, its model and the results grid, which Type, ClickHeading and
 * Column then use by field name. Further tests check that the criterion row stays visible under a
 * larger font and that settings survive a round trip through the project keys.
 */
#include "viewsfixture.h"

#include "gui/common/windowsizeadjuster.h"
#include "gui/results/easyqueryframe.h"
#include "project/keyvaluelist.h"
#include "results/opvaluelistmodel.h"
#include "results/quickqueryfiltermodel.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

namespace {

// Open, or the setup in ExpectCriterionRowShown, must run before the helpers, which use the
// pointers it fills.
class QuickQueryFixture : public ViewsFixture {
protected:
    void ExpectCriterionRowShown(double dpi, const char* screenshot);

    void Open(int rows = 40)
    {
        Store(0, rows);
        frame = views->QuickQueryFrame();
        Show(frame, 1000, 560);
        db.ReopenAllQueries();
        filterGrid = Find<QTableView>(frame, "Grid_EasyRanking_Filter");
        filter = &frame->FilterModel();
        grid = Find<TResultGrid>(frame, "DBGrid_EasyRanking");
        // Lets the rebuild posted while opening run before the test starts.
        QApplication::processEvents();
    }

    // Types a criterion under a field as the grid's editor does.
    void Type(const char* field, const char* criterion)
    {
        const int column = grid->Model().ColumnOfField(S(field));
        ASSERT_GE(column, 0) << field;
        // The filter model's columns match the grid model's, so the grid's column index also
        // addresses the filter cell.
        ASSERT_TRUE(filter->setData(filter->index(TasQuickQueryFilterModel::CriterionRow, column), S(criterion)));
    }

    void ClickHeading(const char* field, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const int column = grid->Model().ColumnOfField(S(field));
        QHeaderView* header = filterGrid->horizontalHeader();
        // The click goes to the filter grid's header, so that grid is scrolled to bring the column
        // into view.
        filterGrid->scrollTo(filter->index(0, column));
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
    }

    // Returns the raw texts of one column in the current row order.
    QStringList Column(const char* field) const
    {
        QStringList values;
        const int column = grid->Model().ColumnOfField(S(field));
        for (int r = 0; r < grid->Model().rowCount(); ++r)
            values << grid->Model().index(r, column).data(TasResultTableModel::RawTextRole).toString();
        return values;
    }

    QString Current() { return Find<QLabel>(frame, "ST_EasyRanking_CurrentSet")->text(); }

    TEasyQueryFrame* frame = nullptr;
    QTableView* filterGrid = nullptr;
    TasQuickQueryFilterModel* filter = nullptr;
    TResultGrid* grid = nullptr;
};

} // namespace

TEST_F(QuickQueryFixture, CriteriaSortsAndTopRebuildTheQueryAfterTheEvent)
{
    Open();
    QAbstractItemModelTester filterTester(filter, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester gridTester(&grid->Model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(filter->columnCount(), grid->Model().columnCount());
    EXPECT_EQ(filter->headerData(1, Qt::Horizontal).toString(), S("Symbol"));
    EXPECT_EQ(Find<QLabel>(frame, "ST_EasyRanking_TotalRecords")->text(), S("40"));

    // RebuildCount counts finished rebuilds, so the checks below can tell when a rebuild ran.
    const int before = frame->RebuildCount();
    // A range criterion becomes Op_1 >= 12 and Op_1 <= 13; conditions are joined with "and" in the
    // order typed.
    Type("Op_1", "12 ... 13");
    Type("ClosedNetProfit", ">= 0");
    EXPECT_EQ(frame->RebuildCount(), before) << "the rebuild runs after the event";
    QApplication::processEvents();
    // Both edits posted a rebuild and both run on the next event pass.
    EXPECT_EQ(frame->RebuildCount(), before + 2) << "each post is one rebuild";
    EXPECT_EQ(grid->Model().Sql(), S("Select  cb.* FROM OpResult cb Where Op_1 >= 12 and Op_1 <= 13 and "
                                     "ClosedNetProfit >= 0"));
    for (const QString& length : Column("Op_1"))
        EXPECT_TRUE(length == S("12") || length == S("13")) << length.toStdString();
    EXPECT_EQ(Current(), QString::number(grid->Model().rowCount()));

    // Shift-clicks: Op_3 then Symbol; the second click on Op_3 turns it
    // descending without moving it.
    ClickHeading("Op_3", Qt::ShiftModifier);
    ClickHeading("Op_2", Qt::ShiftModifier);
    // The third click turns Op_3 descending and keeps it first, which gives Order By Op_3 DESC,
    // Op_2.
    ClickHeading("Op_3", Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(grid->Model().Sql().endsWith(S(" Order By Op_3 DESC, Op_2")));
    const QStringList factors = Column("Op_3");
    for (int r = 1; r < factors.size(); ++r)
        EXPECT_GE(factors[r - 1].toDouble(), factors[r].toDouble());
    // Column 1 is the symbol column, Op_2, and its order cell shows its place, 2, in the sort; the
    // arrow marks Op_3 as descending.
    EXPECT_EQ(filter->index(TasQuickQueryFilterModel::OrderRow, 1).data().toString(), S("2"));
    EXPECT_EQ(filter->headerData(2, Qt::Horizontal).toString(), S("Op_3 \u25BC"));

    // Checking the box enables the limit field; the value 3 caps the grid and the current-set
    // label at 3 rows.
    Find<QCheckBox>(frame, "CB_EasyRanking_LimitRecords")->click();
    auto* limit = Find<QLineEdit>(frame, "Edit_EasyRanking_LimitValue");
    EXPECT_TRUE(limit->isEnabled());
    limit->setText(S("3"));
    QApplication::processEvents();
    EXPECT_EQ(grid->Model().rowCount(), 3);
    EXPECT_EQ(Current(), S("3"));
    Screenshot(frame, "views-quick-query");

    // A criterion that forms no condition is marked on its cell, and the
    // grid keeps the rows of the last query that was whole.
    Find<QCheckBox>(frame, "CB_EasyRanking_LimitRecords")->click();
    QApplication::processEvents();
    const QString whole = grid->Model().Sql();
    const int rows = grid->Model().rowCount();
    const int netProfit = grid->Model().ColumnOfField(S("NetProfit"));
    // An incomplete operator, a second statement and a non-number each form no condition: the cell
    // gets problem text, repeated as its tooltip, while the SQL and row count stay those of the
    // whole query.
    for (const char* criterion : {">=", ">0; drop table OpResult", "abc"}) {
        SCOPED_TRACE(criterion);
        Type("NetProfit", criterion);
        QApplication::processEvents();
        const QModelIndex cell = filter->index(TasQuickQueryFilterModel::CriterionRow, netProfit);
        EXPECT_FALSE(cell.data(TasQuickQueryFilterModel::ProblemRole).toString().isEmpty());
        EXPECT_EQ(cell.data(Qt::ToolTipRole), cell.data(TasQuickQueryFilterModel::ProblemRole));
        EXPECT_EQ(grid->Model().Sql(), whole);
        EXPECT_EQ(grid->Model().rowCount(), rows);
        if (std::string(criterion) == ">0; drop table OpResult")
            Screenshot(frame, "views-quick-query-refused-criterion");
    }
    QStringList names;
    QVector<QStringList> counted;
    // Counting straight from the database shows all 40 rows are still there, and no question was
    // asked.
    ASSERT_TRUE(db.Query(S("Select count(*) From OpResult"), names, counted));
    EXPECT_EQ(counted.value(0).value(0), S("40")) << "the table is whole";
    EXPECT_TRUE(dialog.Questions().isEmpty());

    // "Clear All Filter Criteria" keeps the sort.
    auto* menu = Find<QMenu>(frame, "PM_EasyRanking");
    // The action is found by its text.
    for (QAction* action : menu->actions())
        if (action->text() == S("Clear All Filter Criteria"))
            action->trigger();
    QApplication::processEvents();
    // Clearing drops the Where part but keeps the sort.
    EXPECT_EQ(grid->Model().Sql(), S("Select  cb.* FROM OpResult cb Order By Op_3 DESC, Op_2"));
    EXPECT_EQ(grid->Model().rowCount(), 40);
}

// A screen of more pixels per inch draws the program font larger; the window
// is scaled to it as every window is. The criterion typed must be seen.
void QuickQueryFixture::ExpectCriterionRowShown(double dpi, const char* screenshot)
{
    QuickQueryFixture& f = *this;
    f.Store(0, 5);
    f.frame = f.views->QuickQueryFrame();
    QFont font = f.frame->font();
    // The font grows by dpi / 96: 1.5 times the default size at 144, unchanged at 96.
    font.setPointSizeF(QFont().pointSizeF() * dpi / 96);
    f.frame->setFont(font);
    f.Show(f.frame, 1000, 560);
    // The window is scaled for the same dpi, as the comment above says every window is.
    TasWindowSizeAdjuster::ScaleWindow(f.host.get(), false, dpi);
    f.db.ReopenAllQueries();
    f.filterGrid = f.Find<QTableView>(f.frame, "Grid_EasyRanking_Filter");
    f.filter = &f.frame->FilterModel();
    f.grid = f.Find<TResultGrid>(f.frame, "DBGrid_EasyRanking");
    f.Type("ClosedNetProfit", ">= 0");
    QApplication::processEvents();

    const int row = TasQuickQueryFilterModel::CriterionRow;
    // A line edit with the grid's font gives the height an editor in the row needs.
    QLineEdit probe;
    probe.setFont(f.filterGrid->font());
    EXPECT_GE(f.filterGrid->rowHeight(row), probe.sizeHint().height()) << "an editor fits the row";
    // The row must start inside the viewport and end before its bottom edge.
    EXPECT_GE(f.filterGrid->rowViewportPosition(row), 0);
    EXPECT_LE(f.filterGrid->rowViewportPosition(row) + f.filterGrid->rowHeight(row),
              f.filterGrid->viewport()->height())
        << "the whole row is inside the grid";
    f.Screenshot(f.frame, screenshot);
}

TEST_F(QuickQueryFixture, CriterionRowShowsWhatIsTypedAt96DotsPerInch)
{
    ExpectCriterionRowShown(96, "views-quick-query-criterion-96dpi");
}

TEST_F(QuickQueryFixture, CriterionRowShowsWhatIsTypedAt144DotsPerInch)
{
    ExpectCriterionRowShown(144, "views-quick-query-criterion-144dpi");
}

TEST_F(QuickQueryFixture, OpExplorerNarrowsToTheCurrentOrCheckedValues)
{
    Open(30);
    frame->hide();
    // The explorer's rule list is filled only when the tab is shown.
    frame->show(); // showing the tab fills the explorer's rules
    auto* rules = Find<QComboBox>(frame, "CB_EasyRanking_OpVector");
    // "Op Explorer Off" plus three rules.
    ASSERT_EQ(rules->count(), 4);
    EXPECT_EQ(rules->itemText(0), S("Op Explorer Off"));
    // Rule 2 lists the symbol values; GBP/USD is the second of the three.
    rules->setCurrentIndex(2);
    auto* list = Find<QTableView>(frame, "Grid_EasyRanking_OpVector");
    QAbstractItemModelTester listTester(list->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->model()->rowCount(), 3);
    EXPECT_EQ(list->model()->index(1, TasOpValueListModel::ValueColumn).data().toString(), S("GBP/USD"));

    list->setCurrentIndex(list->model()->index(1, TasOpValueListModel::ValueColumn));
    emit list->clicked(list->currentIndex());
    QApplication::processEvents();
    // Choosing GBP/USD leaves the 10 of the 30 rows with that symbol.
    EXPECT_EQ(Column("Op_2"), QStringList(10, S("GBP/USD")));

    Find<QRadioButton>(frame, "RB_EasyRanking_OpVector_CheckedItems")->click();
    QApplication::processEvents();
    // With the Checked Items mode on and nothing checked, all 30 rows show.
    EXPECT_EQ(grid->Model().rowCount(), 30) << "nothing checked: as if the explorer were off";
    // Checking rows 0 and 2, the two symbols other than GBP/USD, leaves 20 rows, which the query
    // joins with UNION.
    list->model()->setData(list->model()->index(0, TasOpValueListModel::CheckColumn), Qt::Checked,
                           Qt::CheckStateRole);
    list->model()->setData(list->model()->index(2, TasOpValueListModel::CheckColumn), Qt::Checked,
                           Qt::CheckStateRole);
    ClickHeading("ClosedNetProfit");
    QApplication::processEvents();
    EXPECT_TRUE(grid->Model().Sql().contains(S(" UNION "))) << grid->Model().Sql().toStdString();
    const QStringList symbols = Column("Op_2");
    EXPECT_EQ(symbols.size(), 20);
    EXPECT_FALSE(symbols.contains(S("GBP/USD")));
    Screenshot(frame, "views-quick-query-explorer");

    // Turning the explorer off empties its list and shows all 30 rows again.
    rules->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(grid->Model().rowCount(), 30);
}

// The criteria, sort orders and settings travel with the project and come
// back into the controls.
TEST_F(QuickQueryFixture, SettingsRoundTripThroughTheProjectKeys)
{
    Open(20);
    // Clicking NetProfit twice sorts it descending; turning the limit on, setting it to 7 and
    // clicking auto-update change the defaults, and sql keeps the query these settings give.
    Type("ClosedNetProfit", "> 0");
    ClickHeading("NetProfit");
    ClickHeading("NetProfit");
    Find<QCheckBox>(frame, "CB_EasyRanking_LimitRecords")->click();
    Find<QLineEdit>(frame, "Edit_EasyRanking_LimitValue")->setText(S("7"));
    Find<QCheckBox>(frame, "CB_EasyRanking_AutoUpdate")->click();
    QApplication::processEvents();
    const QString sql = grid->Model().Sql();

    TasKeyValueList keys;
    views->WriteViewSettings(keys);
    EXPECT_EQ(keys.Get(S("DefEasyQuery_ERanking_LimitRecValue")), S("7"));
    // The click turned auto-update off, so "0" is stored.
    EXPECT_EQ(keys.Get(S("DefEasyQuery_ERanking_AutoUpdate")), S("0"));
    const int profit = grid->Model().ColumnOfField(S("NetProfit"));
    // Each column's sort is stored under its own key; -1 records NetProfit as descending.
    EXPECT_EQ(keys.Get(S("DefEasyQuery_ERankingTable_Col_") + QString::number(profit) + S("_Order")), S("-1"));

    // After the reset the grid shows the plain select-all query, so a later match can only come
    // from the restored keys.
    views->ResetViewSettings();
    db.ReopenAllQueries();
    EXPECT_EQ(grid->Model().Sql(), db.SelectAllSql(false, 0));
    views->ReadViewSettings(keys);
    // ReadViewSettings loads the keys and RestoreViewSettings puts them back into the controls;
    // the rebuild that follows is posted, hence the processEvents.
    views->RestoreViewSettings();
    QApplication::processEvents();
    EXPECT_EQ(grid->Model().Sql(), sql);
    EXPECT_TRUE(Find<QCheckBox>(frame, "CB_EasyRanking_LimitRecords")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(frame, "Edit_EasyRanking_LimitValue")->text(), S("7"));
    EXPECT_FALSE(Find<QCheckBox>(frame, "CB_EasyRanking_AutoUpdate")->isChecked());
    EXPECT_EQ(filter->headerData(profit, Qt::Horizontal).toString(), S("NetProfit \u25BC"));
}
