// The query report windows: Quick Query and Advance Query in windows of
// their own over the result views of tests/gui/results (a small table of
// 3 rules and 5 statistics).
#include "tests/gui/results/viewsfixture.h"

#include "gui/graphs/opreportqueryform.h"
#include "gui/graphs/reportwindows.h"
#include "gui/results/advancequeryframe.h"
#include "gui/results/easyqueryframe.h"
#include "project/keyvaluelist.h"
#include "results/quickqueryfiltermodel.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Adds a main window at a fixed geometry and a TasQueryWindows over the fixture's views, giving
// the windows the same dialog that records the questions.
class QueryWindowsFixture : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        main = std::make_unique<QWidget>();
        main->setGeometry(100, 80, 900, 600);
        windows = std::make_unique<TasQueryWindows>(*views, main.get(), &dialog);
    }

    // The windows are freed before main and before the base fixture tears down the views they
    // listen to.
    void TearDown() override
    {
        windows.reset();
        main.reset();
        ViewsFixture::TearDown();
    }

    // Lets the first-show requests and posted rebuilds run.
    static void Settle()
    {
        // Five passes give chains of posted events time to run, since one pass can post work for
        // the next.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }

    // qobject_cast returns nullptr when the window is of the other kind.
    static TOpReportQueryEasyForm* Quick(TOpReportForm* form) { return qobject_cast<TOpReportQueryEasyForm*>(form); }
    static TOpReportQueryAdvanceForm* Advance(TOpReportForm* form)
    {
        return qobject_cast<TOpReportQueryAdvanceForm*>(form);
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<TasQueryWindows> windows;
};

} // namespace

TEST_F(QueryWindowsFixture, WindowsAreNamedByTheQueryCounterAndShowTheRows)
{
    Store(0, 40);
    db.ReopenAllQueries();
    // Quick and Advance windows share one counter, which is why the third window is QuickQuery3.
    TOpReportForm* first = windows->OpenNew(S("QuickQuery"));
    TOpReportForm* second = windows->OpenNew(S("AdvanceQuery"));
    windows->OpenNew(S("QuickQuery"));
    EXPECT_EQ(windows->OpenNew(S("2DGraph")), nullptr) << "a graph is no query kind";
    EXPECT_EQ(windows->Names(), (QStringList{S("QuickQuery1"), S("AdvanceQuery2"), S("QuickQuery3")}));
    ASSERT_NE(Quick(first), nullptr);
    ASSERT_NE(Advance(second), nullptr);
    Settle();
    EXPECT_EQ(first->windowTitle(), S("QuickQuery1"));
    EXPECT_EQ(first->objectName(), S("OpReportQueryEasyForm"));
    EXPECT_EQ(second->objectName(), S("OpReportQueryAdvanceForm"));
    EXPECT_EQ(first->pos(), main->geometry().topLeft() + QPoint(30, 30)) << "placed beside the main window";

    // Each holds its own frame over the same results.
    TEasyQueryFrame* quick = Quick(first)->Frame();
    EXPECT_NE(quick, views->QuickQueryFrame());
    // Rows load when the window is first shown, which Settle allowed to happen.
    EXPECT_EQ(Quick(first)->Grid().Model().rowCount(), 40) << "opened at the first showing";
    EXPECT_EQ(Find<QLabel>(quick, "ST_EasyRanking_CurrentSet")->text(), S("40"));
    TAdvanceQueryFrame* advance = Advance(second)->Frame();
    EXPECT_EQ(advance->Memo().toPlainText(), S("Select  cb.* FROM OpResult cb"));
    EXPECT_EQ(Advance(second)->Grid().Model().rowCount(), 40);
    EXPECT_EQ(Find<QLabel>(advance, "ST_AdvanceQuery_CurrentSet")->text(), S("40")) << "counted at the first showing";

    // A criterion in the window ranks the window's rows, not the tab's.
    const int profit = Quick(first)->Grid().Model().ColumnOfField(S("ClosedNetProfit"));
    ASSERT_GE(profit, 0);
    TasQuickQueryFilterModel& filter = quick->FilterModel();
    // The criterion is set through the filter model's criterion row, in the profit column.
    ASSERT_TRUE(filter.setData(filter.index(TasQuickQueryFilterModel::CriterionRow, profit), S(">= 0")));
    Find<QCheckBox>(quick, "CB_EasyRanking_LimitRecords")->setChecked(true);
    Find<QLineEdit>(quick, "Edit_EasyRanking_LimitValue")->setText(S("8"));
    // A limit of 8 caps the ranking at 8 rows once the posted rebuild has run.
    Settle();
    EXPECT_EQ(Quick(first)->Grid().Model().rowCount(), 8);
    EXPECT_TRUE(quick->BuildSql().contains(S("ClosedNetProfit >= 0"))) << quick->BuildSql().toStdString();
    // The views' own quick query tab stays free of the window's criterion.
    EXPECT_FALSE(views->QuickQueryFrame()->BuildSql().contains(S("ClosedNetProfit")));

    // More rows reach the window through the views' notifications.
    Store(40, 10);
    db.ReopenAllQueries();
    Settle();
    // The advance window has no limit, so it counts all 50 rows.
    EXPECT_EQ(Advance(second)->Grid().Model().rowCount(), 50);
    first->resize(1000, 420);
    first->raise();
    Settle();
    Screenshot(first, "query-window-quick");
    Screenshot(second, "query-window-advance");
}

