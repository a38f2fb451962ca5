#include "renderchecker.h"

#include "engine/optimizationstate.h"
#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/graphplot.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "project/keyvaluelist.h"
#include "results/databaseresultsstore.h"
#include "results/resultsdatabase.h"
#include "ui/scriptedmessagedialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

const QString AllSql = S("Select  cb.* FROM OpResult cb");

// Results over three Integer rules: Fast 1..6, Slow 10..50 by 10 and Exit 7
// or 8, every combination but Fast 6 with Slow 50. ClosedNetProfit has a
// broad hill around Fast 2..3, Slow 20..30 and a lower one elsewhere; Exit
// 8 earns 100 less.
class GraphsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db.SetWorkingPath(dir.filePath(S("temp/P.adb")));
        db.SetProjectPath(dir.filePath(S("P.adb")));
        db.SetValueFormat(TasValueFormat(QLocale::c()));
        TasResultsSetup resultsSetup;
        resultsSetup.Loaded = true;
        resultsSetup.RuleKinds = {otInteger, otInteger, otInteger};
        db.SetSetup(resultsSetup);
        for (int exit : {7, 8})
            for (int slow = 10; slow <= 50; slow += 10)
                for (int fast = 1; fast <= 6; ++fast) {
                    if (fast == 6 && slow == 50)
                        continue;
                    const double hill = 1000 - 120 * std::abs(fast - 2.5) * std::abs(fast - 2.5)
                                        - 0.5 * (slow - 25) * (slow - 25) - (exit == 8 ? 100 : 0);
                    ASSERT_EQ(db.StoreResult({QString::number(fast), QString::number(slow), QString::number(exit)},
                                             {{S("ClosedNetProfit"), hill, hill / 2, hill / 2, 4},
                                              {S("TotalTrades"), double(fast + slow), 0, 0, 4}}),
                              TasStoreOutcome::Stored);
                }
        ASSERT_TRUE(db.CommitPending());

        setup.AddItem(Rule(S("Fast"), obRange, "1", "6", "1", ""));
        setup.AddItem(Rule(S("Slow"), obRange, "10", "50", "10", "5"));
        TOptimizationSetupItem exit = Rule(QString(), obList, "7", "8", "1", "");
        exit.OpList = QStringList{S("7"), S("8")};
        setup.AddItem(exit);

        services.Database = [this] { return &db; };
        services.Dialog = &dialog;
        services.Format = TasValueFormat(QLocale::c());
        services.QueryNames = [] { return QStringList{S("All Results"), S("Quick Query"), S("Advance Query")}; };
        services.ResolveView = [this](const QString& name) {
            TasGraphServices::View view;
            if (name == S("All Results")) {
                view = {true, AllSql, 58};
            } else if (name == S("Quick Query")) {
                view = {true, S("Select  cb.* FROM OpResult cb Where Op_1 > 100"), 0};
            }
            return view;
        };
        services.RuleAliases = [] { return QStringList{S("Fast"), S("Slow"), QString()}; };
        services.RuleKinds = [] { return QVector<int>{otInteger, otInteger, otInteger}; };
        services.VisibleColumns = [this] { return visible; };
        services.ActivateCase = [this](const QString& id) { activated << id; };
        services.Running = [this] { return running; };
        services.Setup = [this] { return setup; };
        services.RunState = [this] { return &global; };
        services.Results = [this]() -> TasResultsAccess* { return &store; };
        services.RequestRefinement = [this] { ++refinementRequests; };
    }

    static TOptimizationSetupItem Rule(const QString& alias, int opBy, const char* start, const char* last,
                                       const char* inc, const char* minInc)
    {
        TOptimizationSetupItem rule;
        rule.Enable = true;
        rule.Alias = alias;
        rule.OpType = otInteger;
        rule.OpBy = opBy;
        rule.OpStart = S(start);
        rule.OpLast = S(last);
        rule.OpInc = S(inc);
        rule.MinInc = S(minInc);
        return rule;
    }

    void Show(QWidget* frame, int width = 1000, int height = 600)
    {
        host = std::make_unique<QWidget>();
        frame->setParent(host.get());
        frame->setGeometry(0, 0, width, height);
        host->resize(width, height);
        host->show();
        QApplication::processEvents();
    }

    static void Screenshot(QWidget* widget, const char* name)
    {
        const QString folder = QString::fromLocal8Bit(qgetenv("PARAMORA_SCREENSHOT_DIR"));
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        widget->grab().save(QDir(folder).filePath(QLatin1String(name) + S(".png")));
    }

    template <typename T> T* Find(QWidget* in, const char* name)
    {
        T* child = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    static void Select(QComboBox* box, const char* text)
    {
        const int i = box->findText(S(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    static QString Text(QWidget* in, const char* name) { return in->findChild<QLabel*>(QLatin1String(name))->text(); }

    void ExpectRendered(TasGraphPlot* chart, const char* name)
    {
        QString report;
        EXPECT_TRUE(TasRenderChecker::Matches(chart->toPixmap(360, 240).toImage(), S(name), &report))
            << report.toStdString();
    }

    QTemporaryDir dir;
    TasResultsDatabase db;
    TasDatabaseResultsStore store{db};
    TasScriptedMessageDialog dialog;
    TOptimizationSetupObject setup;
    TOptimizationGlobalStateObject global;
    TasGraphServices services;
    QStringList visible{S("ClosedNetProfit"), S("TotalTrades")};
    QStringList activated;
    bool running = false;
    int refinementRequests = 0;
    std::unique_ptr<QWidget> host;
};

// ---- 2D -------------------------------------------------------------------

TEST_F(GraphsFixture, TheLineAveragesEachRulesValuesAndTheCountersTell)
{
    auto* frame = new TGraph2DFrame(services);
    Show(frame);
    auto* x = Find<QComboBox>(frame, "CB_2DPlot_X");
    EXPECT_EQ(x->count(), 3);
    EXPECT_EQ(x->itemText(2), S("Op_3")) << "a rule without alias";
    Select(x, "Fast");
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    EXPECT_EQ(Text(frame, "ST_2DPlot_TotalRecords"), S("58"));
    EXPECT_EQ(Text(frame, "ST_2DPlot_CurrentSet"), S("58"));
    EXPECT_EQ(Text(frame, "ST_2DPlot_PlotSet"), S("58"));
    TasGraphPlot* chart = frame->Chart();
    ASSERT_EQ(chart->graphCount(), 1);
    EXPECT_EQ(chart->graph(0)->dataCount(), 6);
    // The tooltip of the point at Fast 2 tells the rows merged into it.
    const double y2 = chart->graph(0)->data()->at(1)->value;
    const QString tip = chart->Describe(QPointF(2, y2));
    EXPECT_TRUE(tip.contains(S("Fast = 2"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(S("Rows: 10"))) << tip.toStdString();
    chart->Activate(QPointF(2, y2));
    ASSERT_EQ(activated.size(), 1);
    Screenshot(frame, "graph2d-line");
    ExpectRendered(chart, "graph2d-line");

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
    Select(Find<QComboBox>(frame, "CB_2DPlot_Query"), "Quick Query");
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, S("Query contains no record"));

    Select(Find<QComboBox>(frame, "CB_2DPlot_Query"), "All Results");
    visible = QStringList{S("NoSuchColumn")};
    frame->RefreshChoices();
    Find<QPushButton>(frame, "Button_2DPlot_Update")->click();
    EXPECT_EQ(frame->Chart()->graphCount(), 0);
    EXPECT_EQ(dialog.Questions().size(), 1);
}

TEST_F(GraphsFixture, SavedChoicesComeBackAndAVanishedColumnSelectsTheFirst)
{
    TasKeyValueList stored;
    stored.SetValue(S("Def2DGraph_SelectedQuery"), S("All Results"));
    stored.SetValue(S("Def2DGraph_Style"), S("2"));
    stored.SetValue(S("Def2DGraph_XField"), S("Slow"));
    stored.SetValue(S("Def2DGraph_YField"), S("GoneColumn"));
    stored.SetValue(S("Def2DGraph_Repeat"), S("Max"));
    auto* frame = new TGraph2DFrame(services);
    frame->LoadSettings(stored, S("Def2DGraph_"));
    Show(frame);
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_X")->currentText(), S("Slow"));
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_Y")->currentText(), S("ClosedNetProfit"));
    EXPECT_TRUE(Find<QRadioButton>(frame, "RB_2DPlot_Scatter")->isChecked());
    EXPECT_EQ(Find<QComboBox>(frame, "CB_2DPlot_Y_Option")->currentText(), S("Max"));

    TasKeyValueList saved;
    frame->SaveSettings(saved, S("P_"));
    EXPECT_EQ(saved.Get(S("P_Style")), S("2"));
    EXPECT_EQ(saved.Get(S("P_YField")), S("ClosedNetProfit"));
}

// ---- 3D -------------------------------------------------------------------

class Graph3DFixture : public GraphsFixture {
protected:
    void Open()
    {
        filter = std::make_unique<TOptimizationVectorControlForm>();
        frame = new TGraph3DFrame(services);
        frame->SetFilterControl(filter.get(), QString());
        Show(frame);
        Select(Find<QComboBox>(frame, "CB_3DPlot_X"), "Fast");
        Select(Find<QComboBox>(frame, "CB_3DPlot_Y"), "Slow");
        Select(Find<QComboBox>(frame, "CB_3DPlot_Z"), "ClosedNetProfit");
    }

    void TearDown() override
    {
        host.reset();
        filter.reset();
    }

    void Update() { Find<QPushButton>(frame, "Button_3DPlot_Update")->click(); }

    std::unique_ptr<TOptimizationVectorControlForm> filter;
    TGraph3DFrame* frame = nullptr;
};

TEST_F(Graph3DFixture, TheHeatMapGridsTheViewByTwoRules)
{
    Open();
    Update();
    const TasGraph3DData* data = frame->Data();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->Nx(), 6);
    EXPECT_EQ(data->Ny(), 5);
    EXPECT_EQ(data->Cell(1, 1).Rows, 2) << "Fast 2, Slow 20: both exits";
    EXPECT_EQ(data->Cell(5, 4).Rows, 0) << "never computed";
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("58"));
    const QString tip = frame->Chart()->Describe(QPointF(1.2, 0.9));
    EXPECT_TRUE(tip.contains(S("Fast = 2\nSlow = 20"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(S("Rows: 2"))) << tip.toStdString();
    frame->Chart()->Activate(QPointF(1, 1));
    EXPECT_EQ(activated, QStringList{QString::number(data->Cell(1, 1).Id)});
    Screenshot(frame, "graph3d-heatmap");
    ExpectRendered(frame->Chart(), "graph3d-heatmap");

    Find<QRadioButton>(frame, "RB_3DPlot_Scatter")->setChecked(true);
    EXPECT_FALSE(Find<QComboBox>(frame, "CB_3DPlot_Z_Option")->isEnabled());
    Update();
    EXPECT_EQ(frame->Data()->Points().size(), 58);
    Screenshot(frame, "graph3d-scatter");
    ExpectRendered(frame->Chart(), "graph3d-scatter");
}

TEST_F(Graph3DFixture, TheFilterPlotsOnlyRowsAtTheChosenValue)
{
    Open();
    Update();
    Find<QPushButton>(frame, "Button_3DPlot_ShowVectorForm")->click();
    EXPECT_TRUE(filter->isVisible());
    EXPECT_EQ(filter->windowTitle(), S("Filter Control (Default 3D)"));
    QWidget* exitColumn = Find<QWidget>(filter.get(), "Vector_2");
    QWidget* xColumn = Find<QWidget>(filter.get(), "Vector_0");
    EXPECT_EQ(Find<QLabel>(xColumn, "ST_Value")->text(), S("X"));
    EXPECT_FALSE(Find<QCheckBox>(xColumn, "CB_Enabled")->isEnabled());
    EXPECT_EQ(exitColumn->toolTip(), S("Op_3")) << "the hint names the rule";
    auto* box = Find<QCheckBox>(exitColumn, "CB_Enabled");
    auto* slider = Find<QSlider>(exitColumn, "TrackBar_Vector");
    EXPECT_FALSE(slider->isEnabled());
    box->setChecked(true);
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("29")) << "Exit 7 only";
    EXPECT_EQ(Find<QLabel>(exitColumn, "ST_Value")->text(), S("7"));
    slider->setValue(1);
    EXPECT_EQ(Find<QLabel>(exitColumn, "ST_Value")->text(), S("8"));
    EXPECT_EQ(Text(frame, "ST_3DPlot_PlotSet"), S("29"));
    EXPECT_DOUBLE_EQ(frame->Data()->Cell(1, 1).Value, 1000 - 120 * 0.25 - 12.5 - 100);
    QApplication::processEvents();
    Screenshot(filter.get(), "filter-control");
}

TEST_F(Graph3DFixture, TheSameRuleForXAndYMovesY)
{
    Open();
    Select(Find<QComboBox>(frame, "CB_3DPlot_X"), "Slow");
    Select(Find<QComboBox>(frame, "CB_3DPlot_Y"), "Slow");
    frame->RefreshChoices();
    EXPECT_EQ(Find<QComboBox>(frame, "CB_3DPlot_Y")->currentText(), S("Op_3"));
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
    EXPECT_EQ(refinementRequests, 1);
    QSet<QString> queued;
    for (int i = 0; i < global.PendingCount(); ++i)
        queued.insert(global.PendingAt(i).join(QLatin1Char('|')));
    // 2 x 3 x 2 combinations, less the stored ones (Fast 5/6 x Slow 40, Fast
    // 5 x Slow 50 with both exits): 12 - 6.
    const QSet<QString> expected = {S("5|45|7"), S("6|45|7"), S("6|50|7"), S("5|45|8"), S("6|45|8"), S("6|50|8")};
    EXPECT_EQ(queued, expected);

    // Over one column of Fast: Fast is Fixed.
    frame->ShiftZoom(QRectF(QPointF(1.8, -0.4), QPointF(2.3, 0.4)));
    EXPECT_EQ(global.PendingCount(), 0) << "Fast 3 with Slow 10 is stored for both exits";
    frame->ShiftZoom(QRectF(QPointF(1.8, -0.4), QPointF(2.3, 1.4)));
    ASSERT_EQ(global.PendingCount(), 2);
    EXPECT_EQ(global.PendingAt(0), (QStringList{S("3"), S("15"), S("7")}));

    running = true;
    frame->ShiftZoom(QRectF(QPointF(3.7, 2.8), QPointF(5.2, 4.4)));
    EXPECT_EQ(global.PendingCount(), 2) << "a run is active: nothing changes";
    EXPECT_EQ(refinementRequests, 4);
}

TEST_F(Graph3DFixture, TheSurfaceNeverCrashesWithoutOpenGL)
{
    Open();
    Find<QRadioButton>(frame, "RB_3DPlot_3D")->setChecked(true);
    Update();
    if (!TasSurfaceView::Available()) {
        auto* placeholder = Find<QLabel>(frame, "ST_3DPlot_NoOpenGL");
        EXPECT_TRUE(placeholder->isVisible());
        EXPECT_FALSE(frame->Surface()->HasSurface());
    }
    Screenshot(frame, "graph3d-surface-placeholder");
}

} // namespace
