/*
 * The main window builds its menus, top panel, tabs and status bar around a TasOptimizerSession it
 * owns, and turns each user command into a session call. The session reports back through the
 * callbacks set in the constructor and through RunStateChanged, and the window then recomputes its
 * controls from TasMainWindowState. Features supplied elsewhere arrive as TasMainWindowHooks, and
 * every item tied to a hook is re-enabled by updateHookedItems when a menu opens or the hooks
 * change. Exchanges with the local node run as coroutines counted in m_hostWork, which blocks a
 * second exchange and holds a close back until the count is zero again. Every path that opens,
 * creates or refuses a project ends in afterProjectOpened, which reapplies the setup, shows the
 * progress and caption and tells the views.
 */
#include "gui/main/optimizerform.h"

#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowplacement.h"
#include "gui/common/windowsizeadjuster.h"
#include "gui/main/mainwindowstate.h"
#include "gui/main/pendingtabs.h"
#include "gui/main/progressgridmodel.h"
#include "gui/main/progressgridsettings.h"
#include "gui/main/rulesgridmodel.h"
#include "gui/main/rulespage.h"
#include "gui/main/runlogmodel.h"
#include "gui/main/setuppage.h"
#include "gui/main/shortcutrouter.h"
#include "gui/main/statspage.h"
#include "gui/main/toppanel.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Used by every project file dialog, including the one m_fileChooser may supply.
const QString ProjectFilter = QStringLiteral("Project Files (*.opj)");

// The caption of a run command with its menu mnemonic.
QString menuText(const QString& caption)
{
    // The four captions TasMainWindowState can give get their mnemonics; any other text comes back
    // unchanged. "S&uspend" keeps S for the Start item of the same menu.
    if (caption == QLatin1String("Start"))
        return QStringLiteral("&Start");
    if (caption == QLatin1String("Abort"))
        return QStringLiteral("&Abort");
    if (caption == QLatin1String("Suspend"))
        return QStringLiteral("S&uspend");
    if (caption == QLatin1String("Resume"))
        return QStringLiteral("&Resume");
    return caption;
}

// A grid that resizes its one column to 6 pixels less than its width.
class LogGrid final : public QTableView {
public:
    using QTableView::QTableView;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QTableView::resizeEvent(event);
        // Runs after the base resize, so the viewport width is already the new one. qMax stops
        // negative widths: a 4-pixel viewport gives 0, not -2.
        setColumnWidth(0, qMax(0, viewport()->width() - 6));
    }
};

} // namespace

TOptimizerForm::TOptimizerForm(TasOptimizerSession::Options options, TasMessageDialog& messages, QWidget* parent)
    : QMainWindow(parent)
    , m_messages(messages)
{
    setObjectName(QStringLiteral("OptimizerForm"));
    setFont(ProgramFont::Standard());
    // All callbacks must be in the options before the session is built from them.
    options.MinimumWidth = MinimumWidth;
    options.MinimumHeight = MinimumHeight;
    options.ShowProgress = [this](const TasProgressFigures& figures) {
        // m_session stays null until make_unique returns, so a report made while the session is
        // still being built is dropped; the panel and grid it would draw on are not built yet
        // either.
        if (m_session)
            showProgress(figures);
    };
    options.RefreshViews = [this] {
        // Does nothing until SetHooks supplies RefreshViews.
        if (m_hooks.RefreshViews)
            m_hooks.RefreshViews();
    };
    // Not guarded here: showIndexProgress returns at once while the status line is still missing.
    options.IndexProgress = [this](const QString& text, int permille) { showIndexProgress(text, permille); };
    m_session = std::make_unique<TasOptimizerSession>(options, messages);
    // The session pulls the setup from the window's controls whenever it asks for it, through
    // CaptureSetup.
    m_session->SetSetupSource([this] { return CaptureSetup(); });

    // The menus come first: UpdateRunControls and updateHookedItems, called at the end, use
    // m_start, m_resume, m_save and m_printPending.
    createMenus();
    m_topPanel = new TasTopPanel;
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_topPanel);
    layout->addWidget(createTabs(), 1);
    // Without a project the tabs are hidden; say how to get one.
    m_noProject = new QLabel(QStringLiteral("No open project.\nCreate one with File > New ... or open one with File > Open ..."));
    m_noProject->setObjectName(QStringLiteral("Label_NoProject"));
    m_noProject->setAlignment(Qt::AlignCenter);
    // Disabled, so the hint shows in the style's greyed text.
    m_noProject->setEnabled(false);
    layout->addWidget(m_noProject, 1);
    setCentralWidget(central);

    auto* status = new QStatusBar;
    status->setObjectName(QStringLiteral("StatusBar_Main"));
    m_statusLine = new QLabel;
    m_statusLine->setObjectName(QStringLiteral("StatusBar_Main_Panel"));
    status->addWidget(m_statusLine, 1);
    setStatusBar(status);

    setMinimumSize(MinimumWidth, MinimumHeight);
    // A first size 170 by 90 pixels above the minimum, before scaling; the stored placement
    // restored below can change it.
    resize(MinimumWidth + 170, MinimumHeight + 90);
    TasWindowSizeAdjuster::ScaleWindow(this, true);

    connect(m_topPanel->StartButton(), &QPushButton::clicked, this, &TOptimizerForm::startClicked);
    connect(m_topPanel->ResumeButton(), &QPushButton::clicked, this, &TOptimizerForm::resumeClicked);
    connect(m_topPanel, &TasTopPanel::CpuLevelChanged, this, [this](int position) {
        m_session->ApplyCpuLevel(position);
    });
    // Every run state change refreshes the buttons, menu items and tabs.
    connect(m_session.get(), &TasOptimizerSession::RunStateChanged, this, &TOptimizerForm::UpdateRunControls);

    TasRunLog& log = m_session->Log();
    // The log posts RunLogChanged messages to this window, handled in event(), and passes each
    // line to LogLineAdded and LogCleared as a sink.
    log.SetRefreshTarget(this);
    log.AddSink(this);

    m_shortcuts = new TasShortcutRouter(this);
    m_shortcuts->Help = [this](QWidget* active) { help(active); };
    m_shortcuts->Capture = [this] {
        if (m_hooks.ScreenshotCapture)
            m_hooks.ScreenshotCapture();
        else
            ShowStatus(PendingTabs::NotYetAvailable(QStringLiteral("The screenshot (Ctrl+J)")));
    };
    // Installed on the whole application so F1 and Ctrl+J work in every window; the destructor
    // removes it again.
    qApp->installEventFilter(m_shortcuts);

    m_topPanel->ShowCpuLevel(m_session->CpuLevel());
    // The panel and progress grid start with the run's current figures instead of empty.
    showProgress(m_session->Run().Figures());
    WindowPlacement::Restore(this, m_session->Settings());
    m_pages->setCurrentIndex(0);
    UpdateProjectCaption();
    // No hooks yet, so every hooked item starts disabled and shows why in its status tip.
    updateHookedItems();
}

