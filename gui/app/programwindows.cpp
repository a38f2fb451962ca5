/*
 * Builds the program's secondary windows and tools around the main window and plugs them into it
 * through the form's hooks. The constructor creates the network, grid-computing, chart and debug
 * windows, the rule editors, the result and graph views placed in the form's tabs, the graph and
 * query report windows, and the print, help and screenshot tools. It then writes back a hooks set
 * whose lambdas capture this, the form and these objects. Graph services resolve a named result
 * view from an open query window first, else from the three fixed result tabs. The destructor
 * clears each hook the constructor set, so the form cannot call into destroyed members, and then
 * saves the print tool's settings.
 */
#include "gui/app/programwindows.h"

#include "app/directorycontrol.h"
#include "gui/chart/chartindicatorselectorform.h"
#include "gui/editors/ruleeditors.h"
#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/graphviews.h"
#include "gui/graphs/opreportgraph2dform.h"
#include "gui/graphs/opreportgraph3dform.h"
#include "gui/graphs/opreportqueryform.h"
#include "gui/graphs/reportwindows.h"
#include "gui/main/optimizerform.h"
#include "gui/nodes/debugwindowform.h"
#include "gui/nodes/distributedoptimizationsetupform.h"
#include "gui/nodes/networksetupform.h"
#include "gui/nodes/nodechartsync.h"
#include "gui/results/advancequeryframe.h"
#include "gui/results/allresultsframe.h"
#include "gui/results/easyqueryframe.h"
#include "gui/results/resultgrid.h"
#include "gui/tools/helptool.h"
#include "gui/tools/printtool.h"
#include "gui/tools/screenshottool.h"
#include "tools/helptopics.h"
#include "tools/secretstore.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include "gui/results/resultviews.h"
#include "gui/results/sessionservices.h"
#include "gui/results/smartsearchstrategyeditorform.h"
#include "gui/results/visualoptionsframe.h"
#include "results/graphsettings.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"

#include <QCoreApplication>
#include <QMenu>

namespace {

// The result view a graph reads: its grid's statement and row count.
TasGraphServices::View viewOf(const TResultGrid& grid)
{
    TasGraphServices::View view;
    view.Sql = grid.Model().Sql();
    // A grid with no statement counts as not found; Rows is the row count of the grid model's
    // source.
    view.Found = !view.Sql.isEmpty();
    view.Rows = grid.Model().Source().RowCount();
    return view;
}

// queryWindows is a getter because the query windows are created after the graph views that
// receive these services; until then it returns null and only the fixed names are known.
TasGraphServices GraphServicesOf(TOptimizerForm& form, TasResultViews& views, TasMessageDialog& messages,
                                 std::function<TasQueryWindows*()> queryWindows)
{
    TasOptimizerSession& session = form.Session();
    TasResultViewContext& context = views.Context();
    TasGraphServices services;
    // Asked at each use, so a graph gets null whenever no results table is open.
    services.Database = [&context] { return context.TableOpen() ? context.Database() : nullptr; };
    services.Dialog = &messages;
    services.Format = session.Format();
    // The three fixed tab names come first, then the open query windows; with one query window
    // open, for example, the list has four names.
    services.QueryNames = [queryWindows] {
        QStringList names{QStringLiteral("All Results"), QStringLiteral("Quick Query"), QStringLiteral("Advance Query")};
        if (TasQueryWindows* windows = queryWindows())
            names << windows->Names();
        return names;
    };
    services.ResolveView = [&views, &context, queryWindows](const QString& name) {
        TasGraphServices::View view;
        // An open query window with the requested name wins over the fixed tabs; a name matching
        // neither leaves the default view with Found false.
        if (TasQueryWindows* windows = queryWindows())
            if (auto* window = qobject_cast<TOpReportQueryForm*>(windows->FindByName(name)))
                return viewOf(window->Grid());
        if (name == QLatin1String("All Results")) {
            view = viewOf(views.AllResultsFrame()->Grid());
            if (!view.Found && context.TableOpen()) {
                // The tab was not shown yet: its statement, counted here.
                view.Sql = context.SelectAllSql();
                QStringList columns;
                QVector<QStringList> rows;
                view.Found = context.Database()->Query(QStringLiteral("Select count(*) From OpResult"), columns, rows);
                // Rows comes from the first column of the first returned row; a failed query or an
                // empty result leaves it at 0.
                view.Rows = view.Found && !rows.isEmpty() ? rows[0].value(0).toLongLong() : 0;
            }
        } else if (name == QLatin1String("Quick Query")) {
            view = viewOf(views.QuickQueryFrame()->Grid());
        } else if (name == QLatin1String("Advance Query")) {
            view = viewOf(views.AdvanceQueryFrame()->Grid());
        }
        return view;
    };
    services.RuleAliases = [&context] { return context.RuleAliases(); };
    services.RuleKinds = [&context] { return context.RuleKinds(); };
    services.VisibleColumns = [&context] { return TasGraphChoices::VisibleColumns(context.Lookup()); };
    services.ActivateCase = [&form](const QString& idText) { form.ActivateCase(idText); };
    services.Running = [&session] { return session.Run().IsRunning(); };
    services.Setup = [&session] { return session.CaptureSetup(); };
    // RunState and Results return null while no project is open, so callers must check before use.
    services.RunState = [&session]() -> TOptimizationGlobalStateObject* {
        return session.Project().IsOpen() ? &session.Project().Global() : nullptr;
    };
    services.Results = [&session]() -> TasResultsAccess* {
        return session.Project().IsOpen() ? &session.Project().ResultsStore() : nullptr;
    };
    // The guarded pointer makes a request that arrives after the form is gone do nothing.
    // Otherwise the request is posted as an event and handled later from the event loop, not
    // inside the caller.
    QPointer<TOptimizerForm> target(&form);
    services.RequestRefinement = [target] {
        if (target)
            QCoreApplication::postEvent(target, new TasWindowMessageEvent(PmMessage::RefinementRequest, 0, 0));
    };
    return services;
}

} // namespace

