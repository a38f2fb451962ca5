#include "gui/app/programwindows.h"

#include "gui/chart/chartindicatorselectorform.h"
#include "gui/graphs/opreportform.h"
#include "gui/graphs/reportwindows.h"
#include "gui/nodes/debugwindowform.h"
#include "gui/nodes/distributedoptimizationsetupform.h"
#include "gui/nodes/networksetupform.h"
#include "host/quorvantaconnector.h"
#include "tests/e2e/processes.h"
#include "tests/gui/main/formfixture.h"
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"
#include "gui/tools/helptool.h"
#include "gui/tools/screenshotforms.h"
#include "gui/tools/screenshottool.h"
#include "tools/screenshottarget.h"
#include "tools/helpindex.h"
#include "tools/helptopics.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

QStringList items(const QListWidget* list)
{
    QStringList texts;
    for (int row = 0; list && row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

template <typename T>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << "no control " << name;
    return found;
}

// The main window with the node and chart windows hooked in, as the program
// starts it, beside a real node on 127.0.0.1 that holds the reference chart
// "Mixed Systems" and an outdated copy of it made by this computer.
class ProgramWindows : public FormFixture {
protected:
    ProgramWindows()
        : Node({"--workspace", pmtest::sourceDir() + "/tests/gui/app/programwindows.workspace"})
    {
    }

    void SetUp() override
    {
        FormFixture::SetUp();
        ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
        Windows = std::make_unique<TasProgramWindows>(*form, dialog);
        OpenProject("Alpha.opj");
    }

    void TearDown() override
    {
        Windows.reset();
        FormFixture::TearDown();
    }

    bool StackedAboveTheMainWindow(QWidget* window) const
    {
        return window->parent() == nullptr && window->windowHandle()
            && window->windowHandle()->transientParent() == form->windowHandle();
    }

    // Opens a menu item as the user does: its menu is enabled and shows it.
    void Choose(const QString& menu, const QString& item)
    {
        ASSERT_TRUE(Find<QMenu>(menu)->menuAction()->isEnabled()) << menu.toStdString();
        QAction* action = Action(item);
        ASSERT_TRUE(action && action->isVisible() && action->isEnabled()) << item.toStdString();
        action->trigger();
    }

    // Runs act inside the selector once it shows with both lists read; a
    // selector still open after the bound is closed with Cancel.
    void WhenSelectorRead(std::function<void(TChartIndicatorSelectorForm&)> act)
    {
        TChartIndicatorSelectorForm& selector = Windows->Selector();
        QObject::connect(
            &selector, &TChartIndicatorSelectorForm::ListsRead, &selector, [&selector, act] { act(selector); },
            Qt::SingleShotConnection);
        QTimer::singleShot(20000, &selector, [&selector] { selector.reject(); });
    }

    // Clicks "..." and waits until the window has its answer.
    void AskQuorvanta()
    {
        Find<QPushButton>("Button_AskQuorvanta")->click();
        EXPECT_TRUE(WaitFor([this] { return !form->IsTalkingToQuorvanta(); }, 25000));
    }

    bool NodeChartIndicators(const QString& chart, int& count)
    {
        TasQuorvantaConnector connector(TasHostTimeouts{200, 2000, 2000});
        std::unique_ptr<TasHostConnection> connection = QCoro::waitFor(connector.Connect("127.0.0.1", Node.Port()));
        bool exists = false;
        return QCoro::waitFor(connection->ChartExists(chart, exists)) && exists
            && QCoro::waitFor(connection->ChartIndicatorCount(chart, count));
    }

    e2e::NodeProcess Node;
    std::unique_ptr<TasProgramWindows> Windows;
};

TEST_F(ProgramWindows, NetworkSetupSetsThePortTheSetupTabsSelectorReads)
{
    QLineEdit* chart = Find<QLineEdit>("Edit_Chart");
    QLineEdit* system = Find<QLineEdit>("Edit_System");
    chart->setText("Mixed Systems");
    system->setText("[1] MA Cross");

    bool stacked = false;
    WhenModal<TNetworkSetupForm>([&](TNetworkSetupForm* setup) {
        stacked = StackedAboveTheMainWindow(setup);
        EXPECT_EQ(setup->windowTitle(), "Network Setup");
        child<QLineEdit>(setup, "Edit_TCP")->setText(QString::number(Node.Port()));
        pmtest::saveScreenshot(setup, "program_network_setup");
        child<QPushButton>(setup, "BB_OK")->click();
    });
    Choose("MM_Option", "Network1");
    EXPECT_TRUE(stacked);
    EXPECT_EQ(form->Session().Network().TcpPort(), Node.Port());

    // "..." offers the node's charts and systems; OK puts the choice into
    // the Setup tab.
    QStringList charts, systems;
    WhenSelectorRead([&](TChartIndicatorSelectorForm& selector) {
        stacked = StackedAboveTheMainWindow(&selector);
        charts = items(child<QListWidget>(&selector, "LB_Charts"));
        auto* indicators = child<QListWidget>(&selector, "LB_Indicators");
        systems = items(indicators);
        indicators->setCurrentRow(int(systems.indexOf("RSI Reversal")));
        pmtest::saveScreenshot(&selector, "program_chart_selector");
        child<QPushButton>(&selector, "BB_OK")->click();
    });
    AskQuorvanta();
    EXPECT_TRUE(stacked);
    EXPECT_EQ(charts, (QStringList{"Mixed Systems", "__TESTPC__Mixed Systems"}));
    EXPECT_EQ(systems, (QStringList{"MA Cross", "RSI Reversal"}));
    EXPECT_EQ(chart->text(), "Mixed Systems");
    EXPECT_EQ(system->text(), "[3] RSI Reversal");
    EXPECT_EQ(form->CaptureSetup().System, "[3] RSI Reversal");

    // Cancel leaves the tab as it was, whatever was picked meanwhile.
    WhenSelectorRead([&](TChartIndicatorSelectorForm& selector) {
        child<QListWidget>(&selector, "LB_Charts")->setCurrentRow(1);
        child<QPushButton>(&selector, "BB_Cancel")->click();
    });
    AskQuorvanta();
    EXPECT_EQ(chart->text(), "Mixed Systems");
    EXPECT_EQ(system->text(), "[3] RSI Reversal");

    // Without a node on the port the user is told, and the tab keeps its texts.
    Node.Kill();
    AskQuorvanta();
    ASSERT_FALSE(dialog.Questions().isEmpty());
    EXPECT_TRUE(dialog.Questions().last().Text.startsWith("Quorvanta not accessible at 127.0.0.1, TCP port "))
        << dialog.Questions().last().Text.toStdString();
    EXPECT_EQ(chart->text(), "Mixed Systems");
    EXPECT_EQ(system->text(), "[3] RSI Reversal");
}

TEST_F(ProgramWindows, GridComputingChangesTheSelectionTheRunUses)
{
    TasNodeSelection& selection = form->Session().Selection();
    ASSERT_FALSE(selection.IsEnabled());
    ASSERT_TRUE(selection.UseLocal());
    bool stacked = false;
    WhenModal<TDistributedOptimizationSetupForm>([&](TDistributedOptimizationSetupForm* grid) {
        stacked = StackedAboveTheMainWindow(grid);
        EXPECT_EQ(grid->windowTitle(), "Grid Computing");
        child<QCheckBox>(grid, "CB_Enable")->click();
        child<QRadioButton>(grid, "RB_Local_ExcludeFromOptimization")->click();
        pmtest::saveScreenshot(grid, "program_grid_computing");
        child<QPushButton>(grid, "BB_OK")->click();
    });
    Choose("MM_Option", "DistributedOptimization1");
    EXPECT_TRUE(stacked);
    EXPECT_TRUE(selection.IsEnabled());
    EXPECT_FALSE(selection.UseLocal());
}

TEST_F(ProgramWindows, DebugToolsShowOnRequestAndSyncANodesCopyWithTheProjectsSnapshot)
{
    QAction* debugTools = Action("DebugTools1");
    EXPECT_FALSE(debugTools->isVisible()) << "hidden unless the program is started to show it";
    form->SetDebugToolsVisible(true);

    form->Session().Network().SetTcpPort(Node.Port());
    Find<QLineEdit>("Edit_Chart")->setText("Mixed Systems");
    Find<QPushButton>("Button_UpdateSnapshot")->click();
    ASSERT_TRUE(WaitFor([this] { return !form->IsTalkingToQuorvanta(); }, 20000));
    ASSERT_TRUE(form->Session().Project().ChartSnapshot().Exists) << Node.Log().toStdString();
    // The node on its own port, as Grid Computing enters it by hand.
    form->Session().Network().SetTcpPort(9);
    ASSERT_TRUE(form->Session().Selection().AddCustom("remote", "127.0.0.1", Node.Port()));

    Choose("MM_Tool", "DebugTools1");
    TDebugWindowForm& debug = Windows->DebugWindow();
    ASSERT_TRUE(debug.isVisible());
    EXPECT_FALSE(debug.isModal());
    EXPECT_TRUE(StackedAboveTheMainWindow(&debug));
    EXPECT_EQ(debug.windowTitle(), "Debug Window");
    EXPECT_EQ(child<QLineEdit>(&debug, "Edit_Chart")->text(), "Mixed Systems") << "the Setup tab's chart";
    child<QLineEdit>(&debug, "Edit_NodeID")->setText(QStringLiteral("REMOTE_%1").arg(Node.Port()));
    child<QPushButton>(&debug, "Button_SyncChart")->click();
    EXPECT_TRUE(debug.IsSynchronizing()) << "the exchange goes on after the click";
    ASSERT_TRUE(WaitFor([&debug] { return !debug.IsSynchronizing(); }, 20000));
    EXPECT_EQ(debug.LastResult(), TasNodeChartSync::Result::Synchronized) << Node.Log().toStdString();
    pmtest::saveScreenshot(&debug, "program_debug_window");
    int indicators = 0;
    EXPECT_TRUE(NodeChartIndicators("__TESTPC__Mixed Systems", indicators));
    EXPECT_EQ(indicators, 4) << "the outdated copy now holds the snapshot's four indicators";
}

TEST_F(ProgramWindows, TheMainWindowsControlsStayUnambiguousAndItsCloseEndsTheProgram)
{
    form->Session().Network().SetTcpPort(Node.Port());
    form->SetDebugToolsVisible(true);
    WhenModal<TNetworkSetupForm>([](TNetworkSetupForm* d) { d->reject(); });
    Choose("MM_Option", "Network1");
    WhenModal<TDistributedOptimizationSetupForm>([](TDistributedOptimizationSetupForm* d) { d->reject(); });
    Choose("MM_Option", "DistributedOptimization1");
    bool selectorShown = false;
    WhenSelectorRead([&](TChartIndicatorSelectorForm& selector) {
        selectorShown = true;
        selector.reject();
    });
    AskQuorvanta();
    EXPECT_TRUE(selectorShown);
    Choose("MM_Tool", "DebugTools1");
    ASSERT_TRUE(Windows->DebugWindow().isVisible());

    // The selector and the debug window have an "Edit_Chart" of their own.
    const QList<QLineEdit*> charts = form->findChildren<QLineEdit*>("Edit_Chart");
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(Find<QWidget>("TabSheet_Setting")->isAncestorOf(charts.first()));
    for (const char* window : {"TNetworkSetupForm", "TDistributedOptimizationSetupForm", "TChartIndicatorSelectorForm",
                               "TDebugWindowForm"})
        EXPECT_EQ(form->findChild<QWidget*>(window), nullptr) << window;

    // The open debug window does not keep the program running: closing the
    // main window ends the event loop (else the guard ends it, with 1).
    dialog.Answer(MessageResult::No);
    QTimer::singleShot(0, form.get(), [this] { form->close(); });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form->isVisible());
}

