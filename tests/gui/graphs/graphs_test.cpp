/*
 * Drives the 2D and 3D graph frames and the graph report windows through their widgets, over the
 * 58-row results that GraphsFixture stores. The tests check the counters, tooltips, dialog
 * questions, saved settings and rendered images. Each test builds its frame on the fixture's
 * services, shows it in the host and clicks the Update button before reading the chart, so any
 * combo or radio choice must be made before that click. The scripted dialog keeps every question
 * asked during a test, so each check picks its question by its position in that list. The report
 * window tests also create a main window and a filter form, and hand both to a TasGraphWindows.
 */
#include "graphsfixture.h"

#include "gui/graphs/opreportgraph2dform.h"
#include "gui/graphs/opreportgraph3dform.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "gui/graphs/reportwindows.h"
#include "project/keyvaluelist.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>

namespace {

// ---- 2D -------------------------------------------------------------------

TEST_F(GraphsFixture, TheLineAveragesEachRulesValuesAndTheCountersTell)
{
    auto* frame = new TGraph2DFrame(services);
    Show(frame);
    auto* x = Find<QComboBox>(frame, "CB_2DPlot_X");
    // Three rules give three X choices; the third rule has an empty alias in the fixture and is
    // offered as Op_3.
    EXPECT_EQ(x->count(), 3);
    EXPECT_EQ(x->itemText(2), S("Op_3")) << "a rule without alias";
    Select(x, "Fast");
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    // All three counters read 58 = 2 exits x 29 Fast/Slow pairs (6 x 5 less Fast 6 with Slow 50),
    // since nothing filters the All Results view.
    EXPECT_EQ(Text(frame, "ST_2DPlot_TotalRecords"), S("58"));
    EXPECT_EQ(Text(frame, "ST_2DPlot_CurrentSet"), S("58"));
    EXPECT_EQ(Text(frame, "ST_2DPlot_PlotSet"), S("58"));
    TasGraphPlot* chart = frame->Chart();
    ASSERT_EQ(chart->graphCount(), 1);
    // One point per Fast value 1..6, each standing for all the rows with that value.
    EXPECT_EQ(chart->graph(0)->dataCount(), 6);
    // The tooltip of the point at Fast 2 tells the rows merged into it.
    const double y2 = chart->graph(0)->data()->at(1)->value;
    // data()->at(1) is the second key, Fast 2, whose 10 rows are 5 Slow values x 2 exits.
    const QString tip = chart->Describe(QPointF(2, y2));
    EXPECT_TRUE(tip.contains(S("Fast = 2"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(S("Rows: 10"))) << tip.toStdString();
    // Activating a point reports exactly one case through services.ActivateCase, which the fixture
    // records in activated.
    chart->Activate(QPointF(2, y2));
    ASSERT_EQ(activated.size(), 1);
    Screenshot(frame, "graph2d-line");
    ExpectRendered(chart, "graph2d-line");

    // Scatter draws the rows as they are, so the Y option combo is disabled; Combined turns it
    // back on.
    Find<QRadioButton>(frame, "RB_2DPlot_Scatter")->setChecked(true);
    EXPECT_FALSE(Find<QComboBox>(frame, "CB_2DPlot_Y_Option")->isEnabled());
    Find<QRadioButton>(frame, "RB_2DPlot_Combined")->setChecked(true);
    EXPECT_TRUE(Find<QComboBox>(frame, "CB_2DPlot_Y_Option")->isEnabled());
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    Screenshot(frame, "graph2d-combined");
    ExpectRendered(chart, "graph2d-combined");
}

TEST_F(GraphsFixture, AnEmptyViewIsToldAndAMissingColumnDrawsNothing)
{
    auto* frame = new TGraph2DFrame(services);
    Show(frame);
    // The fixture resolves Quick Query to a view with a count of 0, which the frame reports as a
    // question rather than drawing.
    Select(Find<QComboBox>(frame, "CB_2DPlot_Query"), "Quick Query");
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, S("Query contains no record"));

    Select(Find<QComboBox>(frame, "CB_2DPlot_Query"), "All Results");
    // visible feeds services.VisibleColumns and RefreshChoices reloads the combos from it, so Y
    // now names a column that OpResult does not have.
    visible = QStringList{S("NoSuchColumn")};
    frame->RefreshChoices();
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    EXPECT_EQ(frame->Chart()->graphCount(), 0);
    ASSERT_EQ(dialog.Questions().size(), 2) << "a missing column says so";
    EXPECT_TRUE(dialog.Questions()[1].Text.contains(S("\"NoSuchColumn\""))) << dialog.Questions()[1].Text.toStdString();

    // A statement that does not run names the database's reason.
    visible = QStringList{S("ClosedNetProfit")};
    frame->RefreshChoices();
    Select(Find<QComboBox>(frame, "CB_2DPlot_Query"), "Broken Query");
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    EXPECT_EQ(frame->Chart()->graphCount(), 0);
    ASSERT_EQ(dialog.Questions().size(), 3);
    EXPECT_TRUE(dialog.Questions()[2].Text.contains(S("NoSuchTable"))) << dialog.Questions()[2].Text.toStdString();
    // PlotSet falls to 0 when the statement fails.
    EXPECT_EQ(Text(frame, "ST_2DPlot_PlotSet"), S("0"));
}

TEST_F(GraphsFixture, ASavedImageIsWrittenWholeOrLeavesTheOldFile)
{
    auto* frame = new TGraph2DFrame(services);
    Show(frame);
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    // Every case writes into this one folder, which is checked at the end for leftover files.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        const char* file;
        bool readOnly;
        QByteArray starts; // empty: refused
    };
    // PNG and PDF are recognised by their standard file signatures; the read-only case creates the
    // file first so that a refused save can be compared with its old bytes.
    const Case cases[] = {
        {"png", "chart.png", false, QByteArray("\x89PNG")},
        {"pdf", "chart.pdf", false, QByteArray("%PDF-")},
        {"read-only file", "kept.png", true, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder.path()).filePath(S(c.file));
        if (c.readOnly) {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old bytes");
            old.close();
            // Only the owner may read the file, so SaveImage cannot replace it.
            QFile::setPermissions(path, QFileDevice::ReadOwner);
        }
        QString error;
        const bool saved = frame->Chart()->SaveImage(path, &error);
        // Write permission is given back in every case so that QTemporaryDir can remove the file
        // afterwards.
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        if (c.starts.isEmpty()) {
            EXPECT_FALSE(saved);
            // The refusal names the file, and the old content stays as it was.
            EXPECT_TRUE(error.contains(S(c.file))) << error.toStdString();
            EXPECT_EQ(written.readAll(), QByteArray("old bytes"));
        } else {
            EXPECT_TRUE(saved) << error.toStdString();
            EXPECT_TRUE(written.read(c.starts.size()) == c.starts);
        }
    }
    // Expected files: chart.png, chart.pdf and kept.png; a fourth one would be a temporary file
    // left by a save.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3) << "no temporary file is left";
}

TEST_F(GraphsFixture, SavedChoicesComeBackAndAVanishedColumnSelectsTheFirst)
{
    TasKeyValueList stored;
    // The keys carry the prefix that is later passed to LoadSettings; Style 2 selects the scatter
    // radio button.
    stored.SetValue(S("Def2DGraph_SelectedQuery"), S("All Results"));
    stored.SetValue(S("Def2DGraph_Style"), S("2"));
    stored.SetValue(S("Def2DGraph_XField"), S("Slow"));
    stored.SetValue(S("Def2DGraph_YField"), S("GoneColumn"));
    stored.SetValue(S("Def2DGraph_Repeat"), S("Max"));
    auto* frame = new TGraph2DFrame(services);
    // Settings are loaded before the frame is shown. GoneColumn is not in visible, so Y falls back
    // to the first visible column, ClosedNetProfit.
    frame->LoadSettings(stored, S("Def2DGraph_"));
    Show(frame);
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_X")->currentText(), S("Slow"));
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_Y")->currentText(), S("ClosedNetProfit"));
    EXPECT_TRUE(Find<QRadioButton>(frame, "RB_2DPlot_Scatter")->isChecked());
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_Y_Option")->currentText(), S("Max"));

    TasKeyValueList saved;
    // Saving under another prefix writes the fallback Y, not the stored GoneColumn.
    frame->SaveSettings(saved, S("P_"));
    EXPECT_EQ(saved.Get(S("P_Style")), S("2"));
    EXPECT_EQ(saved.Get(S("P_YField")), S("ClosedNetProfit"));
}

// ---- 3D -------------------------------------------------------------------

TEST_F(Graph3DFixture, TheHeatMapGridsTheViewByTwoRules)
{
    Open();
    Update();
    const TasGraph3DData* data = frame->Data();
    ASSERT_NE(data, nullptr);
    // Nx counts the Fast values 1..6 and Ny the Slow values 10..50; cells are indexed by position,
    // so Cell(1, 1) is Fast 2, Slow 20.
    EXPECT_EQ(data->Nx(), 6);
    EXPECT_EQ(data->Ny(), 5);
    EXPECT_EQ(data->Cell(1, 1).Rows, 2) << "Fast 2, Slow 20: both exits";
    // Cell(5, 4) is Fast 6 with Slow 50, the combination the fixture skips.
    EXPECT_EQ(data->Cell(5, 4).Rows, 0) << "never computed";
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("58"));
    // A point inside the cell, (1.2, 0.9), is described as cell (1, 1).
    const QString tip = frame->Chart()->Describe(QPointF(1.2, 0.9));
    EXPECT_TRUE(tip.contains(S("Fast = 2\nSlow = 20"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(S("Rows: 2"))) << tip.toStdString();
    frame->Chart()->Activate(QPointF(1, 1));
    // Activation passes the cell's Id as text.
    EXPECT_EQ(activated, QStringList{QString::number(data->Cell(1, 1).Id)});
    Screenshot(frame, "graph3d-heatmap");
    ExpectRendered(frame->Chart(), "graph3d-heatmap");

    Find<QRadioButton>(frame, "RB_3DPlot_Scatter")->setChecked(true);
    EXPECT_FALSE(Find<QComboBox>(frame, "CB_3DPlot_Z_Option")->isEnabled());
    Update();
    // Scatter keeps one point per row, all 58.
    EXPECT_EQ(frame->Data()->Points().size(), 58);
    Screenshot(frame, "graph3d-scatter");
    ExpectRendered(frame->Chart(), "graph3d-scatter");

    Find<QRadioButton>(frame, "RB_3DPlot_Heatmap")->setChecked(true);
    Update();
    // Drawn twice in a row to check that a redraw replaces the margin group instead of adding
    // another.
    Update();
    EXPECT_EQ(frame->Chart()->findChildren<QCPMarginGroup*>().size(), 1) << "one margin group for every drawing";
}

TEST_F(Graph3DFixture, ResetRestoresTheRangesAndWhatTheChartCannotDrawIsDisabled)
{
    Open();
    Update();
    const QCPRange x = frame->Chart()->xAxis->range();
    const QCPRange y = frame->Chart()->yAxis->range();
    // Zoom to an arbitrary range so that Reset has something to undo.
    frame->Chart()->xAxis->setRange(1, 2);
    frame->Chart()->yAxis->setRange(1, 2);
    Find<QToolButton>(frame, "SB_Reset")->click();
    EXPECT_EQ(frame->Chart()->xAxis->range(), x);
    EXPECT_EQ(frame->Chart()->yAxis->range(), y);

    // Buttons for views this chart cannot show are disabled, and their tooltips say so.
    for (const char* name : {"SB_DepthMode", "SB_DotFrame", "SB_LeftWall", "SB_BottomWall"}) {
        SCOPED_TRACE(name);
        auto* button = Find<QToolButton>(frame, name);
        EXPECT_FALSE(button->isEnabled());
        EXPECT_TRUE(button->toolTip().contains(S("not available"))) << button->toolTip().toStdString();
    }
    for (const char* name : {"SB_NormalMode", "SB_WireFrame", "SB_BackWall", "SB_Reset"})
        EXPECT_TRUE(Find<QToolButton>(frame, name)->isEnabled()) << name;
}

TEST_F(Graph3DFixture, TheFilterPlotsOnlyRowsAtTheChosenValue)
{
    Open();
    Update();
    Find<QPushButton>(frame, "Button_3DPlot_ShowVectorForm")->click();
    EXPECT_TRUE(filter->isVisible());
    // Open passed an empty name to SetFilterControl; the title then reads Default 3D.
    EXPECT_EQ(filter->windowTitle(), S("Filter Control (Default 3D)"));
    // Vector_N is the column of rule N: 2 is the unaliased exit rule and 0 is Fast, which is bound
    // to X.
    QWidget* exitColumn = Find<QWidget>(filter.get(), "Vector_2");
    QWidget* xColumn = Find<QWidget>(filter.get(), "Vector_0");
    EXPECT_EQ(Find<QLabel>(xColumn, "ST_Value")->text(), S("X"));
    // A rule that sits on an axis cannot be filtered.
    EXPECT_FALSE(Find<QCheckBox>(xColumn, "CB_Enabled")->isEnabled());
    EXPECT_EQ(exitColumn->toolTip(), S("Op_3")) << "the hint names the rule";
    auto* box = Find<QCheckBox>(exitColumn, "CB_Enabled");
    auto* slider = Find<QSlider>(exitColumn, "TrackBar_Vector");
    EXPECT_FALSE(slider->isEnabled());
    // Checking the box fixes Exit at the slider's first value, 7, which leaves 29 of the 58 rows.
    box->setChecked(true);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("29")) << "Exit 7 only";
    EXPECT_EQ(Find<QLabel>(exitColumn, "ST_Value")->text(), S("7"));
    // Position 1 is the list's second value, 8; the row count is still 29.
    slider->setValue(1);
    EXPECT_EQ(Find<QLabel>(exitColumn, "ST_Value")->text(), S("8"));
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("29"));
    // With Exit 8, the single row at Fast 2, Slow 20 is 1000 - 120*(2-2.5)^2 - 0.5*(20-25)^2 - 100
    // = 857.5.
    EXPECT_DOUBLE_EQ(frame->Data()->Cell(1, 1).Value, 1000 - 120 * 0.25 - 12.5 - 100);
    // Lets the layout settle before the screenshot.
    QApplication::processEvents();
    Screenshot(filter.get(), "filter-control");
}

