/*
 * Runs an end-to-end check of heat-map refinement. Two node processes serve as the local node and
 * a custom remote one; they are fixture members, so they start before SetUp. The test creates a
 * project through the CLI, starts the optimization from the main window and waits for its 9 cases.
 * It then drags a Shift rectangle over the heat map and checks that exactly the new combinations
 * inside it are stored, each only once. Along the way it saves screenshots of the refined plots,
 * and a last drag over a single case that is already computed must bring up the no-new-cases
 * message.
 */
#include "tests/e2e/processes.h"
#include "tests/gui/main/formfixture.h"
#include "tests/support/screenshots.h"

#include "gui/app/programwindows.h"
#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/graphplot.h"
#include "gui/graphs/graphviews.h"
#include "gui/graphs/optimizationvectorcontrolform.h"

#include <QComboBox>
#include <QDir>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSlider>
#include <QTabWidget>
#include <QTest>

using namespace e2e;

namespace {

// The graphs of the window under a real X server, over the results of a run
// on two quorvanta-node processes on 127.0.0.1; a rectangle dragged with
// Shift on the heat map refines the run.
class GraphRefinement : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        // Both nodes must have logged their ports, since the node settings below use them.
        ASSERT_TRUE(local.Started() && remote.Started());
        // Every question the dialog asks is answered Yes, which is what accepts the refinement
        // prompt later.
        dialog.SetFallbackAnswer(MessageResult::Yes);
        TasOptimizerSession& session = form->Session();
        // The local node's port becomes the session's own TCP port, and the remote node is added
        // as a custom entry at its port.
        session.Network().SetTcpPort(local.Port());
        TasNodeSelection& selection = session.Selection();
        selection.SetEnabled(true);
        selection.SetAllVisible(false);
        selection.SetUseLocal(true);
        selection.AddCustom(QStringLiteral("REMOTE"), QStringLiteral("127.0.0.1"), remote.Port());
        form->findChild<QSlider*>(QStringLiteral("TB_CPU"))->setValue(20);
        windows = std::make_unique<TasProgramWindows>(*form, dialog);
        form->resize(1200, 800);
        form->show();
    }

    void TearDown() override
    {
        // The windows object was built from *form and dialog, so it is destroyed before the base
        // fixture's teardown runs.
        windows.reset();
        FormFixture::TearDown();
    }

    QString Project() const { return DataPath(QStringLiteral("P.opj")); }

    // Fast 5, 15, 25 and Slow 50, 65, 80 (9 cases), each refinable in
    // steps of 5.
    void InitProject()
    {
        // Fast 5..25 in steps of 10 gives 5, 15 and 25, and Slow 50..80 in steps of 15 gives 50,
        // 65 and 80, so there are 3 x 3 = 9 cases.
        const CliResult init = RunCli(
            {QStringLiteral("init"), Project(), QStringLiteral("--data-dir"), data.path(), QStringLiteral("--chart"),
             QStringLiteral("SYN1 MA Cross"), QStringLiteral("--system"), QStringLiteral("[1] MA Cross"),
             QStringLiteral("--rule"), QStringLiteral("param:1:0=5..25/10;alias=Fast;mininc=5"),
             QStringLiteral("--rule"), QStringLiteral("param:1:1=50..80/15;alias=Slow;mininc=5")});
        ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();
    }

    // The stored cases as "fast|slow".
    QStringList StoredCases()
    {
        QStringList columns;
        QVector<QStringList> rows;
        // Before the first result there is no table yet: no cases.
        form->Session().Project().Results().Query(QStringLiteral("Select Op_1, Op_2 From OpResult"), columns, rows);
        QStringList cases;
        for (const QStringList& row : rows)
            cases << row.join(QLatin1Char('|'));
        return cases;
    }

    bool RunEnded(int timeoutMs)
    {
        // A run counts as ended only when it is not running and no steps are in flight.
        return WaitFor([&] { return !form->Session().Run().IsRunning() && !form->Session().Run().HasStepsInFlight(); },
                       timeoutMs);
    }

    // A left-button drag over the chart from a to b (axis coordinates).
    static void Drag(TasGraphPlot* chart, QPointF a, QPointF b, Qt::KeyboardModifiers modifiers)
    {
        const auto pixel = [chart](QPointF p) {
            // Axis values are turned into widget pixels with the plot's own axis mapping; the
            // global position adds the chart's screen origin.
            return QPointF(chart->xAxis->coordToPixel(p.x()), chart->yAxis->coordToPixel(p.y()));
        };
        const QPointF from = pixel(a), to = pixel(b);
        const QPointF global = chart->mapToGlobal(QPoint(0, 0));
        QMouseEvent press(QEvent::MouseButtonPress, from, from + global, Qt::LeftButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(chart, &press);
        // The chart receives a press, a move to the midpoint and a move to the end with the left
        // button held, then the release.
        const QPointF middle = (from + to) / 2;
        QMouseEvent move1(QEvent::MouseMove, middle, middle + global, Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(chart, &move1);
        QMouseEvent move2(QEvent::MouseMove, to, to + global, Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(chart, &move2);
        QMouseEvent release(QEvent::MouseButtonRelease, to, to + global, Qt::LeftButton, Qt::NoButton, modifiers);
        QApplication::sendEvent(chart, &release);
    }

    static void Select(QComboBox* box, const char* text)
    {
        const int i = box->findText(QString::fromUtf8(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    NodeProcess local;
    NodeProcess remote;
    std::unique_ptr<TasProgramWindows> windows;
};

TEST_F(GraphRefinement, AShiftRectangleOnTheHeatMapComputesExactlyTheNewCasesInsideIt)
{
    InitProject();
    OpenProject(QStringLiteral("P.opj"));
    Find<QPushButton>(QStringLiteral("Button_Start"))->click();
    // Waits up to two minutes for all 9 initial cases, then for the run to end.
    ASSERT_TRUE(WaitFor([&] { return StoredCases().size() == 9; }, 120000));
    ASSERT_TRUE(RunEnded(30000));
    const QStringList first = StoredCases();

    auto* tabs = Find<QTabWidget>(QStringLiteral("PageControl1"));
    tabs->setCurrentWidget(Find<QWidget>(QStringLiteral("TabSheet_3DPlot")));
    TGraph3DFrame* graph = windows->GraphViews().Graph3DFrame();
    Select(graph->findChild<QComboBox*>(QStringLiteral("CB_3DPlot_X")), "Fast");
    Select(graph->findChild<QComboBox*>(QStringLiteral("CB_3DPlot_Y")), "Slow");
    Select(graph->findChild<QComboBox*>(QStringLiteral("CB_3DPlot_Z")), "ClosedNetProfit");
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_Update"))->click();
    ASSERT_NE(graph->Data(), nullptr);
    // The grid has one cell per parameter value: 3 Fast by 3 Slow.
    ASSERT_EQ(graph->Data()->Nx(), 3);
    ASSERT_EQ(graph->Data()->Ny(), 3);
    QApplication::processEvents();
    pmtest::saveScreenshot(form.get(), QStringLiteral("graphs_heatmap_after_run"));

    // Over Fast 5..15 and Slow 50..65: with steps of 5, 3 x 4 combinations,
    // 4 of them stored.
    const int questionsBefore = int(dialog.Questions().size());
    // In grid-cell units the corners lie just outside cells 0 and 1 on both axes, so the rectangle
    // takes Fast 5..15 and Slow 50..65.
    Drag(graph->Chart(), QPointF(-0.3, -0.3), QPointF(1.2, 1.3), Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return dialog.Questions().size() > questionsBefore; }, 5000));
    EXPECT_EQ(dialog.Questions()[questionsBefore].Text, QStringLiteral("Refine optimization?"));
    // The 9 stored cases plus the 12 combinations, minus the 4 already stored (5|50, 5|65, 15|50
    // and 15|65), give 17. The session log is printed if that count is never reached.
    ASSERT_TRUE(WaitFor([&] { return StoredCases().size() == 17; }, 120000))
        << form->Session().Log().Lines().join('\n').toStdString();
    ASSERT_TRUE(RunEnded(30000));

    // The expected set is the 9 first cases plus the 12 inside the rectangle, 17 in all.
    QSet<QString> expected(first.begin(), first.end());
    for (int fast : {5, 10, 15})
        for (int slow : {50, 55, 60, 65})
            expected.insert(QStringLiteral("%1|%2").arg(fast).arg(slow));
    const QStringList after = StoredCases();
    EXPECT_EQ(QSet<QString>(after.begin(), after.end()), expected);
    // Set equality hides duplicates, so the list size must match too.
    EXPECT_EQ(after.size(), expected.size()) << "no case stored twice";

    // The refined region in the pictures: heat map, scatter, surface, the
    // filter control, and the 2D line.
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_Update"))->click();
    // The refined grid has one column per distinct stored value.
    EXPECT_EQ(graph->Data()->Nx(), 4) << "Fast 5, 10, 15, 25";
    EXPECT_EQ(graph->Data()->Ny(), 5) << "Slow 50, 55, 60, 65, 80";
    QApplication::processEvents();
    pmtest::saveScreenshot(form.get(), QStringLiteral("graphs_heatmap_refined"));
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_ShowVectorForm"))->click();
    QApplication::processEvents();
    pmtest::saveScreenshot(windows->GraphViews().FilterControl(), QStringLiteral("graphs_filter_control"));
    graph->findChild<QRadioButton*>(QStringLiteral("RB_3DPlot_Scatter"))->setChecked(true);
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_Update"))->click();
    QApplication::processEvents();
    pmtest::saveScreenshot(form.get(), QStringLiteral("graphs_scatter"));
    graph->findChild<QRadioButton*>(QStringLiteral("RB_3DPlot_3D"))->setChecked(true);
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_Update"))->click();
    // Processes events for half a second before the surface is grabbed.
    QTest::qWait(500);
    const QString folder = QString::fromLocal8Bit(qgetenv("PARAMORA_SCREENSHOT_DIR"));
    // With PARAMORA_SCREENSHOT_DIR unset or empty, no surface image is written.
    if (!folder.isEmpty())
        graph->ChartPixmap(QSize(1000, 600)).save(QDir(folder).filePath(QStringLiteral("graphs_surface.png")));

    tabs->setCurrentWidget(Find<QWidget>(QStringLiteral("TabSheet_2DPlot")));
    TGraph2DFrame* line = windows->GraphViews().Graph2DFrame();
    Select(line->findChild<QComboBox*>(QStringLiteral("CB_2DPlot_X")), "Slow");
    line->findChild<QRadioButton*>(QStringLiteral("RB_2DPlot_Combined"))->setChecked(true);
    line->findChild<QPushButton*>(QStringLiteral("Button_2DPlot_Update"))->click();
    // The last curve has one point per distinct Slow value: 50, 55, 60, 65 and 80.
    EXPECT_EQ(line->Chart()->graph(line->Chart()->graphCount() - 1)->dataCount(), 5);
    QApplication::processEvents();
    pmtest::saveScreenshot(form.get(), QStringLiteral("graphs_2d"));

    // Without pending cases the request says so.
    tabs->setCurrentWidget(Find<QWidget>(QStringLiteral("TabSheet_3DPlot")));
    graph->findChild<QRadioButton*>(QStringLiteral("RB_3DPlot_Heatmap"))->setChecked(true);
    graph->findChild<QPushButton*>(QStringLiteral("Button_3DPlot_Update"))->click();
    const int before = int(dialog.Questions().size());
    // This rectangle covers only the first cell, Fast 5 and Slow 50, a case stored since the first
    // run, so refinement has nothing new to compute.
    Drag(graph->Chart(), QPointF(-0.3, -0.3), QPointF(0.2, 0.2), Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([&] { return dialog.Questions().size() > before; }, 5000));
    EXPECT_EQ(dialog.Questions()[before].Text, QStringLiteral("No new cases generated for refinement"));
}

} // namespace