// "Tool > Screenshot Tool" opens the settings window (above the main
// window, not its child); Ctrl+J in the main window captures it quietly
// into the data directory's Screenshots folder, named after its caption.
TEST_F(ProgramWindows, TheScreenshotToolOpensFromTheToolMenuAndCtrlJCaptures)
{
    bool shown = false;
    WhenModal<TScreenshotToolForm>([&](TScreenshotToolForm* d) {
        shown = true;
        EXPECT_EQ(d->parent(), nullptr);
        EXPECT_TRUE(HelpTopics::IsListed(d->objectName()));
        d->reject();
    });
    Choose("MM_Tool", "ScreenshotTool1");
    EXPECT_TRUE(shown);

    const QString config = form->Session().Directories().ConfigDirectory();
    TasScreenshotSettings settings;
    settings.OnCaptureType = 1;
    settings.CaptureType = TasScreenshotSettings::CaptureWindow;
    ASSERT_TRUE(settings.Save(config));
    form->activateWindow();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier);
    QApplication::sendEvent(form.get(), &press);
    const TasScreenshotDelivery::Result& result = Windows->ScreenshotTool().LastResult();
    ASSERT_FALSE(result.LocalFile.isEmpty()) << result.Errors.join("; ").toStdString();
    EXPECT_TRUE(result.LocalFile.startsWith(form->Session().Directories().DataDirectory() + "/Screenshots/"))
        << result.LocalFile.toStdString();
    EXPECT_EQ(QFileInfo(result.LocalFile).completeBaseName(),
              ScreenshotRules::SanitizeFileName(QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle()
                                                                              : form->windowTitle()));
    EXPECT_FALSE(QImage(result.LocalFile).isNull());
}