TEST_F(Graph3DFixture, ARuleAddedSinceTheLastDrawingRebindsTheFilterUnderTheMovedSlider)
{
    Open();
    Update();
    Find<QPushButton>(frame, "Button_3DPlot_ShowVectorForm")->click();
    // QPointer turns null when the frame is deleted, so the test can see exactly when that
    // happens.
    QPointer<QWidget> exitColumn = Find<QWidget>(filter.get(), "Vector_2");
    Find<QCheckBox>(exitColumn, "CB_Enabled")->setChecked(true);
    // A rule added on the Rules tab: the next redraw rebuilds the vectors
    // and binds the filter again, replacing the frame whose slider moved.
    kinds.append(otInteger);
    aliases.append(S("Added"));
    // The slider change redraws and rebinds from inside this slider's own signal. The old frame
    // can therefore only be hidden and deleted later, not destroyed at once.
    Find<QSlider>(exitColumn, "TrackBar_Vector")->setValue(1);
    EXPECT_FALSE(exitColumn.isNull()) << "the frame outlives its own slot";
    EXPECT_FALSE(exitColumn->isVisible());
    // Running the deferred deletes now frees the old frame.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(exitColumn.isNull());
    QWidget* added = filter->findChild<QWidget*>(S("Vector_3"));
    ASSERT_NE(added, nullptr) << "bound again with the new rule";
    EXPECT_TRUE(added->isVisible());
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("58")) << "the rebuilt vectors fix no rule";
}