TOptimizerForm::~TOptimizerForm()
{
    // The filter, log sink and refresh target are removed first, so nothing calls into the window
    // while its members go.
    qApp->removeEventFilter(m_shortcuts);
    m_session->Log().RemoveSink(this);
    m_session->Log().SetRefreshTarget(nullptr);
    // The session reports its last state changes while it closes; the
    // window no longer listens by then.
    disconnect(m_session.get(), nullptr, this, nullptr);
    // Hooks and progress settings go before the session: the settings were built on the session's
    // project and the hook functions may refer to other objects.
    m_hooks = TasMainWindowHooks();
    m_progressSettings.reset();
    m_session.reset();
}

// ---------------------------------------------------------------- layout

QAction* TOptimizerForm::addItem(QMenu* menu, const QString& name, const QString& text,
                                 const std::function<void()>& handler)
{
    // The action belongs to the menu; the handler is captured by value in the connection, so the
    // caller's function may go.
    QAction* action = menu->addAction(text);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, [handler] { handler(); });
    return action;
}

void TOptimizerForm::createMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu"));
    auto menu = [&](const QString& name, const QString& title) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(name);
        // The menu's bar entry gets its own name, "<name>_Action", so it can be found apart from
        // the menu.
        m->menuAction()->setObjectName(name + QStringLiteral("_Action"));
        return m;
    };
    // An item whose feature another part of the program supplies: enabled
    // once its hook is set.
    auto hooked = [&](QMenu* m, const QString& name, const QString& text, std::function<void()> TasMainWindowHooks::*hook) {
        // The hook is checked again when triggered, because it may have been cleared since the
        // item was enabled.
        QAction* action = addItem(m, name, text, [this, hook] {
            if (m_hooks.*hook)
                (m_hooks.*hook)();
        });
        // updateHookedItems calls this check for each item, each time it runs.
        m_hookedItems.insert(action, [this, hook] { return bool(m_hooks.*hook); });
        return action;
    };

    m_fileMenu = menu(QStringLiteral("MM_File"), QStringLiteral("&File"));
    addItem(m_fileMenu, QStringLiteral("New1"), QStringLiteral("&New ..."), [this] { NewProject(); });
    QAction* open = addItem(m_fileMenu, QStringLiteral("Open1"), QStringLiteral("&Open ..."),
                            [this] { OpenExistingProject(); });
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(m_fileMenu, QStringLiteral("OpenProjectFromPreviousSession1"),
            QStringLiteral("Open Project From Pre&vious Session"), [this] { OpenPreviousProject(); });
    m_save = addItem(m_fileMenu, QStringLiteral("Save1"), QStringLiteral("&Save"), [this] { SaveProject(); });
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAs = addItem(m_fileMenu, QStringLiteral("SaveAs1"), QStringLiteral("Save &As ..."), [this] { SaveProjectAs(); });
    m_fileMenu->addSeparator();
    hooked(m_fileMenu, QStringLiteral("PageSetup1"), QStringLiteral("Page Set&up ..."), &TasMainWindowHooks::PageSetup);
    hooked(m_fileMenu, QStringLiteral("PrinterSetup1"), QStringLiteral("P&rinter Setup ..."),
           &TasMainWindowHooks::PrinterSetup);
    QAction* print = hooked(m_fileMenu, QStringLiteral("Print1"), QStringLiteral("&Print ..."), &TasMainWindowHooks::Print);
    // While the Print hook is empty, this item is disabled and m_printPending owns Ctrl+P; once it
    // is set, updateHookedItems disables m_printPending, so only one of the two answers the key.
    print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    // Until printing is there, its key says so instead of doing nothing.
    m_printPending = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this);
    connect(m_printPending, &QShortcut::activated, this,
            [this] { ShowStatus(PendingTabs::NotYetAvailable(QStringLiteral("Printing (Ctrl+P)"))); });
    m_fileMenu->addSeparator();
    addItem(m_fileMenu, QStringLiteral("Exit1"), QStringLiteral("E&xit"), [this] { close(); });
    // Save and Save As follow the project each time the menu opens, and the hooked File items are
    // checked again.
    connect(m_fileMenu, &QMenu::aboutToShow, this, [this] {
        const bool open = m_session->Project().IsOpen();
        m_save->setEnabled(open);
        m_saveAs->setEnabled(open);
        updateHookedItems();
    });

    QMenu* optimize = menu(QStringLiteral("MM_Optimize"), QStringLiteral("&Optimize"));
    // Both texts change with the run state in UpdateRunControls: Start/Abort and Resume/Suspend.
    m_start = addItem(optimize, QStringLiteral("MI_Start"), QStringLiteral("&Start"), [this] { startClicked(); });
    m_resume = addItem(optimize, QStringLiteral("MI_Resume"), QStringLiteral("&Resume"), [this] { resumeClicked(); });

    QMenu* option = menu(QStringLiteral("MM_Option"), QStringLiteral("O&ption"));
    hooked(option, QStringLiteral("Network1"), QStringLiteral("&Network ..."), &TasMainWindowHooks::NetworkSetup);
    hooked(option, QStringLiteral("DistributedOptimization1"), QStringLiteral("&Grid Computing ..."),
           &TasMainWindowHooks::GridComputing);

    QMenu* graph = menu(QStringLiteral("MM_Graph"), QStringLiteral("&Graph"));
    QMenu* newGraph = graph->addMenu(QStringLiteral("&New"));
    newGraph->setObjectName(QStringLiteral("MM_Graph_New"));
    hooked(newGraph, QStringLiteral("N2DGraph1"), QStringLiteral("&2D Graph"), &TasMainWindowHooks::New2DGraph);
    hooked(newGraph, QStringLiteral("N3DGraph1"), QStringLiteral("&3D Graph"), &TasMainWindowHooks::New3DGraph);

    QMenu* query = menu(QStringLiteral("MM_Query"), QStringLiteral("&Query"));
    QMenu* newQuery = query->addMenu(QStringLiteral("&New"));
    newQuery->setObjectName(QStringLiteral("MM_Query_New"));
    hooked(newQuery, QStringLiteral("QuickQuery1"), QStringLiteral("&Quick Query"), &TasMainWindowHooks::NewQuickQuery);
    hooked(newQuery, QStringLiteral("AdvancedQuery1"), QStringLiteral("&Advanced Query"),
           &TasMainWindowHooks::NewAdvancedQuery);

    QMenu* tool = menu(QStringLiteral("MM_Tool"), QStringLiteral("&Tool"));
    // The export items act on the grid of the tab in front.
    for (QAction* exportItem :
         {hooked(tool, QStringLiteral("MI_ExportTableToExcel"), QStringLiteral("Export Table To &Excel"),
                 &TasMainWindowHooks::ExportTableToExcel),
          hooked(tool, QStringLiteral("ExportTableToTextFile1"), QStringLiteral("Export Table To &Text File"),
                 &TasMainWindowHooks::ExportTableToTextFile)}) {
        // Tells the two items apart by the object name hooked gave them.
        const bool excel = exportItem->objectName() == QLatin1String("MI_ExportTableToExcel");
        // The check inserted for the same action replaces the plain hook check that hooked stored,
        // so an export item needs both its hook and a tab with a result grid in front.
        m_hookedItems.insert(exportItem, [this, excel] {
            const bool hooked = excel ? bool(m_hooks.ExportTableToExcel) : bool(m_hooks.ExportTableToTextFile);
            return hooked && TasMainWindowState::HasResultGrid(CurrentTabName());
        });
    }
    tool->addSeparator();
    hooked(tool, QStringLiteral("SmartSearchStrategyEditor1"), QStringLiteral("&Smart Search Strategy Editor ..."),
           &TasMainWindowHooks::SmartSearchStrategyEditor);
    tool->addSeparator();
    addItem(tool, QStringLiteral("ClearLog1"), QStringLiteral("&Clear Log"),
            [this] { m_session->Log().ClearLog(m_closing); });
    tool->addSeparator();
    hooked(tool, QStringLiteral("ScreenshotTool1"), QStringLiteral("Screens&hot Tool"),
           &TasMainWindowHooks::ScreenshotTool);
    m_debugTools = hooked(tool, QStringLiteral("DebugTools1"), QStringLiteral("&Debug Tools"),
                          &TasMainWindowHooks::DebugTools);
    // Stays hidden until SetDebugToolsVisible(true), even once its hook is set.
    m_debugTools->setVisible(false);

    QMenu* helpMenu = menu(QStringLiteral("MM_Help"), QStringLiteral("&Help"));
    QAction* content = addItem(helpMenu, QStringLiteral("Content1"), QStringLiteral("Paramora &Help"), [this] {
        if (m_hooks.HelpContents)
            m_hooks.HelpContents();
        else
            ShowStatus(PendingTabs::NotYetAvailable(QStringLiteral("Help")));
    });
    // F1 itself is taken by the program-wide key router (help for the window
    // in front); the menu shows it.
    content->setShortcut(QKeySequence(Qt::Key_F1));
    // With a widget-only context the action does not claim F1 across the window, so the key
    // reaches the router.
    content->setShortcutContext(Qt::WidgetShortcut);
    // Not made by hooked: its handler falls back to a status message, yet its enabled state still
    // follows the hook.
    m_hookedItems.insert(content, [this] { return bool(m_hooks.HelpContents); });
    helpMenu->addSeparator();
    addItem(helpMenu, QStringLiteral("About1"), QStringLiteral("&About Paramora ..."), [this] { ShowAbout(); });

    // These five menus are enabled and disabled together in UpdateRunControls, and their hooked
    // items are checked again as each one opens.
    m_projectMenus = {optimize, option, tool, graph, query};
    for (QMenu* m : m_projectMenus)
        connect(m, &QMenu::aboutToShow, this, &TOptimizerForm::updateHookedItems);
}