// The main window alone beside a node that never answers CHARTEXISTS: an
// Update waits for the reply's time-out without holding the window up.

// Every window of the program has a help topic that the help holds: a new
// window is given its topic in tools/helptopics.cpp.
TEST_F(ProgramWindows, EveryWindowHasAHelpTopic)
{
    TasHelpIndex index;
    ASSERT_TRUE(index.Build(pmtest::sourceDir() + "/help"));
    // The report windows exist once opened: one of every kind.
    Choose("MM_Graph", "N2DGraph1");
    Choose("MM_Graph", "N3DGraph1");
    Choose("MM_Query", "QuickQuery1");
    Choose("MM_Query", "AdvancedQuery1");
    QApplication::processEvents();
    // Frames the window replaced are gone once deferred deletes are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Menus, tool tips and the like are no windows of their own.
        if (qobject_cast<QMenu*>(window) || window->inherits("QTipLabel") || window->objectName().isEmpty()
            || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        windows << window->objectName();
        EXPECT_TRUE(HelpTopics::IsListed(window->objectName()))
            << window->objectName().toStdString() << " (" << window->metaObject()->className()
            << ") has no help topic";
        EXPECT_TRUE(index.Contains(HelpTopics::ForWindow(window->objectName()))) << window->objectName().toStdString();
    }
    for (const char* expected : {"OptimizerForm", "TNetworkSetupForm", "PrintForm", "PageSetupForm", "HelpForm",
                                 "OpReportGraph2DForm", "OpReportGraph3DForm", "OpReportQueryEasyForm",
                                 "OpReportQueryAdvanceForm"})
        EXPECT_TRUE(windows.contains(QLatin1String(expected))) << expected;
}