TEST_F(Graph3DFixture, AFailedReadingSaysWhyAndKeepsTheLastDrawing)
{
    Open();
    Update();
    ASSERT_NE(frame->Data(), nullptr);
    // Kept so the test can show that a failed Update leaves the same data object in place.
    const TasGraph3DData* drawn = frame->Data();
    Find<QPushButton>(frame, "Button_3DPlot_ShowVectorForm")->click();
    // A rebind would delete this frame, so it must survive every case.
    QPointer<QWidget> firstColumn = Find<QWidget>(filter.get(), "Vector_0");

    struct Case {
        const char* name;
        const char* query;
        QStringList columns;
        const char* told;
    };
    const Case cases[] = {
        {"missing column", "All Results", {S("NoSuchColumn")}, "\"NoSuchColumn\""},
        {"statement fails", "Broken Query", {S("ClosedNetProfit")}, "NoSuchTable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Questions pile up over the loop, so each case counts from the size before it.
        const qsizetype asked = dialog.Questions().size();
        visible = c.columns;
        frame->RefreshChoices();
        Select(Find<QComboBox>(frame, "CB_3DPlot_Query"), c.query);
        Update();
        ASSERT_EQ(dialog.Questions().size(), asked + 1);
        EXPECT_TRUE(dialog.Questions().last().Text.contains(S(c.told))) << dialog.Questions().last().Text.toStdString();
        EXPECT_EQ(frame->Data(), drawn) << "the last drawing stays";
        EXPECT_EQ(frame->Data()->Nx(), 6);
        // Deferred deletes are flushed so that a rebind, had there been one, would show as a null
        // pointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(firstColumn.isNull()) << "the filter keeps its binding";
        EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("58"));
    }
}

