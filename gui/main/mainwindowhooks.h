#pragma once

#include "gui/main/rulespage.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// What other parts of the program plug into the main window: dialogs,
// tools and views that the window's menus, buttons and shortcuts open. An
// empty hook leaves its menu item disabled (a shortcut then does nothing);
// without a rule editor or list editor the Rules tab's "Add", "Edit ..." and
// "List" cells do nothing. Set them with TOptimizerForm::SetHooks.
struct TasMainWindowHooks {
    // The chart and system ("[index] name") the user chose for the Setup tab.
    struct ChartChoice {
        QString Chart;
        QString System;
    };

    // "Option" menu.
    std::function<void()> NetworkSetup;          // "Network ..."
    std::function<void()> GridComputing;         // "Grid Computing ..."
    // Setup tab: "..." picks the chart and system. Called with the tab's
    // texts; gives the user's choice, or nothing when the user did not
    // choose. The window waits for it without holding the event loop up,
    // and asks again only once it has come.
    std::function<QCoro::Task<std::optional<ChartChoice>>(QString chart, QString system)> AskQuorvanta;
    // "Tool" menu.
    std::function<void()> ExportTableToExcel;
    std::function<void()> ExportTableToTextFile;
    std::function<void()> SmartSearchStrategyEditor; // also "Edit ..." of the strategy menu
    std::function<void()> ScreenshotTool;
    std::function<void()> DebugTools;
    // Ctrl+J in any window of the program.
    std::function<void()> ScreenshotCapture;
    // F1 in any window of the program: help for the active window.
    std::function<void(QWidget* activeWindow)> Help;
    // "Paramora Help": the help's first page.
    std::function<void()> HelpContents;
    // "File" menu.
    std::function<void()> PageSetup;
    std::function<void()> PrinterSetup;
    std::function<void()> Print;                 // also Ctrl+P
    // "Graph" and "Query" menus.
    std::function<void()> New2DGraph;
    std::function<void()> New3DGraph;
    std::function<void()> NewQuickQuery;
    std::function<void()> NewAdvancedQuery;
    // Rules tab.
    TasRulesPage::EditorHook RuleEditor;
    TasRulesPage::ListEditorHook ListEditor;
    // An alias changed: every result grid heads rule columns anew.
    std::function<void()> RenewRuleHeadings;
    // The result views' periodic refresh during a run.
    std::function<void()> RefreshViews;
    // A project was opened or closed, or the results table changed: the
    // result views take the project's state.
    std::function<void()> ProjectChanged;
};