// "Query > New" opens the query windows, named by their own counter; the
// "Query" menu lists them after its separator, as "Graph" lists the graphs,
// and choosing one brings it back.
TEST_F(ProgramWindows, TheQueryMenuListsAndActivatesTheOpenQueryWindows)
{
    auto listed = [this](const char* menuName, const char* separatorName) {
        QMenu* menu = Find<QMenu>(QLatin1String(menuName));
        emit menu->aboutToShow();
        QStringList texts;
        bool after = false;
        for (QAction* a : menu->actions()) {
            if (after)
                texts << a->text();
            after = after || a->objectName() == QLatin1String(separatorName);
        }
        return texts;
    };
    EXPECT_TRUE(listed("MM_Query", "MI_QueryList").isEmpty());
    Choose("MM_Query", "QuickQuery1");
    Choose("MM_Graph", "N2DGraph1");
    Choose("MM_Query", "AdvancedQuery1");
    QApplication::processEvents();
    EXPECT_EQ(listed("MM_Query", "MI_QueryList"), (QStringList{"QuickQuery1", "AdvanceQuery2"}));
    EXPECT_EQ(listed("MM_Graph", "MI_GraphList"), QStringList{"2D Graph1"}) << "graphs count on their own";

    TOpReportForm* quick = Windows->QueryWindows().FindByName("QuickQuery1");
    ASSERT_NE(quick, nullptr);
    EXPECT_TRUE(quick->isVisible());
    EXPECT_EQ(quick->windowTitle(), "QuickQuery1");
    quick->hide();
    QMenu* query = Find<QMenu>("MM_Query");
    QAction* item = query->actions().last();
    ASSERT_EQ(item->text(), "AdvanceQuery2");
    item = query->actions().value(query->actions().size() - 2);
    ASSERT_EQ(item->text(), "QuickQuery1");
    item->trigger();
    EXPECT_TRUE(quick->isVisible()) << "choosing the item shows the window";

    // Opening a project closes them without asking.
    dialog.SetFallbackAnswer(MessageResult::No);
    OpenProject("Alpha.opj");
    QApplication::processEvents();
    EXPECT_TRUE(Windows->QueryWindows().Windows().isEmpty());
    EXPECT_TRUE(Windows->GraphWindows().Windows().isEmpty());
    for (const auto& question : dialog.Questions())
        EXPECT_NE(question.Text, "You will lose all the settings within this window. Continue?");
}