TasProgramWindows::TasProgramWindows(TOptimizerForm& form, TasMessageDialog& messages)
    : m_form(form)
{
    TasOptimizerSession& session = form.Session();
    // This one local node access is shared by the chart selector, the chart sync and the rule
    // editors.
    const TasLocalNodeAccess localNode = session.LocalNodeAccess();

    m_networkSetup = std::make_unique<TNetworkSetupForm>(session.Network(), &session.Listener(), messages);
    // The port is read through a lambda, so the setup form gets the network's TCP port at the
    // moment it asks.
    m_gridComputing = std::make_unique<TDistributedOptimizationSetupForm>(
        session.Selection(), messages, [&session] { return session.Network().TcpPort(); });
    m_selector = std::make_unique<TChartIndicatorSelectorForm>(localNode);
    m_chartSync = std::make_unique<TasNodeChartSync>(
        session.Selection(), localNode, [&session] { return session.Nodes().GetLocalComputerName(); });
    // The debug window gets null for the snapshot while no project is open, and reads the chart
    // from the form's setup at each call.
    m_debugWindow = std::make_unique<TDebugWindowForm>(
        *m_chartSync,
        [&session]() -> const TasChartSnapshot* {
            TasOptimizerProject& project = session.Project();
            return project.IsOpen() ? &project.ChartSnapshot() : nullptr;
        },
        [&form] { return form.CaptureSetup().Chart; });

    // The rule editors reach the rules only through these callbacks, so each call reads or writes
    // the form's current setup.
    TasRuleEditorContext editing;
    editing.Node = localNode;
    editing.Format = session.Format();
    editing.Chart = [&form] { return form.CaptureSetup().Chart; };
    editing.System = [&form] { return form.CaptureSetup().System; };
    editing.Rules = [&form] { return form.CaptureSetup().Items(); };
    editing.RuleAt = [&form](int row) { return form.RuleAt(row); };
    editing.PutRule = [&form](const TOptimizationSetupItem& rule) { form.PutRule(rule); };
    m_ruleEditors = std::make_unique<TasRuleEditors>(
        editing, messages, [&session] { return session.Directories().SymbolListDirectory(); });

    TasResultViewServices services = ResultViewServicesOf(session, messages);
    services.ActivateCase = [&form](const QString& idText) { form.ActivateCase(idText); };
    services.Loading = [&form] { return form.IsLoading(); };
    services.Closing = [&form] { return form.IsClosing(); };
    m_resultViews = std::make_unique<TasResultViews>(services);
    TasResultViews* views = m_resultViews.get();
    views->AttachToProject(&session.Project());
    form.SetTabContent(QStringLiteral("TabSheet_ColumnSettings"), views->VisualFrame());
    // Restructured signals from the visual options frame are shown as status messages in the main
    // window.
    QObject::connect(views->VisualFrame(), &TVisualOptionsFrame::Restructured, &form, &TOptimizerForm::ShowStatus);
    form.SetTabContent(QStringLiteral("TabSheet_AllResults"), views->AllResultsFrame());
    form.SetTabContent(QStringLiteral("TabSheet_EasyRanking"), views->QuickQueryFrame());
    form.SetTabContent(QStringLiteral("TabSheet_AdvanceQuery"), views->AdvanceQueryFrame());

    // m_queryWindows is still null here; the captured getter reads it later, after the query
    // windows are created below.
    m_graphViews = std::make_unique<TasGraphViews>(
        GraphServicesOf(form, *views, messages, [this] { return m_queryWindows.get(); }), &form);
    m_graphViews->AttachToProject(&session.Project());
    form.SetTabContent(QStringLiteral("TabSheet_2DPlot"), m_graphViews->Graph2DFrame());
    form.SetTabContent(QStringLiteral("TabSheet_3DPlot"), m_graphViews->Graph3DFrame());
    // The report windows; closing a project closes the graphs, then the
    // queries (the order they are attached in).
    m_graphWindows = std::make_unique<TasGraphWindows>(m_graphViews->Services(), m_graphViews->FilterControl(),
                                                       &form, &messages);
    m_graphWindows->AttachToProject(&session.Project());
    m_queryWindows = std::make_unique<TasQueryWindows>(*views, &form, &messages);
    m_queryWindows->AttachToProject(&session.Project());
    // The "Graph" and "Query" menus list their family's windows after a
    // separator.
    auto listIn = [this, &form](TasReportWindows* family, const char* menuName, const char* listName) {
        QObject::connect(family, &TasReportWindows::WindowActivated, family,
                         [this](TOpReportForm* active) { m_currentReport = active; });
        QMenu* menu = form.findChild<QMenu*>(QLatin1String(menuName));
        if (!menu)
            return;
        // The separator marks where ListInMenu puts the family's windows; the list is rebuilt each
        // time the menu is about to show.
        QAction* list = menu->addSeparator();
        list->setObjectName(QLatin1String(listName));
        QObject::connect(menu, &QMenu::aboutToShow, family, [family, menu, list] { family->ListInMenu(menu, list); });
    };
    listIn(m_graphWindows.get(), "MM_Graph", "MI_GraphList");
    listIn(m_queryWindows.get(), "MM_Query", "MI_QueryList");

    // Starting from the form's current hooks keeps any hook set elsewhere; only those assigned
    // below are replaced.
    TasMainWindowHooks hooks = form.Hooks();
    hooks.SmartSearchStrategyEditor = [this, views] {
        if (TSmartSearchStrategyEditorForm* editor = views->StrategyEditor())
            editor->ShowEditor(&m_form);
    };
    hooks.RenewRuleHeadings = [views] { views->ApplyColumnLayoutToAll(); };
    hooks.RefreshViews = [views] { views->RefreshViews(); };
    TasGraphWindows* graphs = m_graphWindows.get();
    TasQueryWindows* queries = m_queryWindows.get();
    hooks.ProjectChanged = [views, graphs, queries] {
        views->RestoreViewSettings();
        // The windows read with the project show once its setup is in the
        // window's controls: the queries, then the graphs.
        QPointer<TasGraphWindows> graphWindows(graphs);
        QMetaObject::invokeMethod(
            queries,
            [queries, graphWindows] {
                queries->ShowLoaded();
                if (graphWindows)
                    graphWindows->ShowLoaded();
            },
            Qt::QueuedConnection);
    };
    hooks.New2DGraph = [graphs] { graphs->OpenNew(TOpReportGraph2DForm::Type); };
    hooks.New3DGraph = [graphs] { graphs->OpenNew(TOpReportGraph3DForm::Type); };
    hooks.NewQuickQuery = [queries] { queries->OpenNew(TOpReportQueryEasyForm::Type); };
    hooks.NewAdvancedQuery = [queries] { queries->OpenNew(TOpReportQueryAdvanceForm::Type); };
    hooks.NetworkSetup = [this] { m_networkSetup->ShowNetworkSetup(&m_form); };
    hooks.GridComputing = [this] { m_gridComputing->ShowGridComputing(&m_form); };
    // The captures are used before the first wait only: the hook may be
    // replaced while the selector is up.
    hooks.AskQuorvanta = [this](QString chart, QString system) -> QCoro::Task<std::optional<TasMainWindowHooks::ChartChoice>> {
        const std::optional<TChartIndicatorSelectorForm::Choice> choice
            = co_await m_selector->AskQuorvanta(&m_form, chart, system);
        // A cancelled selection gives nullopt; otherwise the chosen chart and system are passed
        // back.
        if (!choice)
            co_return std::nullopt;
        co_return TasMainWindowHooks::ChartChoice{choice->Chart, choice->System};
    };
    hooks.DebugTools = [this] { m_debugWindow->ShowDebugWindow(&m_form); };
    // Shared by the spreadsheet and text exports, which differ only in the flag; when neither a
    // query window nor the front tab has a grid, nothing is exported.
    auto exportTab = [this, views](bool spreadsheet) {
        QString sheet;
        // A query window in front gives its grid, else the tab in front.
        if (auto* window = qobject_cast<TOpReportQueryForm*>(QApplication::activeWindow()))
            views->Context().ExportTable(window->Grid(), spreadsheet, window->WindowName());
        else if (TResultGrid* grid = views->GridOf(m_form.TabContent(m_form.CurrentTabName()), &sheet))
            views->Context().ExportTable(*grid, spreadsheet, sheet);
    };
    hooks.ExportTableToExcel = [exportTab] { exportTab(true); };
    TasPrintTool::Sources printSources;
    printSources.CurrentTab = [this] { return m_form.CurrentTabName(); };
    // Only the two query tabs print as a grid; every other tab gives null here.
    printSources.GridOf = [this, views](const QString& tab) -> const QTableView* {
        if (tab != QLatin1String("TabSheet_EasyRanking") && tab != QLatin1String("TabSheet_AdvanceQuery"))
            return nullptr;
        return views->GridOf(m_form.TabContent(tab));
    };
    printSources.ChartOf = [this](const QString& tab) -> TasPrinting::ChartRenderer {
        // Guarded pointers make a renderer kept by the print tool do nothing if its frame is
        // destroyed; tabs other than the two plots give an empty renderer.
        const QPointer<TGraph2DFrame> line = tab == QLatin1String("TabSheet_2DPlot") ? m_graphViews->Graph2DFrame() : nullptr;
        const QPointer<TGraph3DFrame> grid = tab == QLatin1String("TabSheet_3DPlot") ? m_graphViews->Graph3DFrame() : nullptr;
        if (!line && !grid)
            return {};
        return [line, grid](QPainter& painter, const QRect& target) {
            if (line)
                line->Render(painter, target);
            else if (grid)
                grid->Render(painter, target);
        };
    };
    printSources.CurrentReport = [this] {
        // The report is the window last activated in either family. A window with a chart is typed
        // Graph Window and also gets a chart renderer; other windows are typed Query Window and
        // give their grid.
        TasPrintTool::Sources::ReportWindow report;
        if (const QPointer<TOpReportForm> window = CurrentReport()) {
            report.Type = window->HasChart() ? QStringLiteral("Graph Window") : QStringLiteral("Query Window");
            report.Window = window.data();
            report.Grid = window->ResultGrid();
            if (window->HasChart())
                report.Chart = [window](QPainter& painter, const QRect& target) {
                    if (window)
                        window->RenderChart(painter, target);
                };
        }
        return report;
    };
    // The print tool keeps its settings in the config directory; the destructor saves them back.
    m_printTool = std::make_unique<TasPrintTool>(&m_form, session.Directories().ConfigDirectory(), messages,
                                                 printSources);
    hooks.Print = [this] { m_printTool->Print(QApplication::activeWindow()); };
    m_helpTool = std::make_unique<TasHelpTool>(&m_form, TasHelpTool::DefaultFolder(session.Directories().BaseDirectory()),
                                               messages, [this] { return m_form.CurrentTabName(); });
    hooks.Help = [this](QWidget* active) { m_helpTool->ShowHelpFor(active); };
    hooks.HelpContents = [this] { m_helpTool->ShowTopics({HelpTopics::Overview}, &m_form); };
    // Help asked for from a print dialog opens the help for that dialog.
    QObject::connect(m_printTool.get(), &TasPrintTool::HelpRequested, m_helpTool.get(),
                     [this](QWidget* dialog) { m_helpTool->ShowHelpFor(dialog); });
    hooks.PageSetup = [this] { m_printTool->ShowPageSetup(&m_form); };
    hooks.PrinterSetup = [this] { m_printTool->PrinterSetup(QApplication::activeWindow()); };
    hooks.ExportTableToTextFile = [exportTab] { exportTab(false); };
    hooks.RuleEditor = [this](TasRuleEditorKind editor, const QString& itemId, int row) {
        m_ruleEditors->Open(&m_form, editor, itemId, row);
    };
    hooks.ListEditor = [this](const QString& text) { return m_ruleEditors->EditList(&m_form, text); };
    TasScreenshotTool::Paths screenshotPaths;
    screenshotPaths.Config = session.Directories().ConfigDirectory();
    // Temporary files and saved pictures are kept under the data directory, in temp and
    // Screenshots.
    screenshotPaths.Temp = TDirectoryControl::Combine(session.Directories().DataDirectory(), {QStringLiteral("temp")});
    screenshotPaths.Media = session.Directories().MediaDirectory();
    screenshotPaths.Pictures =
        TDirectoryControl::Combine(session.Directories().DataDirectory(), {QStringLiteral("Screenshots")});
    m_screenshotTool = std::make_unique<TasScreenshotTool>(&m_form, screenshotPaths, messages, TasSecretStore::Desktop());
    hooks.ScreenshotTool = [this] { m_screenshotTool->ShowSettings(&m_form); };
    hooks.ScreenshotCapture = [this] { m_screenshotTool->Capture(); };
    // The hooks are installed last, once every tool they call has been created.
    form.SetHooks(hooks);
}