TEST_F(Graph3DFixture, TheSameRuleForXAndYMovesY)
{
    Open();
    Select(Find<QComboBox>(frame, "CB_3DPlot_X"), "Slow");
    // The same rule is on both axes; RefreshChoices moves Y to the next rule, which is Op_3 after
    // Slow.
    Select(Find<QComboBox>(frame, "CB_3DPlot_Y"), "Slow");
    frame->RefreshChoices();
    EXPECT_EQ(Find<QComboBox>(frame, "CB_3DPlot_Y")->currentText(), S("Op_3"));
    // With X on the last rule, Y wraps round to the first rule, Fast.
    Select(Find<QComboBox>(frame, "CB_3DPlot_X"), "Op_3");
    Select(Find<QComboBox>(frame, "CB_3DPlot_Y"), "Op_3");
    frame->RefreshChoices();
    EXPECT_EQ(Find<QComboBox>(frame, "CB_3DPlot_Y")->currentText(), S("Fast")) << "X is the last rule";
}

TEST_F(Graph3DFixture, AShiftRectangleQueuesOnlyTheCasesNotStored)
{
    Open();
    Update();
    // Over Fast 5..6 (positions 4, 5) and Slow 40..50 (positions 3, 4): the
    // rule Slow now steps by its minimum increment 5, Exit stays a list.
    frame->ShiftZoom(QRectF(QPointF(3.7, 2.8), QPointF(5.2, 4.4)));
    // refinementRequests counts the calls to services.RequestRefinement.
    EXPECT_EQ(refinementRequests, 1);
    QSet<QString> queued;
    // Each pending case is a list of rule values in rule order, joined here as Fast|Slow|Exit.
    for (int i = 0; i < global.PendingCount(); ++i)
        queued.insert(global.PendingAt(i).join(QLatin1Char('|')));
    // 2 x 3 x 2 combinations, less the stored ones (Fast 5/6 x Slow 40, Fast
    // 5 x Slow 50 with both exits): 12 - 6.
    const QSet<QString> expected = {S("5|45|7"), S("6|45|7"), S("6|50|7"), S("5|45|8"), S("6|45|8"), S("6|50|8")};
    EXPECT_EQ(queued, expected);

    // Over one column of Fast: Fast is Fixed.
    frame->ShiftZoom(QRectF(QPointF(1.8, -0.4), QPointF(2.3, 0.4)));
    // x 1.8..2.3 covers only position 2 (Fast 3) and y -0.4..0.4 only position 0 (Slow 10). Both
    // exits are stored there, so nothing is queued, and the six cases from the first rectangle are
    // no longer pending.
    EXPECT_EQ(global.PendingCount(), 0) << "Fast 3 with Slow 10 is stored for both exits";
    // Stretching y to position 1 spans Slow 10..20 in steps of 5, so only the two Slow 15 cases
    // are new.
    frame->ShiftZoom(QRectF(QPointF(1.8, -0.4), QPointF(2.3, 1.4)));
    ASSERT_EQ(global.PendingCount(), 2);
    EXPECT_EQ(global.PendingAt(0), (QStringList{S("3"), S("15"), S("7")}));
    EXPECT_EQ(refinementRequests, 2) << "the main window is asked only about new cases";
    // Only the empty second rectangle raised a question.
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, S("No new cases generated for refinement"));

    // services.Running now reports a run in progress.
    running = true;
    frame->ShiftZoom(QRectF(QPointF(3.7, 2.8), QPointF(5.2, 4.4)));
    EXPECT_EQ(global.PendingCount(), 2) << "a run is active: nothing changes";
    EXPECT_EQ(refinementRequests, 2) << "no second run is asked for";
    ASSERT_EQ(dialog.Questions().size(), 2);
    EXPECT_TRUE(dialog.Questions()[1].Text.contains(S("running"))) << dialog.Questions()[1].Text.toStdString();
}