void TOptimizerForm::addTab(const QString& name, const QString& caption, QWidget* content)
{
    // Each tab is a named page holding one content widget, so SetTabContent can swap the content
    // later and m_tabs finds the page by its object name.
    auto* tab = new QWidget;
    tab->setObjectName(name);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    m_pages->addTab(tab, caption);
    m_tabs.insert(name, tab);
}

QWidget* TOptimizerForm::createTabs()
{
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    const TasValueFormat& format = m_session->Format();
    m_setupPage = new TasSetupPage(format.Locale());
    // Strategies are looked for in the "Optimizer Strategy" folder of the data directory.
    m_setupPage->SetStrategyDirectory(QDir(m_session->Directories().DataDirectory()).filePath(QStringLiteral("Optimizer Strategy")));
    m_rulesPage = new TasRulesPage(format, m_messages);
    addTab(QStringLiteral("TabSheet_Setting"), QStringLiteral("Setup"), m_setupPage);
    addTab(QStringLiteral("TabSheet_Rules"), QStringLiteral("Rules"), m_rulesPage);
    addTab(QStringLiteral("TabSheet_DistributedProgress"), QStringLiteral("Progress"), createProgressTab());
    addTab(QStringLiteral("TabSheet_Log"), QStringLiteral("Log"), createLogTab());
    addTab(QStringLiteral("TabSheet_ColumnSettings"), QStringLiteral("Visual"), PendingTabs::Visual());
    m_statsPage = new TasStatsPage(
        m_rulesPage->Model(), format,
        [this]() -> TasResultsDatabase* {
            TasOptimizerProject& project = m_session->Project();
            return project.IsOpen() ? &project.Results() : nullptr;
        },
        m_messages);
    addTab(QStringLiteral("TabSheet_ResultDistribution"), QStringLiteral("Stats"), m_statsPage);
    // These tabs hold placeholders from PendingTabs until SetTabContent puts a real view in them.
    addTab(QStringLiteral("TabSheet_AllResults"), QStringLiteral("All Results"), PendingTabs::AllResults());
    addTab(QStringLiteral("TabSheet_EasyRanking"), QStringLiteral("Quick Query"), PendingTabs::QuickQuery());
    addTab(QStringLiteral("TabSheet_AdvanceQuery"), QStringLiteral("Advance Query"), PendingTabs::AdvanceQuery());
    addTab(QStringLiteral("TabSheet_2DPlot"), QStringLiteral("2D Graph"), PendingTabs::Graph2D());
    addTab(QStringLiteral("TabSheet_3DPlot"), QStringLiteral("3D Graph"), PendingTabs::Graph3D());

    connect(m_setupPage, &TasSetupPage::UpdateSnapshotClicked, this, [this] { updateSnapshot(); });
    connect(m_setupPage, &TasSetupPage::SyncSnapshotClicked, this, [this] { syncSnapshot(); });
    connect(m_setupPage, &TasSetupPage::ClearSnapshotClicked, this, &TOptimizerForm::clearSnapshot);
    connect(m_setupPage, &TasSetupPage::AskQuorvantaClicked, this, [this] { askQuorvanta(); });
    connect(m_setupPage, &TasSetupPage::EditStrategyClicked, this, [this] {
        if (m_hooks.SmartSearchStrategyEditor)
            m_hooks.SmartSearchStrategyEditor();
    });
    TasRulesGridModel& rules = m_rulesPage->Model();
    // An alias edited in the grid is also written into the open project's setup and the headings
    // are renewed; AliasWritten only renews the headings.
    connect(&rules, &TasRulesGridModel::AliasEdited, this, &TOptimizerForm::aliasEdited);
    connect(&rules, &TasRulesGridModel::AliasWritten, this, [this] {
        if (m_hooks.RenewRuleHeadings)
            m_hooks.RenewRuleHeadings();
    });
    return m_pages;
}