// Returns the report window last activated in the graph or query family, as recorded by the
// connections made in the constructor.
TOpReportForm* TasProgramWindows::CurrentReport() const
{
    return m_currentReport;
}

TasProgramWindows::~TasProgramWindows()
{
    // The hooks are cleared while the members still exist, so anything the form triggers during
    // teardown finds empty hooks instead of lambdas holding this.
    TasMainWindowHooks hooks = m_form.Hooks();
    hooks.NetworkSetup = nullptr;
    hooks.GridComputing = nullptr;
    hooks.AskQuorvanta = nullptr;
    hooks.DebugTools = nullptr;
    hooks.ScreenshotTool = nullptr;
    hooks.ScreenshotCapture = nullptr;
    hooks.ExportTableToExcel = nullptr;
    hooks.Print = nullptr;
    hooks.Help = nullptr;
    hooks.HelpContents = nullptr;
    hooks.PageSetup = nullptr;
    hooks.PrinterSetup = nullptr;
    hooks.ExportTableToTextFile = nullptr;
    hooks.SmartSearchStrategyEditor = nullptr;
    hooks.RenewRuleHeadings = nullptr;
    hooks.RefreshViews = nullptr;
    hooks.ProjectChanged = nullptr;
    hooks.RuleEditor = nullptr;
    hooks.ListEditor = nullptr;
    hooks.New2DGraph = nullptr;
    hooks.New3DGraph = nullptr;
    hooks.NewQuickQuery = nullptr;
    hooks.NewAdvancedQuery = nullptr;
    m_form.SetHooks(hooks);
    // Orientation chosen in the printer setup is kept for the next start.
    // The windows are gone by now: a failure can only go to the log.
    QString error;
    if (!m_printTool->Save(&error))
        qWarning("%s", qPrintable(error));
}