TEST_F(Graph3DFixture, TheSurfaceNeverCrashesWithoutOpenGL)
{
    Open();
    Find<QRadioButton>(frame, "RB_3DPlot_3D")->setChecked(true);
    Update();
    // Without OpenGL the 3D view shows a placeholder label instead of a surface; with OpenGL, only
    // the screenshot is taken.
    if (!TasSurfaceView::Available()) {
        auto* placeholder = Find<QLabel>(frame, "ST_3DPlot_NoOpenGL");
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_FALSE(frame->Surface()->HasSurface());
    }
    Screenshot(frame, "graph3d-surface-placeholder");
}

} // namespace

namespace {

// ---- report windows ------------------------------------------------------------

class ReportWindowsFixture : public GraphsFixture {
protected:
    // Adds a main window at a fixed place, so window placement can be checked, and a filter form
    // that is handed to the report windows.
    void SetUp() override
    {
        GraphsFixture::SetUp();
        main = std::make_unique<QWidget>();
        main->setGeometry(100, 80, 900, 600);
        filter = std::make_unique<TOptimizationVectorControlForm>();
        reports = std::make_unique<TasGraphWindows>(services, filter.get(), main.get(), &dialog);
    }

    // The report windows go first, before the filter form and the main window they were given.
    void TearDown() override
    {
        reports.reset();
        filter.reset();
        main.reset();
    }