// "Paramora Help" opens the help's first page itself, whatever tab is in
// front; F1 offers the tab's topics instead.
TEST_F(ProgramWindows, TheHelpMenuOpensTheFirstPage)
{
    // The help folder beside the program, as an installation has it.
    const QDir source(pmtest::sourceDir() + "/help");
    const QDir folder(TasHelpTool::DefaultFolder(DataPath(QString())));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    for (const QString& file : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(file), folder.filePath(file)));
    Windows.reset();
    Windows = std::make_unique<TasProgramWindows>(*form, dialog);
    TasHelpTool& help = Windows->HelpTool();
    ASSERT_TRUE(help.Index().Contains(HelpTopics::Overview));
    Choose("MM_Help", "Content1");
    EXPECT_TRUE(help.Viewer().isVisible());
    EXPECT_FALSE(help.Chooser().isVisible());
    EXPECT_EQ(QFileInfo(help.Browser().source().toLocalFile()).fileName(),
              QFileInfo(help.Index().PagePath(HelpTopics::Overview)).fileName());
    EXPECT_TRUE(dialog.Questions().isEmpty());
    help.Viewer().close();
}

class MainWindowOnASilentNode : public FormFixture {
protected:
    MainWindowOnASilentNode()
        : Node({"--workspace", pmtest::sourceDir() + "/tests/gui/app/programwindows.workspace", "--fault-silent",
                "CHARTEXISTS"})
    {
    }

    e2e::NodeProcess Node;
};

TEST_F(MainWindowOnASilentNode, AnUpdateInFlightTakesNoSecondClickAndAClosingWaitsForIt)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    OpenProject("Alpha.opj");
    form->Session().Network().SetTcpPort(Node.Port());
    Find<QLineEdit>("Edit_Chart")->setText("Mixed Systems");
    QPushButton* update = Find<QPushButton>("Button_UpdateSnapshot");
    update->click();
    ASSERT_TRUE(form->IsTalkingToQuorvanta());
    for (const char* name : {"Button_UpdateSnapshot", "Button_Sync", "Button_ClearSnapshot", "Button_AskQuorvanta"})
        EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
    EXPECT_EQ(form->cursor().shape(), Qt::BusyCursor);
    const QString connected = QStringLiteral("< CHARTEXISTS");
    ASSERT_TRUE(WaitFor([&] { return Node.Log().contains(connected); }));
    update->click();

    // The window goes on (its menus, its log) while the node is silent.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Find<QLabel>("StatusBar_Main_Panel")->text(), "Closing once Quorvanta has answered ...");
    EXPECT_TRUE(dialog.Questions().isEmpty()) << "nothing is asked before the exchange has ended";

    // The reply's time-out ends the update; then the window closes by
    // itself, asking about the project as a close does.
    dialog.SetFallbackAnswer(MessageResult::No);
    ASSERT_TRUE(WaitFor([this] { return !form->isVisible(); }, 15000));
    EXPECT_EQ(Node.Log().count(connected), 1) << "one exchange";
    QStringList texts;
    for (const auto& question : dialog.Questions())
        texts << question.Text;
    EXPECT_EQ(texts, (QStringList{"Communication Error - Operation Abort", "Save current project?"}));
}

} // namespace
