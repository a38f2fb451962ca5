/*
 * Sets up the shared world for the graph tests: a results database in a temporary folder holding
 * 58 rows over three Integer rules, a matching optimization setup, and a TasGraphServices whose
 * callbacks read the fixture's own members. A test changes visible, aliases, kinds or running
 * between calls, and a frame sees the change the next time it asks the services. Graph3DFixture
 * adds a 3D frame bound to a filter form, with X, Y and Z already chosen, and an Update helper.
 * Helpers find children by object name, pick combo items by text and compare renders with stored
 * references.
 */
#pragma once

#include "renderchecker.h"

#include "engine/optimizationstate.h"
#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/graphplot.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "project/keyvaluelist.h"
#include "results/databaseresultsstore.h"
#include "results/resultsdatabase.h"
#include "tests/support/screenshots.h"
#include "tests/support/widgethost.h"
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
#include <QToolButton>
#include <gtest/gtest.h>


// Converts a UTF-8 literal; the tests use it for every QString they compare.
inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

// The statement behind the All Results view.
inline const QString AllSql = S("Select  cb.* FROM OpResult cb");

// Results over three Integer rules: Fast 1..6, Slow 10..50 by 10 and Exit 7
// or 8, every combination but Fast 6 with Slow 50. ClosedNetProfit has a
// broad hill around Fast 2..3, Slow 20..30 and a lower one elsewhere; Exit
// 8 earns 100 less.
class GraphsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test if the folder could not be created.
        ASSERT_TRUE(dir.isValid());
        db.SetWorkingPath(dir.filePath(S("temp/P.adb")));
        db.SetProjectPath(dir.filePath(S("P.adb")));
        // The C locale formats numbers the same way whatever the machine's locale is.
        db.SetValueFormat(TasValueFormat(QLocale::c()));
        TasResultsSetup resultsSetup;
        resultsSetup.Loaded = true;
        resultsSetup.RuleKinds = {otInteger, otInteger, otInteger};
        db.SetSetup(resultsSetup);
        // The loops store 2 exits x 5 Slow x 6 Fast = 60 combinations, less the two with Fast 6
        // and Slow 50, giving 58 rows.
        for (int exit : {7, 8})
            for (int slow = 10; slow <= 50; slow += 10)
                for (int fast = 1; fast <= 6; ++fast) {
                    if (fast == 6 && slow == 50)
                        continue;
                    // At Fast 2, Slow 20, Exit 7: 1000 - 120*0.25 - 0.5*25 = 957.5. At Fast 6, the
                    // Fast term alone takes 120*12.25 = 1470.
                    const double hill = 1000 - 120 * std::abs(fast - 2.5) * std::abs(fast - 2.5)
                                        - 0.5 * (slow - 25) * (slow - 25) - (exit == 8 ? 100 : 0);
                    ASSERT_EQ(db.StoreResult({QString::number(fast), QString::number(slow), QString::number(exit)},
                                             {{S("ClosedNetProfit"), hill, hill / 2, hill / 2, 4},
                                              {S("TotalTrades"), double(fast + slow), 0, 0, 4}}),
                              TasStoreOutcome::Stored);
                }
        ASSERT_TRUE(db.CommitPending());

        // Slow has a minimum increment of 5, which the refinement test steps by; the exit rule has
        // no alias and lists its values in OpList.
        setup.AddItem(Rule(S("Fast"), obRange, "1", "6", "1", ""));
        setup.AddItem(Rule(S("Slow"), obRange, "10", "50", "10", "5"));
        TOptimizationSetupItem exit = Rule(QString(), obList, "7", "8", "1", "");
        exit.OpList = QStringList{S("7"), S("8")};
        setup.AddItem(exit);

        // Every callback captures this, so the tests steer the frames through the fixture's
        // fields.
        services.Database = [this] { return &db; };
        services.Dialog = &dialog;
        services.Format = TasValueFormat(QLocale::c());
        services.QueryNames = [] {
            return QStringList{S("All Results"), S("Quick Query"), S("Advance Query"), S("Broken Query")};
        };
        // Names not listed here, such as Advance Query, get a default View. The third field is the
        // count the view reports: 58 for All Results and 0 for Quick Query.
        services.ResolveView = [this](const QString& name) {
            TasGraphServices::View view;
            if (name == S("All Results")) {
                view = {true, AllSql, 58};
            } else if (name == S("Quick Query")) {
                view = {true, S("Select  cb.* FROM OpResult cb Where Op_1 > 100"), 0};
            } else if (name == S("Broken Query")) {
                view = {true, S("Select  cb.* FROM NoSuchTable cb"), 5};
            }
            return view;
        };
        services.RuleAliases = [this] { return aliases; };
        services.RuleKinds = [this] { return kinds; };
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

    // Shows the widget in a new host; replacing the unique pointer releases the previous host.
    void Show(QWidget* frame, int width = 1000, int height = 600) { host = pmtest::showInHost(frame, width, height); }

    static void Screenshot(QWidget* widget, const char* name) { pmtest::saveScreenshot(widget, QLatin1String(name)); }

    // A missing child fails the test, but the lookup still returns nullptr to the caller.
    template <typename T> T* Find(QWidget* in, const char* name)
    {
        T* child = in->findChild<T*>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // ASSERT_GE returns only from this helper, so a text that is not found fails the test while
    // the caller goes on.
    static void Select(QComboBox* box, const char* text)
    {
        const int i = box->findText(S(text));
        ASSERT_GE(i, 0) << text;
        box->setCurrentIndex(i);
    }

    static QString Text(QWidget* in, const char* name) { return in->findChild<QLabel*>(QLatin1String(name))->text(); }

    // Renders at a fixed 360x240 so the image can be compared with the named reference; the report
    // explains any mismatch.
    void ExpectRendered(TasGraphPlot* chart, const char* name)
    {
        QString report;
        EXPECT_TRUE(TasRenderChecker::Matches(chart->toPixmap(360, 240).toImage(), S(name), &report))
            << report.toStdString();
    }

    // Declared first, so it is destroyed last, after the database whose files it holds.
    QTemporaryDir dir;
    TasResultsDatabase db;
    // Built on db and declared after it, so it is destroyed before db.
    TasDatabaseResultsStore store{db};
    TasScriptedMessageDialog dialog;
    TOptimizationSetupObject setup;
    TOptimizationGlobalStateObject global;
    TasGraphServices services;
    QStringList visible{S("ClosedNetProfit"), S("TotalTrades")};
    // The rules of the setup as the graphs see them.
    QStringList aliases{S("Fast"), S("Slow"), QString()};
    QVector<int> kinds{otInteger, otInteger, otInteger};
    // Ids passed to ActivateCase, in order.
    QStringList activated;
    bool running = false;
    // Counts the calls to RequestRefinement.
    int refinementRequests = 0;
    std::unique_ptr<QWidget> host;
};

class Graph3DFixture : public GraphsFixture {
protected:
    void Open()
    {
        // A new filter form for each Open; the frame is bound to it before it is shown.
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
        // The host holding the frame goes first, so the frame is gone before the filter it is
        // bound to.
        host.reset();
        filter.reset();
    }

    void Update() { Find<QPushButton>(frame, "Button_3DPlot_Update")->click(); }

    std::unique_ptr<TOptimizationVectorControlForm> filter;
    TGraph3DFrame* frame = nullptr;
};

