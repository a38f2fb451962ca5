/*
 * Drives the combination analysis on the result distribution tab of the main form. Rules are
 * written into the form's setup, the Combination Analysis or coverage button is clicked, and the
 * stats grid's columns are read back as text. Rules replaces the whole rule list through
 * CaptureSetup and ApplySetup, so each call starts from a fresh set. The expected totals are the
 * product of the per-rule case counts: a blank row shows as N/A, a disabled rule shows as
 * Disabled, and an oversized total is marked yellow.
 */
#include "tests/gui/main/formfixture.h"

#include "gui/main/rulesgridmodel.h"
#include "gui/main/statsgridmodel.h"
#include "ui/messagedialog.h"

#include <QAbstractItemModelTester>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

namespace {

// Builds an integer indicator rule that ranges over its "Parameter" property from first to last by
// inc (1 by default), enabled unless on is false. For example, indicatorRange("1", 5, 15, 5)
// covers 5, 10 and 15, that is 3 cases.
TOptimizationSetupItem indicatorRange(const QString& id, int first, int last, int inc = 1, bool on = true)
{
    TOptimizationSetupItem r;
    r.Enable = on;
    r.ItemType = itIndicator;
    r.ItemId = id;
    r.Property = "Parameter";
    r.PropertyId = "0";
    r.OpType = otInteger;
    r.OpBy = obRange;
    r.OpStart = QString::number(first);
    r.OpLast = QString::number(last);
    r.OpInc = QString::number(inc);
    return r;
}

class StatsTab : public FormFixture {
protected:
    // Every test opens Stats.opj and shows the result distribution page before taking Grid_Stats,
    // so grid is set before any test body runs.
    void SetUp() override
    {
        FormFixture::SetUp();
        OpenProject("Stats.opj");
        Find<QTabWidget>("PageControl1")->setCurrentWidget(Find<QWidget>("TabSheet_ResultDistribution"));
        grid = Find<QTableView>("Grid_Stats");
    }

    void Rules(const QVector<TOptimizationSetupItem>& rules)
    {
        // Capturing first keeps the rest of the setup; only the rule list is swapped.
        TOptimizationSetupObject setup = form->CaptureSetup();
        setup.ClearItems();
        for (const TOptimizationSetupItem& rule : rules)
            setup.AddItem(rule);
        form->ApplySetup(setup);
    }

    // Reads one column of the grid's model as display text, top row first, the Total row included.
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            texts << grid->model()->index(row, column).data().toString();
        return texts;
    }

    QTableView* grid = nullptr;
};

TEST_F(StatsTab, CombinationAnalysisCountsTheRulesAsTheGridShowsThem)
{
    // The tester checks the stats model's consistency as it changes during the test, and reports
    // problems as warnings without stopping the test.
    QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    Rules({indicatorRange("1", 5, 15, 5), indicatorRange("2", 7, 7), indicatorRange("3", 1, 4)});
    // An edit not yet saved counts: the third rule now ends at 8.
    TasRulesGridModel* rules = form->findChild<TasRulesGridModel*>();
    ASSERT_NE(rules, nullptr);
    rules->setData(rules->index(2, TasRulesGridModel::ColLast), "8");
    // The blank fourth row is expected to be listed as N/A with no counts and to add no factor to
    // the total.
    rules->AddBlankRow();

    Find<QPushButton>("Button_Combination_Analysis")->click();
    EXPECT_EQ(Column(TasStatsGridModel::ColRule), QStringList({"Op_1", "Op_2", "Op_3", "N/A", "Total"}));
    // Rule 1 gives 3 cases (5, 10, 15), rule 2 gives 1 (7) and rule 3 gives 8 after the edit (1 to
    // 8), so the total is 3 * 1 * 8 = 24.
    EXPECT_EQ(Column(TasStatsGridModel::ColTotalCases), QStringList({"3", "1", "8", "", "24"}));
    EXPECT_EQ(Column(TasStatsGridModel::ColMin), QStringList({"5", "7", "1", "", ""}));
    EXPECT_EQ(Column(TasStatsGridModel::ColMax), QStringList({"15", "7", "8", "", ""}));
    // A total of 24 is not highlighted: its cell carries no background colour.
    EXPECT_FALSE(grid->model()->index(4, TasStatsGridModel::ColTotalCases).data(Qt::BackgroundRole).isValid());
    Screenshot("stats_tab_combinations");

    // Two ranges of 50000 values give 2,500,000,000 combinations, more than a signed 32-bit int
    // holds. The disabled third rule shows Disabled and adds no factor.
    Rules({indicatorRange("1", 1, 50000), indicatorRange("2", 1, 50000), indicatorRange("3", 1, 9, 1, false)});
    Find<QPushButton>("Button_Combination_Analysis")->click();
    EXPECT_EQ(Column(TasStatsGridModel::ColTotalCases), QStringList({"50000", "50000", "Disabled", "2500000000"}));
    // The oversized total is expected to get a yellow background on its cell.
    EXPECT_EQ(grid->model()->index(3, TasStatsGridModel::ColTotalCases).data(Qt::BackgroundRole).value<QColor>(),
              QColor(Qt::yellow));
    Screenshot("stats_tab_marked_total");

    Rules({indicatorRange("1", 3, 3)});
    Find<QPushButton>("Button_Combination_Analysis")->click();
    // With a single rule the Total row reads N/A rather than repeating that rule's count.
    EXPECT_EQ(Column(TasStatsGridModel::ColTotalCases), QStringList({"1", "N/A"}));
}

TEST_F(StatsTab, CoverageWithoutResultsTellsTheUser)
{
    Rules({indicatorRange("1", 1, 4)});
    // The dialog is reset and told to answer OK, so the coverage button's message returns at once
    // and is the only one recorded.
    dialog.Reset();
    dialog.SetFallbackAnswer(MessageResult::OK);
    Find<QPushButton>("Button_PerformCoverageAnalysis")->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_TRUE(dialog.Questions().first().Text.contains("no results")) << dialog.Questions().first().Text.toStdString();
    // Counts are still worked out when coverage finds no results: the range 1 to 4 gives 4 cases,
    // and the total is also 4.
    EXPECT_EQ(Column(TasStatsGridModel::ColTotalCases), QStringList({"4", "4"})) << "the counts are shown all the same";
}

} // namespace
