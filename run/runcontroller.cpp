#include "run/runcontroller.h"

#include "app/cpulevel.h"
#include "run/setupverification.h"
#include "host/discovery/nodeselection.h"
#include "threads/windowmessageevent.h"
#include "threads/windowmessages.h"
#include "ui/messagedialog.h"
#include "ui/runlog.h"

#include <exception>

bool TasRunController::BusyGuard::TryEnter()
{
    std::lock_guard lock(m_lock);
    if (m_busy)
        return false;
    m_busy = true;
    return true;
}

void TasRunController::BusyGuard::Leave()
{
    std::lock_guard lock(m_lock);
    m_busy = false;
}

bool TasRunController::BusyGuard::IsBusy() const
{
    std::lock_guard lock(m_lock);
    return m_busy;
}

TasRunController::TasRunController(const TasRunServices& services, QObject* parent)
    : QObject(parent)
    , m_services(services)
    , m_progress(services.Format.Locale())
{
}

TasRunController::~TasRunController() = default;

void TasRunController::AttachWorkspace(const TasRunWorkspace& workspace, bool running, bool suspended)
{
    m_workspace = workspace;
    m_attached = workspace.Snapshot && workspace.Global && workspace.Generator && workspace.Random;
    m_running = m_attached && running;
    m_suspended = m_attached && suspended;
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

QString TasRunController::StartCaption() const
{
    return m_running ? QStringLiteral("Abort") : QStringLiteral("Start");
}

QString TasRunController::ResumeCaption() const
{
    return m_running && !m_suspended ? QStringLiteral("Suspend") : QStringLiteral("Resume");
}

void TasRunController::log(const QString& text) const
{
    if (m_services.Log)
        m_services.Log->AddLogLine(text);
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
                                                  m_services.TickCount()));
    else if (!m_running)
        m_services.ShowProgress(m_progress.Clear());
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
    if (m_services.Ticker)
        m_services.Ticker->SetPeriod(CpuLevel::RunTickPeriodMs(position));
    m_progress.DiscardEstimate();
}

TasSnapshotOperations TasRunController::SnapshotOperations() const
{
    TasLocalNodeAccess access;
    access.Connector = m_services.Connector;
    access.TcpPort = m_services.TcpPort;
    access.Wait = m_services.Wait;
    access.TickCount = m_services.TickCount;
    access.Now = m_services.Now;
    access.Dialog = m_services.Dialog;
    return TasSnapshotOperations(access);
}

bool TasRunController::verify()
{
    TasVerificationServices services;
    services.Connector = m_services.Connector;
    services.TcpPort = m_services.TcpPort ? m_services.TcpPort() : 9123;
    services.Dialog = m_services.Dialog;
    services.Wait = m_services.Wait;
    services.TickCount = m_services.TickCount;
    services.Format = m_services.Format;
    return VerifySetupBeforeStart(m_services.CaptureSetup(), services);
}

void TasRunController::Start()
{
    if (!m_attached)
        return;
    if (m_running) {
        log(QStringLiteral("Abort optimization by user request."));
        Abort();
        return;
    }
    if (!verify()) {
        log(QStringLiteral("Verification of data failure. Optimization not started."));
        return;
    }
    log(QStringLiteral("Start optimization."));
    if (!m_busy.TryEnter())
        return;
    try {
        startSequence(false);
    } catch (const std::exception&) {
    }
    m_busy.Leave();
    runDeferred();
}

