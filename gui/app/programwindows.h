#pragma once

#include <QPointer>

#include <memory>

class TChartIndicatorSelectorForm;
class TDebugWindowForm;
class TDistributedOptimizationSetupForm;
class TNetworkSetupForm;
class TOptimizerForm;
class TasMessageDialog;
class TasNodeChartSync;
class TasHelpTool;
class TasPrintTool;
class TasScreenshotTool;
class TasGraphViews;
class TasGraphWindows;
class TasQueryWindows;
class TOpReportForm;
class TasResultViews;
class TasRuleEditors;

// The program's windows beside the main window that work with the nodes:
// "Network Setup", "Grid Computing", the chart and system selector and the
// debug window. Made once at start-up, each keeps what the user did in it
// for the program's life; the "Option" menu, the Setup tab's "..." button
// and "Tool > Debug Tools" open them through the main window's hooks. They
// act on the main window's session (its network settings, listener, node
// selection, local node access and project snapshot).
//
// They are not the main window's children, so that a name one of them shares
// with a control of the main window ("Edit_Chart") finds the main window's
// control there; they are stacked above the main window when they show.
//
// Also the rule editors that the Rules tab's "Add", "Edit ..." and "List"
// cells open, working on the window's rules grid and the Setup tab's chart.
//
// Also printing ("Print ...", "Page Setup ...", "Printer Setup ..."), context
// help (F1, "Paramora Help"), the screenshot tool ("Tool > Screenshot Tool",
// Ctrl+J), and the
// result views: the "Visual", "All Results", "Quick Query" and
// "Advance Query" tabs (mounted in the main window) with the strategy
// editor, kept in step with the session's project; and the graphs: the
// "2D Graph" and "3D Graph" tabs with the filter control; and the report
// windows of the "Graph" and "Query" menus.
class TasProgramWindows final {
public:
    // form and messages must outlive the object.
    TasProgramWindows(TOptimizerForm& form, TasMessageDialog& messages);
    // Takes the hooks back from the main window.
    ~TasProgramWindows();
    TasProgramWindows(const TasProgramWindows&) = delete;
    TasProgramWindows& operator=(const TasProgramWindows&) = delete;

    TNetworkSetupForm& NetworkSetup() { return *m_networkSetup; }
    TDistributedOptimizationSetupForm& GridComputing() { return *m_gridComputing; }
    TChartIndicatorSelectorForm& Selector() { return *m_selector; }
    TDebugWindowForm& DebugWindow() { return *m_debugWindow; }
    TasResultViews& ResultViews() { return *m_resultViews; }
    TasPrintTool& PrintTool() { return *m_printTool; }
    TasScreenshotTool& ScreenshotTool() { return *m_screenshotTool; }
    TasRuleEditors& RuleEditors() { return *m_ruleEditors; }
    TasHelpTool& HelpTool() { return *m_helpTool; }
    TasGraphViews& GraphViews() { return *m_graphViews; }
    TasGraphWindows& GraphWindows() { return *m_graphWindows; }
    TasQueryWindows& QueryWindows() { return *m_queryWindows; }
    // The report window activated last, graph or query; null once closed.
    TOpReportForm* CurrentReport() const;

private:
    TOptimizerForm& m_form;
    std::unique_ptr<TasNodeChartSync> m_chartSync;
    std::unique_ptr<TNetworkSetupForm> m_networkSetup;
    std::unique_ptr<TDistributedOptimizationSetupForm> m_gridComputing;
    std::unique_ptr<TChartIndicatorSelectorForm> m_selector;
    std::unique_ptr<TDebugWindowForm> m_debugWindow;
    std::unique_ptr<TasResultViews> m_resultViews;
    std::unique_ptr<TasPrintTool> m_printTool;
    std::unique_ptr<TasScreenshotTool> m_screenshotTool;
    std::unique_ptr<TasRuleEditors> m_ruleEditors;
    std::unique_ptr<TasHelpTool> m_helpTool;
    std::unique_ptr<TasGraphViews> m_graphViews;
    std::unique_ptr<TasGraphWindows> m_graphWindows;
    std::unique_ptr<TasQueryWindows> m_queryWindows;
    QPointer<TOpReportForm> m_currentReport;
};