    // Window names in the order TasGraphWindows lists them.
    QStringList Names() const
    {
        QStringList names;
        for (TOpReportForm* w : reports->Windows())
            names << w->WindowName();
        return names;
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<TOptimizationVectorControlForm> filter;
    std::unique_ptr<TasGraphWindows> reports;
};

TEST_F(ReportWindowsFixture, WindowsAreNamedByOneCounterAndListedInTheMenu)
{
    // A single counter names windows of every kind: 2D Graph1, then 3D Graph2.
    TOpReportForm* first = reports->OpenNew(S("2DGraph"));
    reports->OpenNew(S("3DGraph"));
    // An unknown kind opens nothing.
    EXPECT_EQ(reports->OpenNew(S("Bogus")), nullptr);
    EXPECT_EQ(Names(), (QStringList{S("2D Graph1"), S("3D Graph2")}));
    QApplication::processEvents();
    EXPECT_EQ(first->windowTitle(), S("2D Graph1"));
    EXPECT_EQ(first->pos(), main->geometry().topLeft() + QPoint(30, 30)) << "placed beside the main window";

    QMenu menu;
    // ListInMenu rebuilds the items after this separator, so the stale item must be gone.
    QAction* separator = menu.addSeparator();
    menu.addAction(S("stale"));
    reports->ListInMenu(&menu, separator);
    QStringList items;
    for (QAction* a : menu.actions())
        if (!a->isSeparator())
            items << a->text();
    EXPECT_EQ(items, (QStringList{S("2D Graph1"), S("3D Graph2")}));

    // The closing question: No keeps the window, Yes frees it.
    dialog.Answer(MessageResult::No);
    EXPECT_FALSE(first->close());
    EXPECT_EQ(dialog.Questions().last().Text, S("You will lose all the settings within this window. Continue?"));
    EXPECT_EQ(Names().size(), 2);
    dialog.Answer(MessageResult::Yes);
    EXPECT_TRUE(first->close());
    QApplication::processEvents();
    // The freed window leaves the list only once the deferred deletes run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Names(), QStringList{S("3D Graph2")});
}

TEST_F(ReportWindowsFixture, AProjectsWindowsReadBackUnderNewNamesSkippingUnknownKinds)
{
    TOpReportForm* graph = reports->OpenNew(S("3DGraph"));
    QApplication::processEvents();
    // A geometry to find again in the saved keys.
    graph->setGeometry(200, 150, 1100, 700);
    auto* graph3D = static_cast<TOpReportGraph3DForm*>(graph);
    Select(graph3D->Frame()->findChild<QComboBox*>(S("CB_3DPlot_X")), "Slow");
    TasKeyValueList saved;
    // Keys take the form Graphs_<index>_<name>, plus GraphsCount; the frame's own settings use the
    // window's prefix too, as XField shows.
    reports->WriteViewSettings(saved);
    EXPECT_EQ(saved.Get(S("GraphsCount")), S("1"));
    EXPECT_EQ(saved.Get(S("Graphs_0_Type")), S("3DGraph"));
    EXPECT_EQ(saved.Get(S("Graphs_0_WindowWidth")), S("1100"));
    EXPECT_EQ(saved.Get(S("Graphs_0_XField")), S("Slow"));

    TasKeyValueList stored;
    stored.SetValue(S("GraphsCount"), S("3"));
    stored.SetValue(S("Graphs_0_Type"), S("2DGraph"));
    stored.SetValue(S("Graphs_0_WindowLeft"), S("40"));
    stored.SetValue(S("Graphs_0_WindowTop"), S("50"));
    // A width of 0 must not shrink the window.
    stored.SetValue(S("Graphs_0_WindowWidth"), S("0"));
    stored.SetValue(S("Graphs_0_WindowHeight"), S("300"));
    stored.SetValue(S("Graphs_0_XField"), S("Slow"));
    stored.SetValue(S("Graphs_1_Type"), S("PieChart"));
    stored.SetValue(S("Graphs_2_Type"), S("3DGraph"));
    // Index 1 names a kind that TasGraphWindows cannot open. The counter stood at 1, so the two
    // loaded windows become 2 and 3.
    reports->ReadViewSettings(stored);
    EXPECT_EQ(Names(), (QStringList{S("2D Graph2"), S("3D Graph3")})) << "the counter goes on; PieChart is skipped";
    const QList<TOpReportForm*> windows = reports->Windows();
    EXPECT_FALSE(windows[0]->isVisible()) << "shown only once the project is in the window";
    const int designedWidth = windows[0]->width();
    // Windows stay hidden until ShowLoaded, and then take their stored place and size.
    reports->ShowLoaded();
    QApplication::processEvents();
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_EQ(windows[0]->pos(), QPoint(40, 50));
    EXPECT_EQ(windows[0]->width(), designedWidth) << "a stored width of 0 keeps the designed width";
    EXPECT_EQ(windows[0]->height(), 300);
    auto* graph2D = static_cast<TOpReportGraph2DForm*>(windows[0]);
    EXPECT_EQ(graph2D->Frame()->findChild<QComboBox*>(S("CB_2DPlot_X"))->currentText(), S("Slow"));

    reports->ResetViewSettings();
    EXPECT_TRUE(Names().isEmpty()) << "closing the project closes them without asking";
}

} // namespace
