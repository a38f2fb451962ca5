/*
 * Exercises the progress grid model and the run log model under QAbstractItemModelTester in fatal
 * mode, which aborts on any model contract broken during row changes. The progress test checks
 * headers, status colours and texts, in-place updates and shrinking. The log test drives a clock
 * that ticks one second per line and checks that rows change only on Refresh.
 */
#include "gui/main/progressgridmodel.h"
#include "gui/main/runlogmodel.h"
#include "ui/runlog.h"

#include <QAbstractItemModelTester>
#include <QColor>

#include <gtest/gtest.h>

namespace {

// Gives every row the same case count and speed, so rows differ only in node, status and status
// text.
TasNodeProgressRow node(const QString& name, TasNodeStatus status, const QString& text = {})
{
    TasNodeProgressRow row;
    row.Node = name;
    row.Status = status;
    row.StatusText = text;
    row.TotalCases = "12";
    row.Speed = "3.5 cpm";
    return row;
}

TEST(ProgressGridModel, StatusCellsCarryTheNodesColours)
{
    TasProgressGridModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Node");
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), "Cases / Min");

    // Builds one row per status value, so each colour mapping below is checked once.
    model.SetRows({node("LOCAL", TasNodeStatus::Green), node("REMOTE", TasNodeStatus::Yellow, "12 sec"),
                   node("LOST", TasNodeStatus::Red), node("NEW", TasNodeStatus::None)});
    ASSERT_EQ(model.rowCount(), 4);
    struct Case {
        int row;
        QColor colour;
        const char* text;
    };
    // Green maps to pure green, Yellow to yellow and Red to red, while None has no background. The
    // invalid variant for None is compared as a default QColor.
    const Case cases[] = {{0, QColor(0, 255, 0), ""}, {1, QColor(255, 255, 0), "12 sec"}, {2, QColor(255, 0, 0), ""},
                          {3, QColor(), ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const QVariant background = model.data(model.index(c.row, TasProgressGridModel::ColStatus), Qt::BackgroundRole);
        // Turns a missing background into QColor(), so the None row compares against the invalid
        // colour rather than failing on the variant.
        EXPECT_EQ(background.isValid() ? background.value<QColor>() : QColor(), c.colour);
        EXPECT_EQ(model.data(model.index(c.row, TasProgressGridModel::ColStatus)).toString(), c.text);
    }
    EXPECT_EQ(model.data(model.index(1, TasProgressGridModel::ColNode)).toString(), "REMOTE");
    EXPECT_EQ(model.data(model.index(1, TasProgressGridModel::ColTotalCases)).toString(), "12");

    // The next tick with the same nodes updates in place; fewer nodes shrink the grid.
    QVector<TasNodeProgressRow> next = model.Rows();
    next[0].TotalCases = "13";
    model.SetRows(next);
    EXPECT_EQ(model.data(model.index(0, TasProgressGridModel::ColTotalCases)).toString(), "13");
    model.SetRows({node("LOCAL", TasNodeStatus::Green)});
    EXPECT_EQ(model.rowCount(), 1);
}

TEST(RunLogModel, NewestLineOnTopAfterEachRefresh)
{
    int second = 0;
    // The clock advances one second on each call, so "first" is stamped 09:30:00 and "second"
    // 09:30:01. Dates show as two-digit year/month/day.
    TasRunLog log([&] { return QDateTime(QDate(2024, 3, 15), QTime(9, 30, second++)); });
    TasRunLogModel model(log);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    log.AddLogLine("first");
    EXPECT_EQ(model.rowCount(), 0) << "the grid learns of lines through the refresh request only";
    log.AddLogLine("second");
    model.Refresh();
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "24/03/15 09:30:01 second");
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), "24/03/15 09:30:00 first");

    log.AddLogLine("third");
    // The model keeps its old rows until Refresh, so "third" is not visible yet.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "24/03/15 09:30:01 second") << "rows stay until refreshed";
    log.ClearLog();
    // After ClearLog the model still reports two rows, but the row it points at no longer exists
    // and reads as an empty string.
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "") << "a line gone since shows nothing";
    model.Refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

} // namespace
