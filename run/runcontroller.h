#pragma once

#include "engine/casesource.h"
#include "engine/progressdisplay.h"
#include "engine/resultsaccess.h"
#include "run/casedispatch.h"
#include "run/casewarnings.h"
#include "run/chartsnapshot.h"
#include "run/lostcases.h"
#include "run/nodepacer.h"
#include "run/refusedvalues.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

class QEventLoop;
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
    // Pauses a node exchange for the given milliseconds while the event loop
    // goes on (0: one pass of the event loop).
    std::function<QCoro::Task<>(int)> Wait;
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
    // Called right after every commit of the results that the run makes
    // (on time, see CommitIntervalMs, and when a run stops); may be empty. Every case a node
    // took and has not been counted is then marked by the node's
    // ResultPending, with the case's values in the node's items (LastValue),
    // also while the node's step is in flight: a checkpoint hands such cases
    // back to the pending list.
    std::function<void()> TickCommitted;
    // The run commits its results at the end of a tick once this many
    // milliseconds have passed since its last commit (0: every tick), and
    // whenever it stops or ends. Cases counted since then are in
    // TasRunResults' open batch; a checkpoint only follows a commit.
    int CommitIntervalMs = 0;
    QString StrategyDirectory;
    TasValueFormat Format { QLocale::system() };
    // A node failing for longer than this is given up.
    int FailureWindowMs = 60000;
    // Limit of the waits before a tick replay of a reloaded chart.
    int ReplayWaitLimitMs = 60000;
    // A node computing a case is asked at the pace of its recent case
    // times, its next step following at once; when false, only the run
    // tick steps the nodes (for callers that step a run tick by tick).
    bool FollowNodes = true;
};

// Starts, drives, suspends, resumes and ends a run.
//
// Everything runs on the main thread. Each run tick starts one step for
// every node whose previous step has finished (a node with a step in flight
// is skipped): a node whose case has finished hands its result to the
// results table and gets its next case; a node that fails is counted
// towards its failure window. A step is a coroutine whose waits (replies,
// pauses, polls) let the other nodes and the window go on; the tick itself
// never waits and never runs inside another. Results are stored as they
// arrive and committed at most every CommitIntervalMs (every tick when 0).
//
// For the front ends (window and command line):
// - Start() and Refine() ask their questions, talk to the local node and
//   return a task; the caller may co_await it, hand it to QCoro::connect,
//   or drop it (the start goes on to its end). StateChanged tells the
//   outcome; a second Start() while one is under way does nothing.
// - Suspend(), Abort() and ToggleSuspend() act at once: the flags and the
//   captions change, the tick stops and no further step or case is started.
//   The steps in flight run to their end (each bounded by its time-outs),
//   a case whose exchange did not complete goes back to the pending list,
//   and then the nodes are released. Until then HasStepsInFlight() is true;
//   Settled() follows, from the event loop. The window closes on Settled()
//   (it ignores its close event meanwhile); the command line quits its
//   event loop on it.
// - Suspend() or Abort() during a start calls the start off: no run
//   results, and Settled() follows when the start has ended.
// - Resume() during the settling of a suspension takes effect once it has
//   settled.
// - Modal questions (a nested event loop) are safe at any time: the steps
//   in flight go on inside them, and nothing a step relies on is freed
//   while it is in flight.
class TasRunController final : public QObject {
    Q_OBJECT
public:
    TasRunController(const TasRunServices& services, QObject* parent = nullptr);
    // Waits (the event loop going on) for exchanges still in flight.
    ~TasRunController() override;

    // A project was opened (or closed: an empty workspace). The run flags
    // come with the project. Exchanges still in flight are stopped and waited
    // for first (the event loop goes on meanwhile); front ends suspend and
    // wait for Settled() before they change the project.
    void AttachWorkspace(const TasRunWorkspace& workspace, bool running, bool suspended);
    void DetachWorkspace();

    bool IsRunning() const { return m_running; }
    bool IsSuspended() const { return m_suspended; }
    // A step, a release of a node or a start is under way, or a stop has not
    // yet settled.
    bool HasStepsInFlight() const;
    // "Start" or "Abort"; "Suspend" or "Resume".
    QString StartCaption() const;
    QString ResumeCaption() const;

    // The Start command: aborts an active run, else verifies and starts.
    QCoro::Task<> Start();
    // The second button: suspends a running run, resumes a suspended one.
    void ToggleSuspend();
    void Suspend();
    void Resume();
    void Abort();
    // The refinement request: the pending list holds the cases of a region.
    QCoro::Task<> Refine();

    // The run tick's handler: starts the steps, then suspends a run no node
    // can work for, runs the completion check, shows the progress and
    // commits the results.
    void OnRunTick();
    // Ends the run when the last case was generated and no case is pending
    // or in flight.
    void CompletionCheck();

    // The CPU level sets the tick period and discards the estimate.
    void ApplyCpuLevel(int position);

    // Cases logged as lost since the run was started in this program.
    qint64 LostCases() const { return m_lost.LostCount(); }
    // The results table refused rows (or a commit): the run was suspended.
    bool ResultsFailed() const { return m_resultsFailed; }