TEST_F(QueryWindowsFixture, TheMenuListsTheWindowsAndTheClosingQuestionKeepsThem)
{
    Store(0, 10);
    db.ReopenAllQueries();
    TOpReportForm* first = windows->OpenNew(S("QuickQuery"));
    TOpReportForm* second = windows->OpenNew(S("AdvanceQuery"));
    Settle();
    // Hidden, so that triggering its menu item has something to show.
    second->hide();

    QMenu menu;
    QMenu* newMenu = menu.addMenu(S("New"));
    newMenu->addAction(S("Quick Query"));
    QAction* separator = menu.addSeparator();
    // The stale action after the separator must be replaced by the window items.
    menu.addAction(S("stale"));
    windows->ListInMenu(&menu, separator);
    QStringList items;
    QAction* secondItem = nullptr;
    for (QAction* a : menu.actions()) {
        // Separators and the New submenu are not window items.
        if (a->isSeparator() || a->menu())
            continue;
        items << a->text();
        if (a->text() == S("AdvanceQuery2"))
            secondItem = a;
    }
    EXPECT_EQ(items, (QStringList{S("QuickQuery1"), S("AdvanceQuery2")}));
    ASSERT_NE(secondItem, nullptr);
    secondItem->trigger();
    EXPECT_TRUE(second->isVisible()) << "choosing the item shows the window";

    // No keeps the window with its settings; Yes frees it and the views
    // stop reaching it.
    Find<QCheckBox>(Quick(first)->Frame(), "CB_EasyRanking_LimitRecords")->setChecked(true);
    dialog.Answer(MessageResult::No);
    EXPECT_FALSE(first->close());
    EXPECT_EQ(dialog.Questions().last().Text, S("You will lose all the settings within this window. Continue?"));
    // The settings are intact after the answer No.
    EXPECT_TRUE(Quick(first)->Frame()->Settings().LimitRecords);
    dialog.Answer(MessageResult::Yes);
    EXPECT_TRUE(first->close());
    // The freed window drops out of the list once the deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows->Names(), QStringList{S("AdvanceQuery2")});
    // New rows still reach the remaining window: 10 + 5 = 15.
    Store(10, 5);
    db.ReopenAllQueries();
    Settle();
    EXPECT_EQ(Advance(second)->Grid().Model().rowCount(), 15);

    // Listing again drops the closed window's item.
    windows->ListInMenu(&menu, separator);
    items.clear();
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && !a->menu())
            items << a->text();
    EXPECT_EQ(items, QStringList{S("AdvanceQuery2")});
}