QWidget* TOptimizerForm::createProgressTab()
{
    m_progressModel = new TasProgressGridModel(this);
    auto* grid = new QTableView;
    grid->setObjectName(QStringLiteral("Grid_Progress"));
    grid->setModel(m_progressModel);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->setColumnWidth(TasProgressGridModel::ColNode, 160);
    grid->setColumnWidth(TasProgressGridModel::ColStatus, 90);
    grid->setColumnWidth(TasProgressGridModel::ColTotalCases, 110);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Built on the project and the model together; the destructor resets it before the session.
    m_progressSettings = std::make_unique<TasProgressGridSettings>(m_session->Project(), *m_progressModel);
    // Cases given up after failing twice have no row: they are not done.
    m_lostCases = new QLabel;
    m_lostCases->setObjectName(QStringLiteral("Label_LostCases"));
    // Hidden until showProgress has lost cases to report.
    m_lostCases->hide();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(grid);
    layout->addWidget(m_lostCases);
    return page;
}

QWidget* TOptimizerForm::createLogTab()
{
    m_logModel = new TasRunLogModel(m_session->Log(), this);
    m_logGrid = new LogGrid;
    m_logGrid->setObjectName(QStringLiteral("Grid_Log"));
    m_logGrid->setModel(m_logModel);
    m_logGrid->horizontalHeader()->hide();
    m_logGrid->verticalHeader()->hide();
    m_logGrid->setShowGrid(false);
    m_logGrid->verticalHeader()->setMinimumSectionSize(16);
    m_logGrid->verticalHeader()->setDefaultSectionSize(16);
    m_logGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_logGrid->setWordWrap(false);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_logGrid);
    return page;
}

bool TOptimizerForm::SetTabContent(const QString& tabName, QWidget* widget)
{
    // An unknown tab name or a null widget returns false and leaves the tab as it was.
    QWidget* tab = m_tabs.value(tabName);
    if (!tab || !widget)
        return false;
    QLayout* layout = tab->layout();
    // Every item is taken out, not only the first, so the page is left with the new widget alone.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* old = item->widget()) {
            // Out of the window at once: a deferred delete waits for an event
            // loop, and meanwhile the old widget would still be found by name.
            old->hide();
            old->setParent(nullptr);
            old->deleteLater();
        }
        delete item;
    }
    layout->addWidget(widget);
    return true;
}

QString TOptimizerForm::CurrentTabName() const
{
    // While the tabs are hidden (no project) the name is empty, so HasResultGrid is false and both
    // export items stay disabled.
    QWidget* current = m_pages->isVisible() ? m_pages->currentWidget() : nullptr;
    return current ? current->objectName() : QString();
}

QWidget* TOptimizerForm::TabContent(const QString& tabName) const
{
    // The tab's content is its layout's first item; an unknown or empty tab gives null.
    QWidget* tab = m_tabs.value(tabName);
    if (!tab || !tab->layout() || tab->layout()->count() == 0)
        return nullptr;
    return tab->layout()->itemAt(0)->widget();
}

void TOptimizerForm::SetHooks(const TasMainWindowHooks& hooks)
{
    // The whole set is replaced: a hook left empty in the argument clears one set before.
    m_hooks = hooks;
    // The rules page keeps its own copies of the two editor hooks.
    m_rulesPage->SetEditorHook(hooks.RuleEditor);
    m_rulesPage->SetListEditorHook(hooks.ListEditor);
    updateHookedItems();
}

void TOptimizerForm::SetDebugToolsVisible(bool visible)
{
    m_debugTools->setVisible(visible);
}

void TOptimizerForm::updateHookedItems()
{
    for (auto it = m_hookedItems.cbegin(); it != m_hookedItems.cend(); ++it) {
        // Calls the check stored for this action: the hook test, plus the result-grid test for the
        // export items.
        const bool there = it.value()();
        it.key()->setEnabled(there);
        // A disabled item tells why where the menu's hints show.
        it.key()->setStatusTip(there ? QString()
                                     : PendingTabs::NotYetAvailable(it.key()->text().remove(QLatin1Char('&'))
                                                                        .remove(QStringLiteral(" ..."))));
    }
    // Ctrl+P shows its status message only while no Print hook is set.
    m_printPending->setEnabled(!m_hooks.Print);
    enableHostButtons();
}

void TOptimizerForm::enableHostButtons()
{
    // The buttons are found by object name anywhere below the window; a missing button is skipped.
    // The chart-choice button also needs its hook.
    const bool idle = m_hostWork == 0;
    if (auto* ask = findChild<QPushButton*>(QStringLiteral("Button_AskQuorvanta")))
        ask->setEnabled(idle && bool(m_hooks.AskQuorvanta));
    for (const char* name : {"Button_UpdateSnapshot", "Button_Sync", "Button_ClearSnapshot"}) {
        if (auto* button = findChild<QPushButton*>(QLatin1String(name)))
            button->setEnabled(idle);
    }
}

