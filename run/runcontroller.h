#pragma once

#include "engine/casesource.h"
#include "engine/progressdisplay.h"
#include "engine/resultsaccess.h"
#include "run/casedispatch.h"
#include "run/chartsnapshot.h"

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

class TasMessageDialog;
class TasNodeSelection;
class TasRunLog;

// The objects of the open project that a run works on. The controller does
// not own them; they live as long as the project is open.
struct TasRunWorkspace {
    TOptimizationSetupObject* Snapshot = nullptr;
    TOptimizationGlobalStateObject* Global = nullptr;
    TOptimizationStateObject* Generator = nullptr;
    TasRandomGenerator* Random = nullptr;
    TasRunResults* Results = nullptr;
    TasChartSnapshot* ChartSnapshot = nullptr;
};

// Switches the periodic run tick (message 3041 to the controller).
class TasRunTicker {
public:
    virtual ~TasRunTicker() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetPeriod(int milliseconds) = 0;
};

// What the controller needs of the front end and the program's services.
struct TasRunServices {
    TasMessageDialog* Dialog = nullptr;
    TasRunLog* Log = nullptr;
    TasHostConnector* Connector = nullptr;
    TasRunTicker* Ticker = nullptr;
    // Null: the local node works alone.
    TasNodeSelection* Selection = nullptr;
    std::function<int()> TcpPort;
    std::function<QString()> LocalComputerName;
    // The front end's current setup (the Setup tab, or the project's stored
    // setup for a headless run).
    std::function<TOptimizationSetupObject()> CaptureSetup;
    std::function<quint64()> TickCount;
    std::function<TDateTime()> Now;
    std::function<void(int)> Wait;
    std::function<void()> ProcessMessages;
    // The result views' periodic refresh; may be empty.
    std::function<void()> RefreshViews;
    // The progress controls; may be empty.
    std::function<void(const TasProgressFigures&)> ShowProgress;
    // The Start/Resume captions and enabling; may be empty.
    std::function<void()> StateChanged;
    // "Paramora - " + project file name, shown on blocked node windows.
    std::function<QString()> BlockTitle;
    // The setup snapshot was replaced (a run started); may be empty.
    std::function<void()> SnapshotChanged;
    // Called right after each tick's results are committed; may be empty.
    // Every case a node took and has not been counted is then marked by the
    // node's ResultPending, with the case's values in the node's items
    // (LastValue): a checkpoint hands such cases back to the pending list.
    std::function<void()> TickCommitted;
    QString StrategyDirectory;
    TasValueFormat Format{QLocale::system()};
    // A node failing for longer than this is given up.
    int FailureWindowMs = 60000;
    // Limit of the waits before a tick replay of a reloaded chart.
    int ReplayWaitLimitMs = 60000;
};

// Starts, drives, suspends, resumes and ends a run. The run tick gives each
// node of the run one step: a node whose case has finished hands its result
// to the results table and gets its next case; a node that does not answer
// is counted towards its failure window. Everything runs on the main thread.
class TasRunController final : public QObject {
    Q_OBJECT
public:
    TasRunController(const TasRunServices& services, QObject* parent = nullptr);
    ~TasRunController() override;

    // A project was opened (or closed: an empty workspace). The run flags
    // come with the project.
    void AttachWorkspace(const TasRunWorkspace& workspace, bool running, bool suspended);
    void DetachWorkspace();

    bool IsRunning() const { return m_running; }
    bool IsSuspended() const { return m_suspended; }
    // "Start" or "Abort"; "Suspend" or "Resume".
    QString StartCaption() const;
    QString ResumeCaption() const;

    // The Start command: aborts an active run, else verifies and starts.
    void Start();
    // The second button: suspends a running run, resumes a suspended one.
    void ToggleSuspend();
    // Suspend and Abort that arrive while a tick or a start is under way
    // (its waits process events) take effect when it has finished, so that
    // no node's connection is closed under a running exchange.
    void Suspend();
    void Resume();
    void Abort();
    // The refinement request: the pending list holds the cases of a region.
    void Refine();

    // The run tick's handler and its node loop (exposed for tests).
    void OnRunTick();
    bool RunStep();
    // Ends the run when the last case was generated and no node has a result
    // pending.
    void CompletionCheck();

    // The CPU level sets the tick period and discards the estimate.
    void ApplyCpuLevel(int position);

    TasProgressDisplay& Progress() { return m_progress; }
    TasSnapshotOperations SnapshotOperations() const;

protected:
    bool event(QEvent* event) override;

private:
    bool verify();
    void doSuspend();
    void runDeferred();
    void startSequence(bool refinement);
    void buildNodeStates();
    void readOriginalValues();
    void prepareRun();
    void endRun();
    void log(const QString& text) const;
    int ask(const QString& text, int type, int buttons, int defaultButton = 0) const;
    void requeue(TOptimizationStateObject& node);
    void setTick(bool enabled);
    void stateChanged();
    void showProgress();

    // The busy guard: a tick or a start that arrives while another is still
    // being handled further down the call stack returns at once.
    class BusyGuard {
    public:
        bool TryEnter();
        void Leave();
        bool IsBusy() const;

    private:
        mutable std::mutex m_lock;
        bool m_busy = false;
    };

    TasRunServices m_services;
    TasRunWorkspace m_workspace;
    bool m_attached = false;
    bool m_running = false;
    bool m_suspended = false;
    BusyGuard m_busy;
    enum class Deferred { None, Suspend, Abort };
    Deferred m_deferred = Deferred::None;
    quint64 m_lastViewRefresh = 0;
    TasProgressDisplay m_progress;
    std::unique_ptr<TasSetupSequences> m_sequences;
    std::unique_ptr<TasCaseSource> m_source;
    std::unique_ptr<TasCaseDispatch> m_dispatch;
};
