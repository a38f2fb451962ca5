#include "run/runcontroller.h"

#include "app/cpulevel.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodeendpoint.h"
#include "host/discovery/nodeselection.h"
#include "run/setupverification.h"
#include "threads/asyncwait.h"
#include "threads/tickcount.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "ui/messagedialog.h"
#include "ui/runlog.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QRandomGenerator>

#include <algorithm>
#include <exception>
#include <utility>

namespace {

// The result views follow the table at most this often during a run.
constexpr quint64 ViewRefreshMs = 2500;

} // namespace

// Resumes a coroutine (from the event loop) once no step and no release of
// a node is in flight.
class TasRunController::DrainAwaiter {
public:
    explicit DrainAwaiter(TasRunController& controller)
        : m_controller(controller)
    {
    }
    bool await_ready() const { return m_controller.isDrained(); }
    void await_suspend(std::coroutine_handle<> handle) { m_controller.m_drainWaiters.push_back(handle); }
    void await_resume() const { }

private:
    TasRunController& m_controller;
};

// Counts as work in flight while a caller walks the node states, so that no
// drain is acted on (node states freed, a resume begun) in its midst; the
// drain is looked at when the hold ends.
class TasRunController::WorkHold {
public:
    explicit WorkHold(TasRunController& controller)
        : m_controller(controller)
    {
        ++m_controller.m_backgroundWork;
    }
    ~WorkHold()
    {
        --m_controller.m_backgroundWork;
        m_controller.workEnded();
    }
    WorkHold(const WorkHold&) = delete;
    WorkHold& operator=(const WorkHold&) = delete;

private:
    TasRunController& m_controller;
};