void TasRunController::runDeferred()
{
    const Deferred deferred = m_deferred;
    m_deferred = Deferred::None;
    if (deferred == Deferred::Suspend && m_running && !m_suspended)
        doSuspend();
    else if (deferred == Deferred::Abort && m_running)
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
    context.ProcessMessages = m_services.ProcessMessages;
    context.TickCount = m_services.TickCount;
    context.RunActive = [this] { return m_running && !m_suspended; };
    context.Log = [this](const QString& line) { log(line); };
    context.StrategyDirectory = m_services.StrategyDirectory;
    m_source = std::make_unique<TasCaseSource>(context);

    TasDispatchServices dispatch;
    dispatch.Connector = m_services.Connector;
    dispatch.TcpPort = m_services.TcpPort;
    dispatch.Wait = m_services.Wait;
    dispatch.ProcessMessages = m_services.ProcessMessages;
    dispatch.TickCount = m_services.TickCount;
    dispatch.Now = m_services.Now;
    dispatch.BlockTitle = m_services.BlockTitle;
    dispatch.BlockStatus = [this] { return m_progress.NodeCompletionText(m_services.Now()); };
    dispatch.CompletionCheck = [this] { CompletionCheck(); };
    dispatch.ReplayWaitLimitMs = m_services.ReplayWaitLimitMs;
    dispatch.Format = m_services.Format;
    const QStringList* lines =
        m_workspace.ChartSnapshot && m_workspace.ChartSnapshot->Exists ? &m_workspace.ChartSnapshot->Lines : nullptr;
    m_dispatch = std::make_unique<TasCaseDispatch>(*m_workspace.Snapshot, *m_workspace.Global, *m_source,
                                                   m_workspace.Results, lines, dispatch);
}