void TOptimizerForm::beginHostWork()
{
    // Only the first of nested exchanges sets the busy cursor and disables the buttons: a count
    // going from 0 to 1 does, from 1 to 2 does not.
    if (m_hostWork++ == 0) {
        setCursor(Qt::BusyCursor);
        enableHostButtons();
    }
}

void TOptimizerForm::endHostWork()
{
    // Only the last end restores the cursor and buttons; while others remain in flight, nothing
    // changes.
    if (--m_hostWork > 0)
        return;
    unsetCursor();
    enableHostButtons();
    // A close asked for meanwhile happens now, from the event loop.
    if (m_closeWhenIdle)
        QTimer::singleShot(0, this, &QWidget::close);
}

// ---------------------------------------------------------------- state

void TOptimizerForm::UpdateProjectCaption()
{
    const TasOptimizerProject& project = m_session->Project();
    // A closed project keeps no name: the title then says there is no open project.
    setWindowTitle(TasMainWindowState::Caption(project.IsOpen() ? project.FileName() : QString()));
    UpdateRunControls();
}

void TOptimizerForm::UpdateRunControls()
{
    const TasRunController& run = m_session->Run();
    const TasMainWindowState state =
        TasMainWindowState::Of(m_session->Project().IsOpen(), run.IsRunning(), run.IsSuspended(), m_menusUnlocked);
    m_pages->setVisible(state.PageControlVisible);
    m_noProject->setVisible(!state.PageControlVisible);
    m_topPanel->StartButton()->setEnabled(state.StartEnabled);
    m_topPanel->StartButton()->setText(state.StartCaption);
    m_start->setEnabled(state.StartEnabled);
    m_start->setText(menuText(state.StartCaption));
    m_topPanel->ResumeButton()->setEnabled(state.ResumeEnabled);
    m_topPanel->ResumeButton()->setText(state.ResumeCaption);
    m_resume->setEnabled(state.ResumeEnabled);
    m_resume->setText(menuText(state.ResumeCaption));
    m_topPanel->CpuSlider()->setEnabled(state.CpuSliderEnabled);
    for (QMenu* menu : m_projectMenus)
        menu->menuAction()->setEnabled(state.ProjectMenusEnabled);
    m_save->setEnabled(state.SaveEnabled);
    m_saveAs->setEnabled(state.SaveEnabled);
    // A start takes a new chart snapshot.
    showSnapshotStatus();
}

void TOptimizerForm::LogLineAdded(const QString& line)
{
    // The newest log line replaces whatever the status line showed, including texts set with
    // ShowStatus.
    m_statusLine->setText(line);
}

void TOptimizerForm::LogCleared()
{
    m_statusLine->clear();
}

bool TOptimizerForm::event(QEvent* event)
{
    // A window message is consumed here even if it is neither type below; a refinement request is
    // ignored while no project is open.
    if (const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event)) {
        if (message->Message() == PmMessage::RunLogChanged)
            m_logModel->Refresh();
        else if (message->Message() == PmMessage::RefinementRequest && m_session->Project().IsOpen())
            m_session->Run().Refine();
        return true;
    }
    return QMainWindow::event(event);
}

void TOptimizerForm::showProgress(const TasProgressFigures& figures)
{
    m_topPanel->ShowProgress(figures);
    // Only the text before the first space of Lost is shown as the count; the rest is left to the
    // Log tab.
    m_lostCases->setText(figures.Lost.isEmpty()
                             ? QString()
                             : QStringLiteral("Lost cases: %1 (each failed twice and has no result; the Log tab "
                                              "names their values)")
                                   .arg(figures.Lost.section(QLatin1Char(' '), 0, 0)));
    m_lostCases->setVisible(!figures.Lost.isEmpty());
    // While the run reports nodes, their rows replace the grid's rows and nothing else is done.
    if (!figures.Nodes.isEmpty()) {
        m_progressModel->SetRows(figures.Nodes);
        return;
    }
    // The run has ended: the grid keeps every node's final count, which the
    // last tick may have changed after its update. A scratch display leaves
    // the run's completion estimate alone.
    TasOptimizerProject& project = m_session->Project();
    if (project.IsOpen() && project.Global().NodeCount() > 0) {
        // A separate display computes the rows, so the run's own display is not moved forward by
        // this update.
        TasProgressDisplay scratch(m_session->Format().Locale());
        m_progressModel->SetRows(
            scratch.Update(project.Generator(), project.Global(), DateTime::Now(), TasOptimizerSession::TickCount()).Nodes);
    }
}

void TOptimizerForm::help(QWidget* activeWindow)
{
    if (m_hooks.Help)
        m_hooks.Help(activeWindow ? activeWindow : this);
    else
        ShowStatus(PendingTabs::NotYetAvailable(QStringLiteral("Help (F1)")));
}

void TOptimizerForm::ShowStatus(const QString& text)
{
    m_statusLine->setText(text);
}