TasRunController::TasRunController(const TasRunServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_progress(services.Format.Locale())
{
    if (!m_services.Wait)
        m_services.Wait = [](int ms) { return TasAsync::Sleep(ms); };
    if (!m_services.TickCount)
        m_services.TickCount = [] { return quint64(TasTickCount()); };
    if (!m_services.Now)
        m_services.Now = &DateTime::Now;
    TasLocalNodeAccess access;
    access.Connector = m_services.Connector;
    access.TcpPort = m_services.TcpPort;
    access.Wait = m_services.Wait;
    access.TickCount = m_services.TickCount;
    access.Now = m_services.Now;
    access.Dialog = m_services.Dialog;
    m_snapshotOperations = std::make_unique<TasSnapshotOperations>(access);
}

TasRunController::~TasRunController()
{
    waitUntilDrained();
}

void TasRunController::AttachWorkspace(const TasRunWorkspace& workspace, bool running, bool suspended)
{
    waitUntilDrained();
    m_workspace = workspace;
    m_attached = workspace.Snapshot && workspace.Global && workspace.Generator && workspace.Random;
    m_running = m_attached && running;
    m_suspended = m_attached && suspended;
    m_stop = Stop::None;
    m_resumeRequested = false;
    m_resultsFailed = false;
    m_uncommitted.clear();
    m_loggedFailure.clear();
    m_warnings.Clear();
    m_lost.Clear();
    m_chartBackoff.clear();
    m_pacers.clear();
    m_sequences.reset();
    m_dispatch.reset();
    m_source.reset();
    setTick(false);
    stateChanged();
}

void TasRunController::DetachWorkspace()
{
    AttachWorkspace(TasRunWorkspace(), false, false);
}

// Calls everything off and lets the event loop run until nothing is in
// flight any more: the exchanges in flight refer to the workspace.
void TasRunController::waitUntilDrained()
{
    if (isDrained() && !m_starting)
        return;
    m_startCancelled = true;
    m_restarting = true;
    setTick(false);
    QEventLoop loop;
    QMetaObject::Connection quit = connect(this, &TasRunController::Settled, &loop, &QEventLoop::quit);
    while (!isDrained() || m_starting) {
        // Nothing else wakes the loop once the last exchange has ended
        // without a Settled (a run that still counts as running).
        m_drainLoop = &loop;
        loop.exec();
    }
    m_drainLoop = nullptr;
    disconnect(quit);
    m_restarting = false;
}

QString TasRunController::StartCaption() const
{
    return m_running ? QStringLiteral("Abort") : QStringLiteral("Start");
}

QString TasRunController::ResumeCaption() const
{
    return m_running && !m_suspended ? QStringLiteral("Suspend") : QStringLiteral("Resume");
}

bool TasRunController::HasStepsInFlight() const
{
    return !isDrained() || m_starting || m_stop != Stop::None || m_resumeRequested;
}

bool TasRunController::isDrained() const
{
    return m_stepping.isEmpty() && m_backgroundWork == 0;
}

bool TasRunController::stopping() const
{
    return !m_attached || !m_running || m_suspended || m_stop != Stop::None || m_restarting || m_resumeRequested;
}

void TasRunController::log(const QString& text) const
{
    if (m_services.Log)
        m_services.Log->AddLogLine(text);
}

int TasRunController::tcpPort() const
{
    return m_services.TcpPort ? m_services.TcpPort() : TasNetworkSettings::DefaultTcpPort;
}

QString TasRunController::nodeName(const TOptimizationStateObject& node) const
{
    return node.ComputerName + QStringLiteral(" (") + TasNodeEndpoint(node.IP, node.Port, tcpPort(), node.LocalNode).Text()
        + QLatin1Char(')');
}

void TasRunController::logNode(const TOptimizationStateObject& node, const QString& text) const
{
    log(QStringLiteral("Node ") + nodeName(node) + QStringLiteral(": ") + text);
}

int TasRunController::ask(const QString& text, int type, int buttons, int defaultButton) const
{
    if (!m_services.Dialog)
        return MessageResult::Yes;
    return m_services.Dialog->ShowMessageDialog(text, type, buttons, defaultButton);
}

void TasRunController::setTick(bool enabled)
{
    if (m_services.Ticker)
        m_services.Ticker->SetEnabled(enabled);
    // The scheduler's first tick may come a second later (it sleeps that
    // long while nothing is due); the nodes start at once and are followed
    // from then on.
    if (enabled && m_services.FollowNodes)
        QMetaObject::invokeMethod(this, &TasRunController::OnRunTick, Qt::QueuedConnection);
}

void TasRunController::stateChanged()
{
    if (m_services.StateChanged)
        m_services.StateChanged();
}

void TasRunController::showProgress()
{
    if (!m_services.ShowProgress)
        return;
    if (m_running && !m_suspended && m_attached)
        m_services.ShowProgress(m_progress.Update(*m_workspace.Generator, *m_workspace.Global, m_services.Now(),
                                                  m_services.TickCount(), m_lost.LostCount()));
    else
        m_services.ShowProgress(Figures());
}

TasProgressFigures TasRunController::Figures()
{
    if (!m_attached)
        return m_progress.Clear();
    if (m_running && !m_suspended)
        return m_progress.Update(*m_workspace.Generator, *m_workspace.Global, m_services.Now(),
                                 m_services.TickCount(), m_lost.LostCount());
    // A run that is not running has no pace: its counts stay on show.
    if (m_running)
        return m_progress.Stopped(*m_workspace.Generator, *m_workspace.Global, m_lost.LostCount());
    return m_progress.Clear();
}

bool TasRunController::event(QEvent* event)
{
    if (const TasWindowMessageEvent* message = TasWindowMessageEvent::FromEvent(event)) {
        if (message->Message() == PmMessage::RunTick)
            OnRunTick();
        else if (message->Message() == PmMessage::RefinementRequest)
            Refine();
        return true;
    }
    return QObject::event(event);
}

void TasRunController::ApplyCpuLevel(int position)
{
    m_tickPeriodMs = CpuLevel::RunTickPeriodMs(position);
    if (m_services.Ticker)
        m_services.Ticker->SetPeriod(m_tickPeriodMs);
    m_progress.DiscardEstimate();
}

// --- Settling -------------------------------------------------------------

void TasRunController::workEnded()
{
    if (m_stop != Stop::None && m_stepping.isEmpty()) {
        // finishStop holds the work while it releases the nodes and comes back
        // here when it is done.
        finishStop();
        return;
    }
    if (!isDrained())
        return;
    if (m_resumeRequested && !m_starting) {
        m_resumeRequested = false;
        doResume();
        return;
    }
    std::vector<std::coroutine_handle<>> waiters;
    waiters.swap(m_drainWaiters);
    for (std::coroutine_handle<> waiter : waiters)
        TasAsync::ResumeLater(waiter);
    if (m_drainLoop)
        m_drainLoop->quit();
    if (!m_starting && !(m_running && !m_suspended))
        postSettled();
}

void TasRunController::postSettled()
{
    if (m_settledPosted)
        return;
    m_settledPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_settledPosted = false;
            if (!HasStepsInFlight() && !(m_running && !m_suspended))
                emit Settled();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> TasRunController::drained()
{
    DrainAwaiter drain(*this);
    co_await drain;
}

void TasRunController::stopRun(Stop kind)
{
    if (kind == Stop::Suspend) {
        m_running = true;
        m_suspended = true;
    } else {
        m_running = false;
        m_suspended = false;
        m_resumeRequested = false;
    }
    setTick(false);
    if (m_stop != Stop::Abort)
        m_stop = kind;
    stateChanged();
    if (m_stepping.isEmpty())
        finishStop();
}

// The steps of a stopping run have ended: the cases still on the nodes go
// back (Suspend) or are dropped (Abort), and the nodes are released.
void TasRunController::finishStop()
{
    WorkHold hold(*this);
    const Stop kind = m_stop;
    m_stop = Stop::None;
    if (!m_attached)
        return;
    if (kind == Stop::Suspend) {
        TOptimizationGlobalStateObject& global = *m_workspace.Global;
        for (int i = 0; i < global.NodeCount(); ++i) {
            TOptimizationStateObject& node = *global.Node(i);
            if (node.Excluded || node.BadNode)
                continue;
            if (node.ResultPending)
                requeue(node);
            releaseNode(node);
        }
        commit();
        stateChanged();
        showProgress();
        return;
    }
    releaseAll(false);
    // A run that completed commits once more, now ended: its last
    // checkpoint says so. An abort leaves the checkpoints as they were.
    if (std::exchange(m_completing, false))
        commit();
    if (m_workspace.Results)
        m_workspace.Results->RefreshResultsTable();
    stateChanged();
    if (m_services.RefreshViews)
        m_services.RefreshViews();
    showProgress();
}

QCoro::Task<> TasRunController::releaseNode(TOptimizationStateObject& node)
{
    ++m_backgroundWork;
    co_await TasCaseDispatch::ReleaseNode(node, m_workspace.Snapshot->Chart);
    --m_backgroundWork;
    workEnded();
}

void TasRunController::releaseAll(bool skipGivenUp)
{
    WorkHold hold(*this);
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    for (int i = 0; i < global.NodeCount(); ++i) {
        TOptimizationStateObject& node = *global.Node(i);
        if (skipGivenUp && (node.Excluded || node.BadNode))
            continue;
        releaseNode(node);
    }
}

// --- Start ----------------------------------------------------------------

QCoro::Task<bool> TasRunController::verify()
{
    TasVerificationServices services;
    services.Connector = m_services.Connector;
    services.TcpPort = tcpPort();
    services.Dialog = m_services.Dialog;
    services.Wait = m_services.Wait;
    services.TickCount = m_services.TickCount;
    services.Cancelled = [this] { return m_startCancelled; };
    services.Format = m_services.Format;
    services.StrategyDirectory = m_services.StrategyDirectory;
    services.Results = m_workspace.Results;
    co_return co_await VerifySetupBeforeStart(m_services.CaptureSetup(), services);
}

QCoro::Task<> TasRunController::Start()
{
    if (!m_attached)
        co_return;
    if (m_running) {
        log(QStringLiteral("Abort optimization by user request."));
        Abort();
        co_return;
    }
    if (m_starting)
        co_return;
    m_starting = true;
    m_startCancelled = false;
    m_cancelKind = Stop::Abort;
    try {
        const bool verified = co_await verify();
        if (m_startCancelled)
            cancelStart(false);
        else if (!verified)
            log(QStringLiteral("Verification of data failure. Optimization not started."));
        else {
            log(QStringLiteral("Start optimization."));
            m_warnings.Clear();
            co_await startSequence(false);
        }
    } catch (const std::exception&) {
    }
    m_starting = false;
    workEnded();
}

QCoro::Task<> TasRunController::Refine()
{
    if (!m_attached)
        co_return;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    if (global.PendingCount() == 0) {
        ask(QStringLiteral("No new cases generated for refinement"), MessageType::Information, MessageButton::Yes);
        co_return;
    }
    if (ask(QStringLiteral("Refine optimization?"), MessageType::Confirmation, MessageButton::YesNo)
        != MessageResult::Yes) {
        if (!m_running)
            global.ClearPending();
        co_return;
    }
    if (m_starting)
        co_return;
    m_starting = true;
    m_startCancelled = false;
    m_cancelKind = Stop::Abort;
    try {
        co_await startSequence(true);
    } catch (const std::exception&) {
    }
    m_starting = false;
    workEnded();
}

// An interrupt called the start off. Before the run state was reset, an
// active run being replaced (a refinement) stops as asked; after it, nothing
// of the new run remains.
void TasRunController::cancelStart(bool stateReset)
{
    m_restarting = false;
    log(QStringLiteral("Start of optimization aborted by user request."));
    if (stateReset)
        stopRun(Stop::Abort);
    else if (m_running)
        stopRun(m_cancelKind);
}

QCoro::Task<> TasRunController::startSequence(bool refinement)
{
    TOptimizationSetupObject& snapshot = *m_workspace.Snapshot;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;

    // The exchanges of an active or stopping run end, and its nodes are
    // released, before its node states go.
    m_restarting = true;
    setTick(false);
    co_await drained();
    if (m_startCancelled) {
        cancelStart(false);
        co_return;
    }
    // A refinement replacing a run keeps what that run had in flight: the
    // run may have taken the refinement's own cases from the pending list.
    if (refinement && m_running) {
        for (int i = 0; i < global.NodeCount(); ++i)
            if (global.Node(i)->ResultPending && !global.Node(i)->BadNode && !global.Node(i)->Excluded)
                requeue(*global.Node(i));
    }
    releaseAll(false);
    co_await drained();
    m_restarting = false;

    if (!refinement) {
        const TOptimizationSetupObject captured = m_services.CaptureSetup();
        // Questions about erasing are asked only when there is something to
        // erase.
        TasRunResults* results = m_workspace.Results;
        const bool recorded = results && results->IsConnected() && results->RowCount() >= 1;
        bool erase = false;
        if (!captured.IsCompatibleWith(snapshot)) {
            if (recorded && ask(QStringLiteral("New optimization settings not compatible with existing recorded results. "
                                   "Erase all to proceed?"),
                    MessageType::Confirmation, MessageButton::YesNo)
                != MessageResult::Yes) {
                endRun();
                co_return;
            }
            erase = true;
        }
        snapshot = captured;
        if (erase)
            snapshot.ClearToStart = true;
        if (m_services.SnapshotChanged)
            m_services.SnapshotChanged();
        if (snapshot.ClearToStart && !erase && recorded) {
            const int answer = ask(QStringLiteral("Previous results will be erased. YES to erase. NO to keep "
                                                  "existing records. CANCEL to abort."),
                MessageType::Confirmation, MessageButton::YesNoCancel, MessageButton::No);
            if (answer == MessageResult::Cancel) {
                endRun();
                co_return;
            }
            snapshot.ClearToStart = answer == MessageResult::Yes;
        }
        if (snapshot.UpdateChart && m_workspace.ChartSnapshot) {
            const bool taken = co_await m_snapshotOperations->TakeSnapshot(*m_workspace.ChartSnapshot, snapshot.Chart);
            if (m_startCancelled) {
                cancelStart(false);
                co_return;
            }
            if (!taken) {
                log(QStringLiteral("Failed to obtain snapshot from reference chart"));
                endRun();
                co_return;
            }
        }
        if (snapshot.Strategy == stMonteCarlo)
            m_workspace.Random->SeedFromClock();
        if (snapshot.Strategy == stSmartSearch)
            generator.SmartSearchState = 0;
    }
    snapshot.InternalMode = refinement;
    global.Reset(refinement);
    generator.ResetFromSetup(snapshot);
    generator.CurrentStart = m_services.Now();
    if (!refinement && snapshot.ClearToStart && m_workspace.Results)
        m_workspace.Results->DiscardResults();
    m_lost.Clear();
    m_chartBackoff.clear();
    m_pacers.clear();
    m_resultsFailed = false;
    m_uncommitted.clear();
    prepareRun();
    buildNodeStates();
    co_await readOriginalValues();
    if (m_startCancelled) {
        cancelStart(true);
        co_return;
    }
    global.OriginalValueInit = true;
    if (TasCaseSource::ComputeTotalCases(snapshot, *m_sequences, global)) {
        m_running = true;
        m_suspended = false;
        m_progress.DiscardEstimate();
        stateChanged();
        showProgress();
        setTick(true);
        co_return;
    }
    const QString text = QStringLiteral("Number of cases to process exceeded limitation. Abort.");
    if (!refinement)
        ask(text, MessageType::Confirmation, MessageButton::Yes);
    log(text);
    endRun();
}

void TasRunController::prepareRun()
{
    TasCaseSourceContext context;
    context.Setup = m_workspace.Snapshot;
    m_sequences = std::make_unique<TasSetupSequences>(*m_workspace.Snapshot, m_services.Format);
    context.Sequences = m_sequences.get();
    context.Global = m_workspace.Global;
    context.Generator = m_workspace.Generator;
    context.Random = m_workspace.Random;
    context.Results = m_workspace.Results;
    context.Yield = [this] { return m_services.Wait(0); };
    context.TickCount = m_services.TickCount;
    context.RunActive = [this] { return !stopping(); };
    context.MayTake = [this](const TOptimizationStateObject& node, const TOptimizationStateArray& values) {
        return m_lost.MayTake(values, &node) || !otherNodeWorks(node);
    };
    context.Log = [this](const QString& line) { log(line); };
    context.StrategyDirectory = m_services.StrategyDirectory;
    m_source = std::make_unique<TasCaseSource>(context);

    TasDispatchServices dispatch;
    dispatch.Connector = m_services.Connector;
    dispatch.TcpPort = m_services.TcpPort;
    dispatch.Wait = m_services.Wait;
    dispatch.TickCount = m_services.TickCount;
    dispatch.Now = m_services.Now;
    dispatch.BlockTitle = m_services.BlockTitle;
    dispatch.BlockStatus = [this] { return m_progress.NodeCompletionText(m_services.Now()); };
    dispatch.Stopping = [this] { return stopping(); };
    dispatch.ReplayWaitLimitMs = m_services.ReplayWaitLimitMs;
    dispatch.Format = m_services.Format;
    m_dispatch = std::make_unique<TasCaseDispatch>(*m_workspace.Snapshot, *m_workspace.Global, *m_source,
        m_workspace.Results, m_workspace.ChartSnapshot, dispatch);
}

void TasRunController::buildNodeStates()
{
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    m_loggedFailure.clear();
    m_lost.ForgetNodes();
    m_refused.Clear();
    const QString localName = m_services.LocalComputerName ? m_services.LocalComputerName() : QString();
    if (!localName.isEmpty())
        global.AddNode(localName, QStringLiteral("127.0.0.1"), localName, true, 0);
    const bool localWorks = !localName.isEmpty() && (!m_services.Selection || m_services.Selection->UseLocalNode());
    if (m_services.Selection) {
        // Two names of one node would have it compute two cases at once on
        // one chart, each spoiling the other's.
        QStringList repeats;
        const QList<TasNetworkNodeInfo> nodes = TasNodeSelection::DistinctRunNodes(
            m_services.Selection->GetRunNodes(), localWorks ? localName : QString(), tcpPort(), &repeats);
        for (const QString& repeat : std::as_const(repeats))
            log(QStringLiteral("Node ") + repeat + QStringLiteral(" listed again: it takes part once."));
        for (const TasNetworkNodeInfo& node : nodes)
            global.AddNode(node.Name, node.IP, localName, false, node.Port);
    }
    for (int i = 0; i < global.NodeCount(); ++i)
        global.Node(i)->ResetFromSetup(*m_workspace.Snapshot);
    TOptimizationStateObject* first = global.Node(0);
    if (first && first->LocalNode && !localWorks)
        first->Excluded = true;
}

// Over the first node's connection (the local node's, also when it takes no
// part), from the reference chart. A missed reply leaves the connection out
// of step: the remaining values stay empty and the connection is replaced.
QCoro::Task<> TasRunController::readOriginalValues()
{
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;
    const TOptimizationSetupObject& setup = *m_workspace.Snapshot;
    TOptimizationStateObject* first = global.Node(0);
    TasHostConnection* connection = nullptr;
    if (first)
        connection = co_await m_dispatch->GetNodeConnection(*first);
    const QString chart = first ? first->NodeChartName(setup.Chart) : QString();
    bool reachable = connection && connection->IsConnected();
    for (int i = 0; i < setup.ItemCount() && i < generator.ItemCount(); ++i) {
        QString value;
        bool read = false;
        if (reachable)
            read = co_await setup.Item(i)->ReadValue(*connection, chart, value);
        if (read) {
            generator.Item(i)->OriginalValue = value;
            continue;
        }
        generator.Item(i)->OriginalValue.clear();
        if (connection
            && (connection->LastStatus() == TasCommandStatus::NoReply
                || connection->LastStatus() == TasCommandStatus::NotSent))
            reachable = false;
    }
    if (first && connection && !reachable)
        first->Connection.reset();
}

void TasRunController::endRun()
{
    stopRun(Stop::Abort);
}

// --- The tick and the node steps -------------------------------------------

void TasRunController::OnRunTick()
{
    if (!m_attached || m_inTick || m_starting || stopping())
        return;
    m_inTick = true;
    WorkHold hold(*this);
    try {
        if (!m_dispatch)
            prepareRun();
        TOptimizationGlobalStateObject& global = *m_workspace.Global;
        // Once every case is out, only the nodes holding one have work left.
        const bool casesLeft = !global.LastIterationComplete || global.PendingCount() > 0;
        for (int i = 0; i < global.NodeCount() && !stopping(); ++i) {
            TOptimizationStateObject& node = *global.Node(i);
            if (node.Excluded || node.BadNode || m_stepping.contains(&node))
                continue;
            if (!casesLeft && !node.ResultPending)
                continue;
            nodeStep(node);
        }
        if (!stopping()) {
            int out = 0;
            for (int i = 0; i < global.NodeCount(); ++i)
                if (global.Node(i)->Excluded || global.Node(i)->BadNode)
                    ++out;
            if (out >= global.NodeCount()) {
                log(QStringLiteral("No node can work: optimization suspended."));
                stopRun(Stop::Suspend);
            }
        }
        CompletionCheck();
        showProgress();
        const quint64 now = m_services.TickCount();
        if (now - m_lastViewRefresh > ViewRefreshMs) {
            if (m_services.RefreshViews)
                m_services.RefreshViews();
            m_lastViewRefresh = now;
        }
        // The results counted are made durable at most every
        // CommitIntervalMs (a commit per tick would write every page it
        // touches once per tick).
        if (m_services.CommitIntervalMs <= 0 || now - m_lastCommit >= quint64(m_services.CommitIntervalMs))
            commit();
    } catch (const std::exception& error) {
        log(QStringLiteral("Run tick: ") + QString::fromLocal8Bit(error.what()));
    }
    m_inTick = false;
}

QCoro::Task<> TasRunController::nodeStep(TOptimizationStateObject& node)
{
    m_stepping.insert(&node);
    // The step stays with the node while it follows its cases; the tick
    // passes over it meanwhile.
    for (;;) {
        StepOutcome outcome;
        try {
            outcome = co_await runNodeStep(node);
        } catch (const std::exception& error) {
            outcome.Failed = true;
            outcome.Failure = QString::fromLocal8Bit(error.what());
        }
        finishStep(node, outcome);
        if (outcome.Failed)
            break;
        const bool due = co_await followNode(node);
        if (!due)
            break;
    }
    m_stepping.remove(&node);
    CompletionCheck();
    workEnded();
}

QCoro::Task<bool> TasRunController::followNode(TOptimizationStateObject& node)
{
    // Each wait is at most a tick long, so that a stop is noticed as soon as
    // on the tick; a clock that does not move ends the following.
    constexpr int MaxWaits = 64;
    for (int wait = 0; wait < MaxWaits; ++wait) {
        if (!m_services.FollowNodes || stopping() || !node.ResultPending || node.Excluded || node.BadNode)
            co_return false;
        const auto pacer = m_pacers.constFind(&node);
        const quint64 now = m_services.TickCount();
        if (pacer == m_pacers.constEnd() || !pacer->Following(now))
            co_return false;
        const int ms = pacer->WaitMs(now, m_tickPeriodMs);
        if (ms <= 0)
            co_return true;
        co_await m_services.Wait(ms);
    }
    co_return false;
}

QCoro::Task<TasRunController::StepOutcome> TasRunController::runNodeStep(TOptimizationStateObject& node)
{
    StepOutcome outcome;
    auto note = [&outcome](const TasExchangeResult& result) {
        if (!result.Failed)
            return;
        outcome.Failed = true;
        outcome.Failure
            = outcome.Failure.isEmpty() ? result.Failure : outcome.Failure + QStringLiteral("; ") + result.Failure;
        outcome.DropConnection = outcome.DropConnection || result.DropConnection;
    };
    const TOptimizationSetupObject& setup = *m_workspace.Snapshot;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    const QString chart = node.NodeChartName(setup.Chart);

    if (!TasCaseDispatch::HasLiveConnection(node) && (node.RecalcRequested || node.ResultPending)) {
        // A host that lost its connection may have lost what it was given (a
        // restart): whatever it computes now may belong to other values. Its
        // chart is prepared again and its case goes to the next free node.
        logNode(node,
            node.ResultPending ? QStringLiteral("connection lost; its case goes back to the pending list and its chart "
                                                "is prepared again")
                               : QStringLiteral("connection lost; its chart is prepared again"));
        if (node.ResultPending)
            requeue(node);
        node.RecalcRequested = false;
    }
    TasHostConnection* connection = co_await m_dispatch->GetNodeConnection(node);
    if (!connection) {
        outcome.Failed = true;
        outcome.Failure = QStringLiteral("no connection");
        co_return outcome;
    }
    if (!connection->IsSessionOpen()) {
        outcome.Failed = true;
        outcome.Failure
            = connection->IsConnected() ? QStringLiteral("session refused (OPEN)") : QStringLiteral("cannot connect");
        outcome.DropConnection = true;
        co_return outcome;
    }

    TasExchangeResult collected;
    if (node.ResultPending) {
        // No answer is the node's failure ("Disconnected"); a chart whose state
        // the host will not tell ("FAILED") may still be computing, so its
        // statistics are not fetched either.
        bool busy = false;
        const bool answered = co_await connection->ChartBusy(chart, busy);
        if (!answered || connection->LastStatus() != TasCommandStatus::Replied) {
            note(TasCaseDispatch::CommandFailed(*connection, "CHARTBUSY"));
            co_return outcome;
        }
        TasNodePacer& pacer = m_pacers[&node];
        if (busy) {
            pacer.Looked(m_services.TickCount());
            co_return outcome;
        }
        pacer.CaseDone(m_services.TickCount());
        collected = co_await m_dispatch->CollectResult(*connection, node);
        if (collected.Collected)
            countCollected(node);
        for (const QString& line : m_warnings.Note(collected.Warnings, collected.WarnedCase))
            logNode(node, line);
        if (collected.StoreFailed) {
            handBack(node, collected);
            stopForResults(QStringLiteral("The results table cannot take rows: optimization suspended."));
            co_return outcome;
        }
        // A chart changed by something else (another optimizer on the node's
        // chart, a user at the host) is no failure of the node: it answers
        // and computes. The case goes back and the change is logged.
        if (collected.ChartChanged) {
            logNode(node, collected.Failure);
            // Two clients working at the same pace would spoil each other's
            // cases step by step: a wait of random length, up to twice the
            // time this case took, lets one of them finish a case.
            const double caseMs = std::clamp((m_services.Now() - node.CurrentStart) * 86400000.0, 50.0, 5000.0);
            m_chartBackoff.insert(&node,
                m_services.TickCount() + QRandomGenerator::global()->bounded(quint64(2 * caseMs) + 1));
        } else {
            note(collected);
        }
        // A case lost here goes back at once; this node takes others first.
        handBack(node, collected);
        if (collected.DropConnection)
            co_return outcome;
    }
    const auto backoff = m_chartBackoff.constFind(&node);
    if (backoff != m_chartBackoff.constEnd()) {
        if (m_services.TickCount() < backoff.value())
            co_return outcome;
        m_chartBackoff.erase(backoff);
    }
    const bool casesLeft = !global.LastIterationComplete || global.PendingCount() > 0;
    if (!stopping() && casesLeft) {
        TasExchangeResult dispatched;
        if (node.RecalcRequested)
            dispatched = co_await m_dispatch->SendNextCase(*connection, node);
        else
            dispatched = co_await m_dispatch->PrepareFirstCase(*connection, node);
        note(dispatched);
        handBack(node, dispatched);
        if (!dispatched.Failed && node.ResultPending)
            m_pacers[&node].CaseStarted(m_services.TickCount());
    }
    co_return outcome;
}

void TasRunController::countCollected(TOptimizationStateObject& node)
{
    TOptimizationStateObject& generator = *m_workspace.Generator;
    node.FailureCount = 0;
    node.FailureStart = 0;
    m_loggedFailure.remove(&node);
    m_refused.NoteStored();
    const double elapsed = m_services.Now() - node.CurrentStart;
    ++node.IterationCount;
    node.TimeConsumed += elapsed;
    ++generator.IterationCount;
    generator.TimeConsumed += elapsed;
    m_uncommitted.append(node.CurrentCase(generator));
    if (generator.IterationCount % 1000 == 999 && m_workspace.Results) {
        // Closing and reopening the table commits what it holds.
        m_workspace.Results->RefreshResultsTable();
        m_uncommitted.clear();
    }
}

void TasRunController::handBack(TOptimizationStateObject& node, const TasExchangeResult& result)
{
    switch (result.Back) {
    case TasExchangeResult::Handback::None:
        return;
    case TasExchangeResult::Handback::Returned:
        m_workspace.Global->AppendPending(result.Case);
        return;
    case TasExchangeResult::Handback::Lost: {
        if (result.ChartChanged && m_lost.NoteChartChange(result.Case)) {
            m_workspace.Global->AppendPending(result.Case);
            return;
        }
        const bool again = m_lost.NoteFailure(result.Case, &node);
        if (again) {
            m_workspace.Global->AppendPending(result.Case);
        } else {
            // Done, without a row: the run counts it and says so.
            ++m_workspace.Generator->IterationCount;
            log(QStringLiteral("Case lost (%1 on node %2, the second time): %3")
                    .arg(result.Failure, nodeName(node), TasLostCases::Describe(result.Case)));
        }
        noteRefusal(node, result, !again);
        return;
    }
    }
}

// A value the nodes refuse loses every case that holds it, and each loss
// counts against a node that answers well: the run stops at the value.
void TasRunController::noteRefusal(const TOptimizationStateObject& node, const TasExchangeResult& result, bool lost)
{
    bool stop = false;
    if (result.RefusedRule >= 0) {
        QList<const void*> working;
        const TOptimizationGlobalStateObject& global = *m_workspace.Global;
        for (int i = 0; i < global.NodeCount(); ++i)
            if (!global.Node(i)->Excluded && !global.Node(i)->BadNode)
                working.append(global.Node(i));
        stop = m_refused.NoteRefusal(result.RefusedRule, result.RefusedValue, &node, working);
    }
    if (lost)
        stop = m_refused.NoteLost(result.RefusedRule) || stop;
    if (!stop || stopping() || !m_running || m_suspended)
        return;
    // Resume goes on with the rules the run started with (and the refused
    // value's cases among the pending ones): only a new start reads the
    // changed rules.
    const QString text = QStringLiteral("The nodes refuse the value %1 of %2: optimization suspended. Change the "
                                        "rule's values, abort the run and start it again.")
                             .arg(result.RefusedValue, TasCaseReadBack::RuleText(*m_workspace.Snapshot, result.RefusedRule));
    log(text);
    stopRun(Stop::Suspend);
    // Shown once the step that found it has ended, not inside it.
    QMetaObject::invokeMethod(
        this, [this, text] { ask(text, MessageType::Error, MessageButton::OKOnly); }, Qt::QueuedConnection);
}

void TasRunController::finishStep(TOptimizationStateObject& node, const StepOutcome& outcome)
{
    if (outcome.DropConnection)
        node.Connection.reset();
    if (!outcome.Failed || !m_attached)
        return;
    if (m_loggedFailure.value(&node) != outcome.Failure) {
        m_loggedFailure.insert(&node, outcome.Failure);
        logNode(node, outcome.Failure);
    }
    const quint64 now = m_services.TickCount();
    if (node.FailureCount == 0)
        node.FailureStart = now;
    ++node.FailureCount;
    if (node.BadNode || now - node.FailureStart <= quint64(m_services.FailureWindowMs))
        return;
    node.BadNode = true;
    logNode(node,
        node.ResultPending ? QStringLiteral("given up after failing for %1 s; its case goes back to the pending list")
                                 .arg((now - node.FailureStart) / 1000)
                           : QStringLiteral("given up after failing for %1 s").arg((now - node.FailureStart) / 1000));
    if (node.ResultPending)
        requeue(node);
    releaseNode(node);
}

bool TasRunController::otherNodeWorks(const TOptimizationStateObject& node) const
{
    const TOptimizationGlobalStateObject& global = *m_workspace.Global;
    for (int i = 0; i < global.NodeCount(); ++i) {
        const TOptimizationStateObject* other = global.Node(i);
        if (other != &node && !other->Excluded && !other->BadNode)
            return true;
    }
    return false;
}

void TasRunController::requeue(TOptimizationStateObject& node)
{
    m_workspace.Global->AppendPending(node.CurrentCase(*m_workspace.Generator));
    node.ResultPending = false;
}

void TasRunController::CompletionCheck()
{
    if (!m_attached || stopping() || m_starting || !m_stepping.isEmpty())
        return;
    const TOptimizationGlobalStateObject& global = *m_workspace.Global;
    if (!global.LastIterationComplete || global.PendingCount() > 0)
        return;
    for (int i = 0; i < global.NodeCount(); ++i)
        if (global.Node(i)->ResultPending)
            return;
    // Every case has its row (or is logged as lost) only once the rows are
    // durable.
    if (!commit())
        return;
    const bool refinement = m_workspace.Snapshot->InternalMode;
    m_completing = true;
    endRun();
    if (!refinement)
        log(QStringLiteral("Optimization completed."));
}

bool TasRunController::commit()
{
    if (!m_workspace.Results)
        return true;
    m_lastCommit = m_services.TickCount ? m_services.TickCount() : 0;
    if (m_workspace.Results->CommitPending()) {
        m_uncommitted.clear();
        if (m_services.TickCommitted)
            m_services.TickCommitted();
        return true;
    }
    // The rows counted since the last commit may be gone: they are computed
    // again (a row that did survive is skipped as recorded).
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;
    for (const TOptimizationStateArray& values : std::as_const(m_uncommitted)) {
        global.AppendPending(values);
        --generator.IterationCount;
    }
    m_uncommitted.clear();
    stopForResults(QStringLiteral("The results cannot be committed: optimization suspended."));
    return false;
}

void TasRunController::stopForResults(const QString& text)
{
    m_resultsFailed = true;
    log(text);
    if (m_running && !m_suspended && m_stop == Stop::None)
        stopRun(Stop::Suspend);
}

// --- Suspend, resume, abort -----------------------------------------------

void TasRunController::Suspend()
{
    if (!m_attached)
        return;
    if (m_starting) {
        m_startCancelled = true;
        m_cancelKind = Stop::Suspend;
        return;
    }
    if (!m_running || m_suspended)
        return;
    if (m_resumeRequested) {
        // Still settling from the last suspension: it simply stays.
        m_resumeRequested = false;
        m_suspended = true;
        stateChanged();
        return;
    }
    stopRun(Stop::Suspend);
}

void TasRunController::Resume()
{
    if (!m_attached || !m_running || !m_suspended || m_starting)
        return;
    log(QStringLiteral("Resume optimization by user request."));
    m_suspended = false;
    if (!isDrained() || m_stop != Stop::None) {
        m_resumeRequested = true;
        stateChanged();
        return;
    }
    stateChanged();
    doResume();
}

// The node selection may have changed: fresh node states. The generator
// state, the pending cases, the totals and the original values are kept.
void TasRunController::doResume()
{
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    global.RemoveNodes();
    prepareRun();
    buildNodeStates();
    m_progress.DiscardEstimate();
    stateChanged();
    setTick(true);
}

void TasRunController::ToggleSuspend()
{
    if (!m_running)
        return;
    if (m_suspended) {
        Resume();
    } else {
        log(QStringLiteral("Suspend optimization by user request."));
        Suspend();
    }
}

void TasRunController::Abort()
{
    if (!m_attached)
        return;
    if (m_starting) {
        m_startCancelled = true;
        m_cancelKind = Stop::Abort;
        return;
    }
    stopRun(Stop::Abort);
}
