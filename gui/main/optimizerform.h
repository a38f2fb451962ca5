#pragma once

#include "gui/main/mainwindowhooks.h"
#include "run/optimizersession.h"
#include "ui/runlogsink.h"

#include <QCoroTask>
#include <QHash>
#include <QMainWindow>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class TasProgressGridModel;
class TasRunLogModel;
class TasSetupPage;
class TasShortcutRouter;
class TasTopPanel;
class TasMessageDialog;

// The program's main window: the top panel with the run controls and
// progress, eleven tabs (Setup, Rules, Progress, Log, Visual, Stats, All
// Results, Quick Query, Advance Query, 2D Graph, 3D Graph), the main menu
// and the status bar with the newest log line. It owns the optimizer
// session (project, run, nodes, settings) and only wires controls to it.
class TOptimizerForm final : public QMainWindow, private TasRunLogSink {
    Q_OBJECT
public:
    static constexpr int MinimumWidth = 730;
    static constexpr int MinimumHeight = 578;

    // Which file dialog a "File" command asks for.
    enum class FileDialog { New, Open, SaveAs };
    // Returns the chosen file, or empty when cancelled.
    using FileChooser = std::function<QString(FileDialog kind, const QString& title, const QString& directory,
                                              const QString& filter)>;

    // options.MinimumWidth/Height are set by the window. messages shows every
    // question and error and must outlive the window.
    TOptimizerForm(TasOptimizerSession::Options options, TasMessageDialog& messages, QWidget* parent = nullptr);
    ~TOptimizerForm() override;

    TasOptimizerSession& Session() { return *m_session; }

    void SetHooks(const TasMainWindowHooks& hooks);
    // "Debug Tools" of the "Tool" menu is hidden unless the program was
    // started to show it.
    void SetDebugToolsVisible(bool visible);
    const TasMainWindowHooks& Hooks() const { return m_hooks; }
    // Replaces the content of a tab (by its object name, e.g.
    // "TabSheet_AllResults") with widget, which the tab takes over.
    bool SetTabContent(const QString& tabName, QWidget* widget);
    QWidget* TabContent(const QString& tabName) const;
    // The object name of the tab in front ("TabSheet_AllResults"); empty
    // while the tabs are hidden.
    QString CurrentTabName() const;
    // Replaces the file dialogs (tests).
    void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }

    // Opens a project (closing the current one without questions); tells the
    // user when the file cannot be opened. Returns whether it is open.
    bool OpenProject(const QString& path);
    // The "File" commands.
    void NewProject();
    void OpenExistingProject();
    void OpenPreviousProject();
    void SaveProject();
    void SaveProjectAs();

    // The setup as the Setup and Rules tabs show it.
    TOptimizationSetupObject CaptureSetup() const;
    // Shows setup on the Setup and Rules tabs.
    void ApplySetup(const TOptimizationSetupObject& setup);
    // A rule delivered by a rule editor (see TasRulesGridModel::PutRule).
    int PutRule(const TOptimizationSetupItem& rule);
    // The rule of a rules grid row; none when the row holds none.
    std::optional<TOptimizationSetupItem> RuleAt(int row) const;
    // Shows the recorded case with this ID on the reference chart. Gives
    // whether the local node was reached; false at once while another
    // exchange of the window with the local node is under way.
    QCoro::Task<bool> ActivateCase(QString idText, bool quiet = false);
    // The window is talking to the local node ("...", Update, Sync, a case
    // activation): those commands wait, and a close waits for it to end.
    bool IsTalkingToQuorvanta() const { return m_hostWork > 0; }
    // A project is being put into the window's controls: their change
    // signals store nothing meanwhile.
    bool IsLoading() const { return m_loading; }
    // The window is closing: views leave their layouts alone.
    bool IsClosing() const { return m_closing; }

    void ShowAbout();
    // One line of feedback in the status bar (replaces the last).
    void ShowStatus(const QString& text);
    void UpdateProjectCaption();
    void UpdateRunControls();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void showIndexProgress(const QString& text, int permille);
    void LogLineAdded(const QString& line) override;
    void LogCleared() override;

    void createMenus();
    QWidget* createTabs();
    QWidget* createProgressTab();
    QWidget* createLogTab();
    void addTab(const QString& name, const QString& caption, QWidget* content);
    QAction* addItem(QMenu* menu, const QString& name, const QString& text, const std::function<void()>& handler);
    void updateHookedItems();
    // error: why the session did not open the project (it names the file);
    // shown unless errorShown.
    void afterProjectOpened(bool opened, const QString& path, const QString& error = QString(),
                            bool errorShown = false);
    // The open of path was refused: when its results database is damaged,
    // the user may set it aside and open the project with new results.
    // Then reports the outcome as afterProjectOpened does.
    bool afterRefusedOpen(const QString& path, const QString& error);
    QString chooseFile(FileDialog kind, const QString& title);
    void showSnapshotStatus();
    void aliasEdited(int row, const QString& alias);
    void showProgress(const TasProgressFigures& figures);
    void help(QWidget* activeWindow);

    // Run wiring: every call into the run controller goes through these.
    void startClicked();
    // Whether the Setup tab's fields and the rules grid's enabled rules can
    // start a run; otherwise says why and shows the place to correct.
    bool entriesReadable();
    void resumeClicked();
    QCoro::Task<> askQuorvanta();
    QCoro::Task<> updateSnapshot();
    QCoro::Task<> syncSnapshot();
    void clearSnapshot();
    // One exchange of the window with the local node at a time: the buttons
    // that start one are disabled and the window shows a busy cursor.
    void beginHostWork();
    void endHostWork();
    void enableHostButtons();

    TasMessageDialog& m_messages;
    std::unique_ptr<TasOptimizerSession> m_session;
    TasMainWindowHooks m_hooks;
    FileChooser m_fileChooser;
    bool m_menusUnlocked = false;
    bool m_closing = false;
    bool m_loading = false;
    int m_hostWork = 0;
    bool m_closeWhenIdle = false;
    // Counts the projects shown: an exchange that began with one project
    // leaves the next alone.
    int m_projectGeneration = 0;

    TasTopPanel* m_topPanel = nullptr;
    QTabWidget* m_pages = nullptr;
    QHash<QString, QWidget*> m_tabs;
    TasSetupPage* m_setupPage = nullptr;
    class TasRulesPage* m_rulesPage = nullptr;
    class TasStatsPage* m_statsPage = nullptr;
    TasProgressGridModel* m_progressModel = nullptr;
    std::unique_ptr<class TasProgressGridSettings> m_progressSettings;
    QLabel* m_lostCases = nullptr;
    class QShortcut* m_printPending = nullptr;
    TasRunLogModel* m_logModel = nullptr;
    QTableView* m_logGrid = nullptr;
    QLabel* m_statusLine = nullptr;
    // A column's index is being made (the wait cursor is on).
    bool m_indexing = false;
    QLabel* m_noProject = nullptr;
    TasShortcutRouter* m_shortcuts = nullptr;

    QMenu* m_fileMenu = nullptr;
    QList<QMenu*> m_projectMenus;
    QAction* m_save = nullptr;
    QAction* m_saveAs = nullptr;
    QAction* m_start = nullptr;
    QAction* m_resume = nullptr;
    QAction* m_debugTools = nullptr;
    QHash<QAction*, std::function<bool()>> m_hookedItems;
};