void TOptimizerForm::showIndexProgress(const QString& text, int permille)
{
    // The index is made inside the query that needs it, on this thread: the
    // status line is painted at once, without letting events in (they
    // could reach the database meanwhile).
    if (!m_statusLine)
        return;
    // The wait cursor is pushed once per pass, on the first call at or below 0; later calls below
    // 1000 only change the text.
    if (permille <= 0 && !m_indexing) {
        m_indexing = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Example: 0 sets the wait cursor and shows "<text> ... 0%", 455 shows "45%", 1000 shows
    // "<text>: done" and restores the cursor. A pass ending without a start restores nothing,
    // since m_indexing is false.
    if (permille >= 1000) {
        if (m_indexing)
            QApplication::restoreOverrideCursor();
        m_indexing = false;
        m_statusLine->setText(text + QStringLiteral(": done"));
    } else {
        m_statusLine->setText(QStringLiteral("%1 ... %2%").arg(text).arg(permille / 10));
    }
    // repaint draws at once, without going through the event loop, which the existing note says
    // must not run here.
    m_statusLine->repaint();
}

void TOptimizerForm::ShowAbout()
{
    QDialog about(this);
    about.setObjectName(QStringLiteral("OptimizerAboutForm"));
    about.setWindowTitle(QStringLiteral("About Paramora"));
    about.setFont(ProgramFont::Standard());
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("Image_Icon"));
    // Without a window icon, the style's computer icon is shown instead.
    const QIcon programIcon = windowIcon().isNull() ? style()->standardIcon(QStyle::SP_ComputerIcon) : windowIcon();
    icon->setPixmap(programIcon.pixmap(48, 48));
    auto* name = new QLabel(QStringLiteral("Paramora"));
    name->setObjectName(QStringLiteral("Label_Product"));
    name->setFont(ProgramFont::Bold(14));
    auto* version = new QLabel(QStringLiteral("Version 2.00"));
    version->setObjectName(QStringLiteral("Label_Version"));
    auto* build = new QLabel(QStringLiteral("Build 9"));
    build->setObjectName(QStringLiteral("Label_Build"));
    auto* texts = new QVBoxLayout;
    texts->addWidget(name);
    texts->addWidget(version);
    texts->addWidget(build);
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addSpacing(12);
    top->addLayout(texts, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BB_OK"));
    connect(buttons, &QDialogButtonBox::accepted, &about, &QDialog::accept);
    auto* layout = new QVBoxLayout(&about);
    layout->addLayout(top);
    layout->addWidget(buttons);
    // The dialog is fixed at its size hint, but never smaller than 260 by 140 pixels before
    // scaling.
    about.setFixedSize(about.sizeHint().expandedTo(QSize(260, 140)));
    TasWindowSizeAdjuster::ScaleWindow(&about, true);
    // Centred over the main window.
    about.move(frameGeometry().center() - QPoint(about.width() / 2, about.height() / 2));
    // Modal: returns only once the dialog is closed.
    about.exec();
}

// ---------------------------------------------------------------- setup

TOptimizationSetupObject TOptimizerForm::CaptureSetup() const
{
    TOptimizationSetupObject setup;
    // The setup page's fields go in first, then each rule in the grid's row order.
    m_setupPage->Capture(setup);
    for (const TOptimizationSetupItem& rule : m_rulesPage->Model().Rules())
        setup.AddItem(rule);
    // Not a control of the window: a refinement run's mode stays with the
    // project.
    TasOptimizerSession& session = *m_session;
    if (session.Project().IsOpen())
        setup.InternalMode = session.Project().Setup().InternalMode;
    return setup;
}

void TOptimizerForm::ApplySetup(const TOptimizationSetupObject& setup)
{
    m_setupPage->Apply(setup);
    // The rules in the grid are replaced by the setup's items, in their order.
    m_rulesPage->Model().SetRules(setup.Items());
}

int TOptimizerForm::PutRule(const TOptimizationSetupItem& rule)
{
    return m_rulesPage->Model().PutRule(rule);
}

std::optional<TOptimizationSetupItem> TOptimizerForm::RuleAt(int row) const
{
    return m_rulesPage->Model().RuleAt(row);
}

void TOptimizerForm::aliasEdited(int row, const QString& alias)
{
    TasOptimizerProject& project = m_session->Project();
    if (project.IsOpen()) {
        // The grid row is used as the index into the project's setup items; a row with no item
        // there is skipped.
        if (TOptimizationSetupItem* rule = project.Setup().Item(row))
            rule->Alias = alias;
    }
    if (m_hooks.RenewRuleHeadings)
        m_hooks.RenewRuleHeadings();
}

QCoro::Task<bool> TOptimizerForm::ActivateCase(QString idText, bool quiet)
{
    // Only one exchange with the local node at a time: a call made while one is in flight returns
    // false at once.
    if (m_hostWork > 0)
        co_return false;
    // The window can be destroyed while the activation waits; then the count and status line are
    // left alone.
    const QPointer<TOptimizerForm> self(this);
    beginHostWork();
    const bool reached = co_await m_session->ActivateCase(idText, quiet);
    if (self) {
        endHostWork();
        if (reached)
            ShowStatus(QStringLiteral("Case %1 activated on the chart of the local node").arg(idText.trimmed()));
    }
    co_return reached;
}

void TOptimizerForm::showSnapshotStatus()
{
    TasOptimizerProject& project = m_session->Project();
    // Without an open project, the status of a new, empty snapshot is shown.
    m_setupPage->ShowSnapshotStatus(project.IsOpen() ? project.ChartSnapshot().StatusText()
                                                     : TasChartSnapshot().StatusText());
}

// ---------------------------------------------------------------- files

QString TOptimizerForm::chooseFile(FileDialog kind, const QString& title)
{
    // Save As starts beside the project; the other choices in the data
    // directory's project folder.
    const TasOptimizerProject& project = m_session->Project();
    // Save As starts in the open project's folder; New, Open and Save As without a project start
    // in the session's project directory.
    const QString directory = kind == FileDialog::SaveAs && project.IsOpen()
        ? QFileInfo(project.FileName()).absolutePath()
        : m_session->Directories().ProjectDirectory();
    // A chooser set in m_fileChooser replaces every file dialog and gets the same title, directory
    // and filter.
    if (m_fileChooser)
        return m_fileChooser(kind, title, directory, ProjectFilter);
    if (kind == FileDialog::Open)
        return QFileDialog::getOpenFileName(this, title, directory, ProjectFilter);
    // "New ..." opens an existing file of the chosen name: no overwrite question.
    const QFileDialog::Options options = kind == FileDialog::New ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
    // An empty string is returned when the user cancels, which every caller takes as nothing to
    // do.
    return QFileDialog::getSaveFileName(this, title, directory, ProjectFilter, nullptr, options);
}

void TOptimizerForm::afterProjectOpened(bool opened, const QString& path, const QString& error, bool errorShown)
{
    // Counted on every call, successful or not, so a snapshot exchange begun for the old project
    // sees a changed number and keeps its result out of the new one.
    ++m_projectGeneration;
    TasOptimizerProject& project = m_session->Project();
    if (opened) {
        m_menusUnlocked = true;
        // m_loading is true only while the setup is applied and returns to its old value at the
        // end of the block.
        const QScopedValueRollback loading(m_loading, true);
        ApplySetup(project.Setup());
    } else if ((!project.IsOpen() || !error.isEmpty()) && !errorShown) {
        // A file refused before anything was closed leaves the project open.
        if (!project.IsOpen())
            m_rulesPage->Model().Clear();
        m_messages.ShowMessageDialog(
            !error.isEmpty() ? error
                             : QStringLiteral("Cannot open the project \"%1\": the file is not a readable project.")
                                   .arg(QDir::toNativeSeparators(path)),
            MessageType::Error, MessageButton::OK);
    }
    showSnapshotStatus();
    // A suspended run shows its counts at once, before it goes on.
    if (!m_session->Run().IsRunning() || m_session->Run().IsSuspended())
        showProgress(m_session->Run().Figures());
    UpdateProjectCaption();
    if (m_hooks.ProjectChanged) {
        const QScopedValueRollback loading(m_loading, true);
        m_hooks.ProjectChanged();
    }
}

bool TOptimizerForm::afterRefusedOpen(const QString& path, const QString& error)
{
    // Only damaged results offer a second try; any other refusal is reported and gives false.
    if (m_session->LastOpenResult() != TasOptimizerProject::OpenResult::ResultsDamaged) {
        afterProjectOpened(false, path, error);
        return false;
    }
    const int answer = m_messages.ShowMessageDialog(
        error
            + QStringLiteral(".\n\nSet the damaged results database aside (it is kept beside the project, renamed "
                             "\"<name>-damaged-<time>.adb\") and open the project with new, empty results?"),
        MessageType::Confirmation, MessageButton::YesNo, MessageButton::No);
    if (answer != MessageResult::Yes) {
        // The question already showed the error, so errorShown stops a second message.
        afterProjectOpened(false, path, error, true);
        return false;
    }
    QString freshError;
    // With a project still open, leaving it asks its questions first.
    const bool opened = m_session->Project().IsOpen()
        ? m_session->OpenExistingProject(path, &freshError, TasOptimizerProject::DamagedResults::SetAside)
        : m_session->OpenProject(path, &freshError, TasOptimizerProject::DamagedResults::SetAside);
    // Still open with no error: the user declined to leave the open project, which stays as it
    // was; nothing is reported.
    if (!opened && freshError.isEmpty() && m_session->Project().IsOpen())
        return false;
    afterProjectOpened(opened, path, freshError);
    return opened;
}

bool TOptimizerForm::OpenProject(const QString& path)
{
    // The path is made absolute first, so the session and any message use the same full path.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString error;
    if (m_session->OpenProject(absolute, &error)) {
        afterProjectOpened(true, absolute);
        return true;
    }
    return afterRefusedOpen(absolute, error);
}

void TOptimizerForm::NewProject()
{
    const QString name = chooseFile(FileDialog::New, QStringLiteral("Create New Optimization Project"));
    if (name.isEmpty())
        return;
    const QString path = TasOptimizerProject::WithProjectExtension(QFileInfo(name).absoluteFilePath());
    const bool wasOpen = m_session->Project().IsOpen();
    const QString before = m_session->Project().FileName();
    QString error;
    const bool opened = m_session->NewProject(path, &error);
    // A refusal with an error may still be a damaged results database, so it goes through
    // afterRefusedOpen.
    if (!opened && !error.isEmpty())
        afterRefusedOpen(path, error);
    else if (opened || !m_session->Project().IsOpen() || !wasOpen || m_session->Project().FileName() != before)
        afterProjectOpened(opened, path, error);
}

void TOptimizerForm::OpenExistingProject()
{
    const QString name = chooseFile(FileDialog::Open, QStringLiteral("Open Existing Project"));
    if (name.isEmpty())
        return;
    const QString path = QFileInfo(name).absoluteFilePath();
    QString error;
    const bool opened = m_session->OpenExistingProject(path, &error);
    // A question answered with Cancel or No leaves the open project as it
    // was; so does a file refused before it was closed.
    if (!opened && (!m_session->Project().IsOpen() || !error.isEmpty()))
        afterRefusedOpen(path, error);
    else if (opened)
        afterProjectOpened(opened, path, error);
}

void TOptimizerForm::OpenPreviousProject()
{
    // The name of the previous session's project is read before the call, for the message and the
    // second try.
    const QString last = m_session->Settings().LastProject();
    QString error;
    const bool opened = m_session->OpenPreviousProject(&error);
    if (opened)
        afterProjectOpened(opened, last, error);
    else if ((!m_session->Project().IsOpen() || !error.isEmpty()) && !last.trimmed().isEmpty())
        afterRefusedOpen(QFileInfo(last).absoluteFilePath(), error);
}

void TOptimizerForm::SaveProject()
{
    TasOptimizerProject& project = m_session->Project();
    if (!project.IsOpen())
        return;
    const QString file = QDir::toNativeSeparators(project.FileName());
    // The status line shows the file and the time of the save.
    if (m_session->SaveProject())
        ShowStatus(QStringLiteral("Saved %1 at %2").arg(file, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    else
        m_messages.ShowMessageDialog(QStringLiteral("The project %1 could not be saved: the file cannot be written.")
                                         .arg(file),
                                     MessageType::Error, MessageButton::OK);
}

void TOptimizerForm::SaveProjectAs()
{
    if (!m_session->Project().IsOpen())
        return;
    const QString name = chooseFile(FileDialog::SaveAs, QStringLiteral("Save Optimization Project As"));
    if (name.isEmpty())
        return;
    QString error;
    const QString path = TasOptimizerProject::WithProjectExtension(QFileInfo(name).absoluteFilePath());
    if (m_session->SaveProjectAs(path, &error))
        ShowStatus(QStringLiteral("Saved as %1 at %2")
                       .arg(QDir::toNativeSeparators(path), QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    else
        m_messages.ShowMessageDialog(
            error.isEmpty() ? QStringLiteral("The project could not be saved as %1.").arg(QDir::toNativeSeparators(path))
                            : error,
            MessageType::Error, MessageButton::OK);
    // Caption and views are refreshed after either outcome, since the session was asked to write
    // under a new name.
    UpdateProjectCaption();
    if (m_hooks.ProjectChanged)
        m_hooks.ProjectChanged();
}

void TOptimizerForm::closeEvent(QCloseEvent* event)
{
    // A close already accepted once passes straight through.
    if (m_closing) {
        event->accept();
        return;
    }
    // An exchange with the local node in flight works on the session: the
    // window closes once it has ended (each is bounded by its time-outs).
    if (m_hostWork > 0) {
        event->ignore();
        m_closeWhenIdle = true;
        m_statusLine->setText(QStringLiteral("Closing once Quorvanta has answered ..."));
        return;
    }
    // From here the close is no longer deferred: a pending request is dropped once the exchanges
    // have ended.
    m_closeWhenIdle = false;
    WindowPlacement::Store(this, m_session->Settings());
    // When the session does not close, the window stays open.
    if (!m_session->Close()) {
        event->ignore();
        // A run it suspended is still settling: close again once it has.
        if (m_session->Run().HasStepsInFlight())
            connect(&m_session->Run(), &TasRunController::Settled, this, &QWidget::close, Qt::SingleShotConnection);
        return;
    }
    m_closing = true;
    event->accept();
}

// ---------------------------------------------------------------- run

void TOptimizerForm::startClicked()
{
    TasOptimizerProject& project = m_session->Project();
    if (!project.IsOpen())
        return;
    TasRunController& run = m_session->Run();
    // A run whose results could not be kept is not begun (Start on a run
    // under way aborts it, which needs no storage).
    QString problem;
    // Storage is checked only for a new run; Start during a run aborts it.
    if (!run.IsRunning() && !project.CanStoreResults(&problem)) {
        m_messages.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
        return;
    }
    // Typed entries are checked only for a new run as well.
    if (!run.IsRunning() && !entriesReadable())
        return;
    // The controller tells every change of its state (RunStateChanged); the
    // start goes on by itself, and a second one meanwhile does nothing.
    run.Start();
    UpdateRunControls();
}

bool TOptimizerForm::entriesReadable()
{
    // Texts the capture would read as defaults or as "0" are refused where
    // they are typed, before the run's own checks and questions.
    QWidget* field = nullptr;
    QWidget* page = m_tabs.value(QStringLiteral("TabSheet_Setting"));
    // The setup page is checked first; only when it has no problem are the rules checked, and the
    // tab to show then becomes the Rules tab.
    QString problem = m_setupPage->EntryProblem(&field);
    if (problem.isEmpty()) {
        int row = -1;
        problem = m_rulesPage->Model().FirstProblem(&row);
        page = m_tabs.value(QStringLiteral("TabSheet_Rules"));
        if (row >= 0)
            m_rulesPage->Grid()->setCurrentIndex(m_rulesPage->Model().index(row, TasRulesGridModel::ColName));
        // Called with an empty problem too, when the rules are fine.
        m_rulesPage->ShowProblem(problem);
        field = m_rulesPage->Grid();
    }
    if (problem.isEmpty())
        return true;
    m_pages->setCurrentWidget(page);
    m_messages.ShowMessageDialog(problem, MessageType::Information, MessageButton::OK);
    // The field is focused after the message closes, so the user lands on what to correct.
    if (field)
        field->setFocus();
    return false;
}

void TOptimizerForm::resumeClicked()
{
    TasOptimizerProject& project = m_session->Project();
    if (!project.IsOpen())
        return;
    TasRunController& run = m_session->Run();
    // Resuming computes cases as a start does.
    QString problem;
    // Only resuming a suspended run checks storage; suspending a running one does not.
    if (run.IsSuspended() && !project.CanStoreResults(&problem)) {
        m_messages.ShowMessageDialog(problem, MessageType::Error, MessageButton::OK);
        return;
    }
    // Suspends a running run or resumes a suspended one, whichever state it is in.
    run.ToggleSuspend();
    UpdateRunControls();
}

QCoro::Task<> TOptimizerForm::askQuorvanta()
{
    // Does nothing without a hook or while another exchange with the local node is in flight.
    if (!m_hooks.AskQuorvanta || m_hostWork > 0)
        co_return;
    const QPointer<TOptimizerForm> self(this);
    beginHostWork();
    // The hook may be replaced while the user chooses.
    const auto ask = m_hooks.AskQuorvanta;
    const std::optional<TasMainWindowHooks::ChartChoice> choice
        = co_await ask(m_setupPage->ChartText(), m_setupPage->SystemText());
    // If the window was destroyed while the user chose, nothing is touched; otherwise the count is
    // ended before the choice is applied.
    if (!self)
        co_return;
    endHostWork();
    // No choice leaves the chart and system texts as they were.
    if (choice)
        m_setupPage->SetChartAndSystem(choice->Chart, choice->System);
}

QCoro::Task<> TOptimizerForm::updateSnapshot()
{
    if (!m_session->Project().IsOpen() || m_hostWork > 0)
        co_return;
    const QPointer<TOptimizerForm> self(this);
    beginHostWork();
    // The exchange works on copies: another project may be opened while it
    // waits, and the new snapshot belongs to the one it was taken for.
    const int generation = m_projectGeneration;
    const TasSnapshotOperations operations = m_session->Run().SnapshotOperations();
    TasChartSnapshot snapshot = m_session->Project().ChartSnapshot();
    // The copy is updated in the exchange; the project's own snapshot is not touched while it
    // waits.
    const bool taken = co_await operations.UpdateSnapshot(snapshot, m_setupPage->ChartText());
    if (!self)
        co_return;
    endHostWork();
    // Kept only if the same project is still open: generation 4 taken before the wait and 5 after
    // it, because another project opened, drops the new snapshot.
    if (taken && generation == m_projectGeneration && m_session->Project().IsOpen())
        m_session->Project().ChartSnapshot() = snapshot;
    // Shown even when nothing was kept, so the status matches the project now open.
    showSnapshotStatus();
}

QCoro::Task<> TOptimizerForm::syncSnapshot()
{
    if (!m_session->Project().IsOpen() || m_hostWork > 0)
        co_return;
    const QPointer<TOptimizerForm> self(this);
    beginHostWork();
    const TasSnapshotOperations operations = m_session->Run().SnapshotOperations();
    const TasChartSnapshot snapshot = m_session->Project().ChartSnapshot();
    // Works on a copy and stores nothing back; only the host-work count changes here.
    co_await operations.SyncSnapshot(snapshot, m_setupPage->ChartText());
    if (self)
        endHostWork();
}

void TOptimizerForm::clearSnapshot()
{
    if (!m_session->Project().IsOpen() || m_hostWork > 0)
        return;
    // Runs at once, not as an exchange, so it does not change the host-work count but is still
    // refused while one is in flight.
    m_session->Run().SnapshotOperations().ClearSnapshot(m_session->Project().ChartSnapshot());
    showSnapshotStatus();
}