TEST_F(QueryWindowsFixture, AProjectsQueryWindowsReadBackWithTheirSettingsSkippingUnknownKinds)
{
    Store(0, 30);
    db.ReopenAllQueries();
    TOpReportForm* quick = windows->OpenNew(S("QuickQuery"));
    TOpReportForm* advance = windows->OpenNew(S("AdvanceQuery"));
    Settle();
    // Geometry and quick query settings to find again in the saved keys.
    quick->move(210, 160);
    quick->resize(1000, 480);
    TEasyQueryFrame* quickFrame = Quick(quick)->Frame();
    const int profit = Quick(quick)->Grid().Model().ColumnOfField(S("ClosedNetProfit"));
    TasQuickQueryFilterModel& filter = quickFrame->FilterModel();
    ASSERT_TRUE(filter.setData(filter.index(TasQuickQueryFilterModel::CriterionRow, profit), S(">= 0")));
    Find<QCheckBox>(quickFrame, "CB_EasyRanking_LimitRecords")->setChecked(true);
    Find<QLineEdit>(quickFrame, "Edit_EasyRanking_LimitValue")->setText(S("6"));
    Find<QCheckBox>(quickFrame, "CB_EasyRanking_AutoUpdate")->setChecked(false);
    TAdvanceQueryFrame* advanceFrame = Advance(advance)->Frame();
    // A two-line statement, so the SQL is saved line by line.
    const QString sql = S("Select cb.* FROM OpResult cb\nWhere Op_1 = 12");
    advanceFrame->Memo().setPlainText(sql);
    Find<QPushButton>(advanceFrame, "Button_AdvQuery_Apply")->click();
    Settle();
    const qint64 twelves = Advance(advance)->Grid().Model().rowCount();
    // The count is kept so it can be compared after the windows are read back.
    EXPECT_EQ(twelves, 6);

    TasKeyValueList saved;
    windows->WriteViewSettings(saved);
    EXPECT_EQ(saved.Get(S("QueriesCount")), S("2"));
    EXPECT_EQ(saved.Get(S("Queries_0_Type")), S("QuickQuery"));
    EXPECT_EQ(saved.Get(S("Queries_1_Type")), S("AdvanceQuery"));
    EXPECT_EQ(saved.Get(S("Queries_0_WindowLeft")), S("210"));
    EXPECT_EQ(saved.Get(S("Queries_0_WindowWidth")), S("1000"));
    EXPECT_EQ(saved.Get(S("Queries_0_ERanking_LimitRec")), S("1"));
    EXPECT_EQ(saved.Get(S("Queries_0_ERanking_LimitRecValue")), S("6"));
    EXPECT_EQ(saved.Get(S("Queries_0_ERanking_AutoUpdate")), S("0"));
    // Line_1 holds the second line, so lines are numbered from 0.
    EXPECT_EQ(saved.Get(S("Queries_1_AdvQuerySQL_LineCount")), S("2"));
    EXPECT_EQ(saved.Get(S("Queries_1_AdvQuerySQL_Line_1")), S("Where Op_1 = 12"));
    // Only QueriesCount and Queries_ keys are written, which the renumbering below relies on.
    for (int i = 0; i < saved.Count(); ++i) {
        const QString name = saved.Name(i);
        EXPECT_TRUE(name == S("QueriesCount") || name.startsWith(S("Queries_"))) << name.toStdString();
    }

    // The project as the file holds it, with a kind no program knows first.
    TasKeyValueList stored;
    // Three windows: PivotTable at index 0, then the two saved windows, each moved up by one.
    stored.SetValue(S("QueriesCount"), S("3"));
    stored.SetValue(S("Queries_0_Type"), S("PivotTable"));
    stored.SetValue(S("Queries_0_WindowLeft"), S("5"));
    for (int i = 0; i < saved.Count(); ++i) {
        QString name = saved.Name(i);
        if (name == S("QueriesCount"))
            continue;
        // Queries_ is 8 characters long, so the index lies between position 8 and the next
        // underscore: Queries_1_Type gives 1 and becomes Queries_2_Type.
        const int index = name.mid(8, name.indexOf(QLatin1Char('_'), 8) - 8).toInt();
        name = S("Queries_") + QString::number(index + 1) + name.mid(name.indexOf(QLatin1Char('_'), 8));
        stored.SetValue(name, saved.ValueAt(i));
    }
    // The counter stood at 2, so the loaded windows are named 3 and 4.
    windows->ReadViewSettings(stored);
    EXPECT_EQ(windows->Names(), (QStringList{S("QuickQuery3"), S("AdvanceQuery4")}))
        << "new names from the counter; PivotTable is skipped";
    const QList<TOpReportForm*> loaded = windows->Windows();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_FALSE(loaded[0]->isVisible()) << "shown only once the project is in the window";
    // The views' settings are restored before the windows are shown.
    views->RestoreViewSettings();
    windows->ShowLoaded();
    Settle();
    EXPECT_TRUE(loaded[0]->isVisible() && loaded[1]->isVisible());
    EXPECT_EQ(loaded[0]->pos(), QPoint(210, 160));
    EXPECT_EQ(loaded[0]->width(), 1000);

    TEasyQueryFrame* quickBack = Quick(loaded[0])->Frame();
    EXPECT_TRUE(Find<QCheckBox>(quickBack, "CB_EasyRanking_LimitRecords")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(quickBack, "Edit_EasyRanking_LimitValue")->text(), S("6"));
    EXPECT_FALSE(Find<QCheckBox>(quickBack, "CB_EasyRanking_AutoUpdate")->isChecked());
    // The criterion comes back on the same column index.
    EXPECT_EQ(quickBack->FilterModel().Columns().value(profit).Criterion, S(">= 0"));
    EXPECT_TRUE(quickBack->BuildSql().contains(S("ClosedNetProfit >= 0"))) << quickBack->BuildSql().toStdString();
    EXPECT_EQ(Quick(loaded[0])->Grid().Model().rowCount(), 6);
    TAdvanceQueryFrame* advanceBack = Advance(loaded[1])->Frame();
    EXPECT_EQ(advanceBack->Memo().toPlainText(), sql);
    EXPECT_EQ(Advance(loaded[1])->Grid().Model().rowCount(), twelves);

    windows->ResetViewSettings();
    EXPECT_TRUE(windows->Names().isEmpty()) << "closing the project closes them without asking";
    EXPECT_EQ(dialog.Questions().size(), 0);
}