void TasRunController::startSequence(bool refinement)
{
    TOptimizationSetupObject& snapshot = *m_workspace.Snapshot;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;
    if (!refinement) {
        const TOptimizationSetupObject captured = m_services.CaptureSetup();
        bool erase = false;
        if (!captured.IsCompatibleWith(snapshot)) {
            if (ask(QStringLiteral("New optimization settings not compatible with existing recorded results. "
                                   "Erase all to proceed?"),
                    MessageType::Confirmation, MessageButton::YesNo)
                != MessageResult::Yes) {
                endRun();
                return;
            }
            erase = true;
        }
        snapshot = captured;
        if (erase)
            snapshot.ClearToStart = true;
        if (m_services.SnapshotChanged)
            m_services.SnapshotChanged();
        TasRunResults* results = m_workspace.Results;
        if (snapshot.ClearToStart && !erase && results && results->IsConnected() && results->RowCount() >= 1) {
            const int answer = ask(QStringLiteral("Previous results will be erased. YES to erase. NO to keep "
                                                  "existing records. CANCEL to abort."),
                                   MessageType::Confirmation, MessageButton::YesNoCancel, MessageButton::No);
            if (answer == MessageResult::Cancel) {
                endRun();
                return;
            }
            snapshot.ClearToStart = answer == MessageResult::Yes;
        }
        if (snapshot.UpdateChart && m_workspace.ChartSnapshot) {
            if (!SnapshotOperations().TakeSnapshot(*m_workspace.ChartSnapshot, snapshot.Chart)) {
                log(QStringLiteral("Failed to obtain snapshot from reference chart"));
                endRun();
                return;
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
    prepareRun();
    buildNodeStates();
    readOriginalValues();
    global.OriginalValueInit = true;
    if (TasCaseSource::ComputeTotalCases(snapshot, *m_sequences, global)) {
        m_running = true;
        m_suspended = false;
        m_progress.DiscardEstimate();
        stateChanged();
        showProgress();
        setTick(true);
        return;
    }
    const QString text = QStringLiteral("Number of cases to process exceeded limitation. Abort.");
    if (!refinement)
        ask(text, MessageType::Confirmation, MessageButton::Yes);
    log(text);
    endRun();
}

void TasRunController::buildNodeStates()
{
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    const QString localName = m_services.LocalComputerName ? m_services.LocalComputerName() : QString();
    if (!localName.isEmpty())
        global.AddNode(localName, QStringLiteral("127.0.0.1"), localName, true, 0);
    if (m_services.Selection) {
        for (const TasNetworkNodeInfo& node : m_services.Selection->GetRunNodes()) {
            if (node.Local)
                continue;
            global.AddNode(node.Name, node.IP, localName, false, node.Port);
        }
    }
    for (int i = 0; i < global.NodeCount(); ++i)
        global.Node(i)->ResetFromSetup(*m_workspace.Snapshot);
    TOptimizationStateObject* first = global.Node(0);
    if (first && first->LocalNode && m_services.Selection && !m_services.Selection->UseLocalNode())
        first->Excluded = true;
}

void TasRunController::readOriginalValues()
{
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;
    TOptimizationStateObject* first = global.Node(0);
    TasHostConnection* connection = first ? m_dispatch->GetNodeConnection(*first) : nullptr;
    const QString chart = first ? first->NodeChartName(m_workspace.Snapshot->Chart) : QString();
    for (int i = 0; i < m_workspace.Snapshot->ItemCount() && i < generator.ItemCount(); ++i) {
        QString value;
        if (connection && connection->IsConnected()
            && m_workspace.Snapshot->Item(i)->ReadValue(*connection, chart, value))
            generator.Item(i)->OriginalValue = value;
        else
            generator.Item(i)->OriginalValue.clear();
    }
}

void TasRunController::OnRunTick()
{
    if (!m_busy.TryEnter())
        return;
    try {
        if (!RunStep())
            doSuspend();
        showProgress();
        const quint64 now = m_services.TickCount();
        if (now - m_lastViewRefresh > 2500) {
            if (m_services.RefreshViews)
                m_services.RefreshViews();
            m_lastViewRefresh = now;
        }
        // Every result counted in this tick is made durable before the next.
        if (m_workspace.Results)
            m_workspace.Results->CommitPending();
        if (m_services.TickCommitted)
            m_services.TickCommitted();
    } catch (const std::exception&) {
    }
    m_busy.Leave();
    runDeferred();
}

void TasRunController::requeue(TOptimizationStateObject& node)
{
    m_workspace.Global->AppendPending(node.CurrentCase(*m_workspace.Generator));
    node.ResultPending = false;
}

bool TasRunController::RunStep()
{
    if (!m_attached || !m_running || m_suspended)
        return true;
    if (!m_dispatch)
        prepareRun();
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    TOptimizationStateObject& generator = *m_workspace.Generator;
    int excluded = 0;
    int bad = 0;
    for (int i = 0; i < global.NodeCount(); ++i) {
        TOptimizationStateObject& node = *global.Node(i);
        if (node.Excluded) {
            ++excluded;
            continue;
        }
        if (node.BadNode) {
            ++bad;
            continue;
        }
        bool failed = false;
        TasHostConnection* connection = m_dispatch->GetNodeConnection(node);
        if (!connection) {
            failed = true;
        } else {
            bool leaveAlone = false;
            if (node.ResultPending) {
                bool busy = false;
                if (!connection->ChartBusy(node.NodeChartName(m_workspace.Snapshot->Chart), busy)) {
                    failed = true; // "Disconnected"
                } else if (busy) {
                    leaveAlone = true;
                } else if (!m_dispatch->CollectResult(*connection, node)) {
                    failed = true; // the node went away with its finished case
                } else {
                    node.ResultPending = false;
                    node.FailureCount = 0;
                    node.FailureStart = 0;
                    const double elapsed = m_services.Now() - node.CurrentStart;
                    ++node.IterationCount;
                    node.TimeConsumed += elapsed;
                    ++generator.IterationCount;
                    generator.TimeConsumed += elapsed;
                    if (generator.IterationCount % 1000 == 999 && m_workspace.Results)
                        m_workspace.Results->RefreshResultsTable();
                }
            }
            const bool casesLeft = !global.LastIterationComplete || global.PendingCount() > 0;
            if (!failed && !leaveAlone && casesLeft && m_running && !m_suspended) {
                // The node's connection may have been replaced while events
                // were processed during the exchange.
                const bool ok = node.RecalcRequested ? m_dispatch->SendNextCase(*connection, node)
                                                     : m_dispatch->PrepareFirstCase(*connection, node);
                failed = !ok;
            }
        }
        if (failed) {
            const quint64 now = m_services.TickCount();
            if (node.FailureCount == 0)
                node.FailureStart = now;
            ++node.FailureCount;
            if (now - node.FailureStart > quint64(m_services.FailureWindowMs)) {
                node.BadNode = true;
                ++bad;
                if (node.ResultPending)
                    requeue(node);
                m_dispatch->ReleaseNode(node);
            }
        }
        if (!m_running || m_suspended)
            break;
    }
    if (global.LastIterationComplete)
        CompletionCheck();
    return excluded + bad < global.NodeCount();
}

void TasRunController::CompletionCheck()
{
    if (!m_running || !m_attached)
        return;
    const TOptimizationGlobalStateObject& global = *m_workspace.Global;
    for (int i = 0; i < global.NodeCount(); ++i)
        if (global.Node(i)->ResultPending)
            return;
    // A case handed back by a failed node is computed before the run ends.
    if (global.PendingCount() > 0)
        return;
    const bool refinement = m_workspace.Snapshot->InternalMode;
    endRun();
    if (!refinement)
        log(QStringLiteral("Optimization completed."));
}

void TasRunController::Suspend()
{
    if (m_busy.IsBusy()) {
        m_deferred = Deferred::Suspend;
        return;
    }
    doSuspend();
}

void TasRunController::doSuspend()
{
    if (!m_attached)
        return;
    setTick(false);
    m_running = true;
    m_suspended = true;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    for (int i = 0; i < global.NodeCount(); ++i) {
        TOptimizationStateObject& node = *global.Node(i);
        if (node.Excluded || node.BadNode)
            continue;
        if (node.ResultPending)
            requeue(node);
        node.Release(m_workspace.Snapshot->Chart);
    }
    if (m_workspace.Results)
        m_workspace.Results->CommitPending();
    stateChanged();
}

void TasRunController::Resume()
{
    if (!m_attached || !m_running || !m_suspended)
        return;
    log(QStringLiteral("Resume optimization by user request."));
    m_running = true;
    m_suspended = false;
    stateChanged();
    // The node selection may have changed: fresh node states. The generator
    // state, the pending cases, the totals and the original values are kept.
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    global.ReleaseAll(m_workspace.Snapshot->Chart);
    global.RemoveNodes();
    prepareRun();
    buildNodeStates();
    m_progress.DiscardEstimate();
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

void TasRunController::endRun()
{
    setTick(false);
    m_running = false;
    m_suspended = false;
    if (m_attached) {
        TOptimizationGlobalStateObject& global = *m_workspace.Global;
        for (int i = 0; i < global.NodeCount(); ++i)
            global.Node(i)->Release(m_workspace.Snapshot->Chart);
        if (m_workspace.Results)
            m_workspace.Results->RefreshResultsTable();
    }
    stateChanged();
    if (m_services.RefreshViews)
        m_services.RefreshViews();
    showProgress();
}

void TasRunController::Abort()
{
    if (m_busy.IsBusy()) {
        m_deferred = Deferred::Abort;
        return;
    }
    endRun();
}

void TasRunController::Refine()
{
    if (!m_attached)
        return;
    TOptimizationGlobalStateObject& global = *m_workspace.Global;
    if (global.PendingCount() == 0) {
        ask(QStringLiteral("No new cases generated for refinement"), MessageType::Information, MessageButton::Yes);
        return;
    }
    if (ask(QStringLiteral("Refine optimization?"), MessageType::Confirmation, MessageButton::YesNo)
        != MessageResult::Yes) {
        if (!m_running)
            global.ClearPending();
        return;
    }
    if (!m_busy.TryEnter())
        return;
    try {
        startSequence(true);
    } catch (const std::exception&) {
    }
    m_busy.Leave();
    runDeferred();
}