    TasProgressDisplay& Progress() { return m_progress; }
    // What the progress controls show now: a running run's figures, a
    // suspended run's counts (no speed, no estimate), or nothing.
    TasProgressFigures Figures();
    // The Update/Sync/Clear, activation and debug-window operations; they
    // live as long as the controller.
    const TasSnapshotOperations& SnapshotOperations() const { return *m_snapshotOperations; }

signals:
    // The run holds no node and no exchange is in flight after it stopped
    // (suspended, aborted, completed, a start that failed or was called
    // off). Emitted from the event loop.
    void Settled();

protected:
    bool event(QEvent* event) override;

private:
    enum class Stop { None, Suspend, Abort };
    struct StepOutcome {
        bool Failed = false;
        QString Failure;
        bool DropConnection = false;
    };
    class DrainAwaiter;
    class WorkHold;
    // The scheduler's period for the tick until a CPU level is applied.
    static constexpr int DefaultTickPeriodMs = 250;

    QCoro::Task<bool> verify();
    QCoro::Task<> startSequence(bool refinement);
    QCoro::Task<> drained();
    QCoro::Task<> readOriginalValues();
    QCoro::Task<> nodeStep(TOptimizationStateObject& node);
    // Waits until the node's case is due to be looked at; false when the
    // node is left to the run tick (no case under way, a stop, a case far
    // beyond its recent times).
    QCoro::Task<bool> followNode(TOptimizationStateObject& node);
    QCoro::Task<StepOutcome> runNodeStep(TOptimizationStateObject& node);
    QCoro::Task<> releaseNode(TOptimizationStateObject& node);
    void handBack(TOptimizationStateObject& node, const TasExchangeResult& result);
    void noteRefusal(const TOptimizationStateObject& node, const TasExchangeResult& result, bool lost);
    void countCollected(TOptimizationStateObject& node);
    void finishStep(TOptimizationStateObject& node, const StepOutcome& outcome);
    void stopRun(Stop kind);
    void finishStop();
    void workEnded();
    bool isDrained() const;
    bool stopping() const;
    void doResume();
    void buildNodeStates();
    void prepareRun();
    void releaseAll(bool skipGivenUp);
    void endRun();
    void cancelStart(bool stateReset);
    bool commit();
    void stopForResults(const QString& text);
    void log(const QString& text) const;
    void logNode(const TOptimizationStateObject& node, const QString& text) const;
    // The network settings' TCP port, where a node announced none.
    int tcpPort() const;
    QString nodeName(const TOptimizationStateObject& node) const;
    int ask(const QString& text, int type, int buttons, int defaultButton = 0) const;
    void requeue(TOptimizationStateObject& node);
    // Whether a node other than this one is still in the run (not excluded,
    // not given up).
    bool otherNodeWorks(const TOptimizationStateObject& node) const;
    void setTick(bool enabled);
    void stateChanged();
    void showProgress();
    void postSettled();
    void waitUntilDrained();

    TasRunServices m_services;
    TasRunWorkspace m_workspace;
    std::unique_ptr<TasSnapshotOperations> m_snapshotOperations;
    bool m_attached = false;
    bool m_running = false;
    bool m_suspended = false;
    // A start (or refinement start) is under way; Suspend or Abort calls it
    // off.
    bool m_starting = false;
    bool m_startCancelled = false;
    // What an interrupt during a refinement start does to the run it replaces.
    Stop m_cancelKind = Stop::Abort;
    // A start drains the previous run's exchanges before it frees them.
    bool m_restarting = false;
    // A stop waiting for the steps in flight to end.
    Stop m_stop = Stop::None;
    bool m_resumeRequested = false;
    bool m_inTick = false;
    QSet<const TOptimizationStateObject*> m_stepping;
    // Releases of nodes under way, and holds of callers that must not see a
    // drain in their midst.
    int m_backgroundWork = 0;
    std::vector<std::coroutine_handle<>> m_drainWaiters;
    QEventLoop* m_drainLoop = nullptr;
    bool m_settledPosted = false;
    bool m_resultsFailed = false;
    // The run is ending because it completed.
    bool m_completing = false;
    quint64 m_lastViewRefresh = 0;
    // Rows stored since the last commit: computed again if it fails.
    QVector<TOptimizationStateArray> m_uncommitted;
    // TickCount() of the last commit.
    quint64 m_lastCommit = 0;
    // The failure last logged for each node, so that a node failing every
    // tick fills no log.
    QHash<const TOptimizationStateObject*, QString> m_loggedFailure;
    // Nodes whose chart another client moved under a case, with the tick
    // count before which they take no next case.
    QHash<const TOptimizationStateObject*, quint64> m_chartBackoff;
    // Each node's case times: a node computing a case is followed by its own
    // step rather than by the tick (see TasNodePacer).
    QHash<const TOptimizationStateObject*, TasNodePacer> m_pacers;
    int m_tickPeriodMs = DefaultTickPeriodMs;
    TasCaseWarnings m_warnings;
    TasLostCases m_lost;
    TasRefusedValues m_refused;
    TasProgressDisplay m_progress;
    std::unique_ptr<TasSetupSequences> m_sequences;
    std::unique_ptr<TasCaseSource> m_source;
    std::unique_ptr<TasCaseDispatch> m_dispatch;
};
