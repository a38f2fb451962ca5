#include "run/casedispatch.h"

#include "engine/valueforms.h"
#include "host/discovery/networksettings.h"

#include <cmath>
#include <optional>

namespace {

constexpr int ChartWindow = 4;
// After APPBLOCKWINDOW the window is asked whether it is blocked this often,
// for this long.
constexpr int BlockedPollMs = 10;
constexpr int BlockedWaitMs = 5000;
// After APPSYNCWINDOW the chart settles: up to this many polls, a second
// apart.
constexpr int SettlePolls = 21;
constexpr int SettlePollMs = 1000;
// The waits before a tick replay of a reloaded chart poll this often.
constexpr int ReplayPollMs = 1000;
// The host needs a moment between the snapshot of the system's result and
// the statistics.
constexpr int StatisticsPauseMs = 50;

bool missed(const TasHostConnection& connection)
{
    const TasCommandStatus status = connection.LastStatus();
    return status == TasCommandStatus::NoReply || status == TasCommandStatus::NotSent;
}

// The node failed at command: what went wrong, for the run log.
TasExchangeResult failedAt(const TasHostConnection& connection, const char* command)
{
    TasExchangeResult result;
    result.Failed = true;
    result.DropConnection = missed(connection);
    const QString name = QLatin1String(command);
    switch (connection.LastStatus()) {
    case TasCommandStatus::NoReply:
        result.Failure = QStringLiteral("no reply to ") + name;
        break;
    case TasCommandStatus::NotSent:
        result.Failure = name + QStringLiteral(" not sent (no session)");
        break;
    case TasCommandStatus::Refused:
        result.Failure = name + QStringLiteral(" refused");
        break;
    case TasCommandStatus::BadReply:
        result.Failure = QStringLiteral("unreadable reply to ") + name;
        break;
    case TasCommandStatus::Replied:
        result.Failure = name + QStringLiteral(" failed");
        break;
    }
    return result;
}

// The node failed at command while holding values: a missed reply hands the
// case back, a refusal loses it.
TasExchangeResult handBack(
    const TasHostConnection& connection, const char* command, const TOptimizationStateArray& values)
{
    TasExchangeResult result = failedAt(connection, command);
    result.Back = result.DropConnection ? TasExchangeResult::Handback::Returned : TasExchangeResult::Handback::Lost;
    result.Case = values;
    return result;
}

TasExchangeResult lost(const QString& failure, const TOptimizationStateArray& values)
{
    TasExchangeResult result;
    result.Failed = true;
    result.Failure = failure;
    result.Back = TasExchangeResult::Handback::Lost;
    result.Case = values;
    return result;
}

} // namespace

TasExchangeResult TasCaseDispatch::chartChanged(
    TOptimizationStateObject& node, const QString& failure, const TOptimizationStateArray& values) const
{
    TasExchangeResult changed = lost(failure, values);
    changed.ChartChanged = true;
    // What the chart holds is unknown now: the next case sends every value
    // it sets.
    for (int i = 0; i < node.ItemCount() && i < m_setup.ItemCount(); ++i)
        if (m_setup.Item(i)->Enable)
            node.Item(i)->LastValue.clear();
    return changed;
}

TasCaseDispatch::TasCaseDispatch(const TOptimizationSetupObject& setup, TOptimizationGlobalStateObject& global,
    TasCaseSource& source, TasResultsStore* results, const TasChartSnapshot* snapshot,
    const TasDispatchServices& services)
    : m_setup(setup)
    , m_global(global)
    , m_source(source)
    , m_results(results)
    , m_snapshot(snapshot)
    , m_services(services)
    , m_readBack(setup, services.Format)
{
}

TasExchangeResult TasCaseDispatch::CommandFailed(const TasHostConnection& connection, const char* command)
{
    return failedAt(connection, command);
}

bool TasCaseDispatch::stopping() const
{
    return m_services.Stopping && m_services.Stopping();
}

bool TasCaseDispatch::HasLiveConnection(TOptimizationStateObject& node)
{
    return node.Connection && node.Connection->IsConnected();
}

QCoro::Task<TasHostConnection*> TasCaseDispatch::GetNodeConnection(TOptimizationStateObject& node)
{
    if (node.Connection) {
        if (node.Connection->IsConnected())
            co_return node.Connection.get();
        node.Connection.reset();
    }
    if (!m_services.Connector)
        co_return static_cast<TasHostConnection*>(nullptr);
    const TasNodeEndpoint endpoint = endpointOf(node);
    std::unique_ptr<TasHostConnection> connection
        = co_await m_services.Connector->Connect(endpoint.Address(), endpoint.Port());
    node.Connection = std::move(connection);
    co_return node.Connection.get();
}

QCoro::Task<> TasCaseDispatch::ReleaseNode(TOptimizationStateObject& node, QString chart)
{
    std::unique_ptr<TasHostConnection> connection = std::move(node.Connection);
    const QString window = node.NodeChartName(chart);
    if (connection)
        co_await connection->AppUnblockWindow(window, ChartWindow);
}

QCoro::Task<TasCaseDispatch::Poll> TasCaseDispatch::pollUntil(
    TasHostConnection& connection, QString chart, Ask ask, int pollMs, int limitMs)
{
    const quint64 start = m_services.TickCount();
    for (;;) {
        bool ready = false;
        if (ask == Ask::Idle) {
            bool busy = true;
            const bool answered = co_await connection.ChartBusy(chart, busy);
            ready = answered && !busy;
        } else {
            bool blocked = false;
            const bool answered = co_await connection.AppWindowBlocked(chart, ChartWindow, blocked);
            ready = answered && blocked;
        }
        if (missed(connection))
            co_return Poll::Missed;
        if (ready)
            co_return Poll::Ready;
        if (m_services.TickCount() - start >= quint64(limitMs))
            co_return Poll::TimedOut;
        if (stopping())
            co_return Poll::Stopped;
        co_await m_services.Wait(pollMs);
    }
}

QCoro::Task<> TasCaseDispatch::blockMessage(TasHostConnection& connection, QString chart, QString action)
{
    const QString title = m_services.BlockTitle ? m_services.BlockTitle() : QString();
    const QString status = m_services.BlockStatus ? m_services.BlockStatus() : QStringLiteral("N/A");
    co_await connection.AppBlockWindowMessage(chart, ChartWindow, title, status, action);
}

QCoro::Task<TasExchangeResult> TasCaseDispatch::startComputation(TasHostConnection& connection,
    TOptimizationStateObject& node, bool reload, bool waitBeforeReplay, TOptimizationStateArray values)
{
    const QString chart = node.NodeChartName(m_setup.Chart);
    if (m_setup.TickPreciseStyle != 0) {
        if (reload && waitBeforeReplay) {
            // The reloaded chart must settle before its window is blocked
            // again for the replay. A host that never gets there hands the
            // case back and has its chart prepared again (which blocks the
            // window again), so that no plain reload passes for a replay.
            auto timedOut = [&](const QString& what) {
                TasExchangeResult result;
                result.Failed = true;
                result.Failure = what;
                result.Back = TasExchangeResult::Handback::Returned;
                result.Case = values;
                node.ResultPending = false;
                node.RecalcRequested = false;
                return result;
            };
            co_await connection.AppUnblockWindow(chart, ChartWindow);
            if (missed(connection))
                co_return failedAt(connection, "APPUNBLOCKWINDOW");
            const Poll idle
                = co_await pollUntil(connection, chart, Ask::Idle, ReplayPollMs, m_services.ReplayWaitLimitMs);
            if (idle == Poll::Missed)
                co_return failedAt(connection, "CHARTBUSY");
            if (idle == Poll::TimedOut)
                co_return timedOut(QStringLiteral("chart still busy before the tick replay"));
            if (idle == Poll::Stopped)
                co_return TasExchangeResult();
            co_await connection.AppBlockWindow(chart, ChartWindow);
            if (missed(connection))
                co_return failedAt(connection, "APPBLOCKWINDOW");
            const Poll blocked
                = co_await pollUntil(connection, chart, Ask::Blocked, ReplayPollMs, m_services.ReplayWaitLimitMs);
            if (blocked == Poll::Missed)
                co_return failedAt(connection, "APPWINDOWBLOCKED");
            if (blocked == Poll::TimedOut)
                co_return timedOut(QStringLiteral("chart window not blocked before the tick replay"));
            if (blocked == Poll::Stopped)
                co_return TasExchangeResult();
        }
        co_await blockMessage(connection, chart, QStringLiteral("Tick Replay"));
        if (missed(connection))
            co_return failedAt(connection, "APPBLOCKWINDOWMESSAGE");
        const int mode = m_setup.TickPreciseStyle == 1 ? 0 : m_setup.TickPreciseStyle == 2 ? 1 : 2;
        const bool replayStarted = co_await connection.ChartTickReplay(
            chart, mode, m_setup.TickPreciseLastNDays, DateTime::ToDate(m_setup.TickPreciseFromDate));
        if (replayStarted)
            co_return TasExchangeResult();
        if (missed(connection))
            co_return failedAt(connection, "CHARTTICKREPLAY");
        node.ResultPending = false;
        co_return handBack(connection, "CHARTTICKREPLAY", values);
    }
    const QString action = reload ? QStringLiteral("Complete Reload") : QStringLiteral("Complete Recalc");
    co_await blockMessage(connection, chart, action);
    if (missed(connection))
        co_return failedAt(connection, "APPBLOCKWINDOWMESSAGE");
    const char* command = reload ? "CHARTCOMPLETERELOAD" : "CHARTCOMPLETERECALC";
    bool started = false;
    if (reload)
        started = co_await connection.ChartCompleteReload(chart);
    else
        started = co_await connection.ChartCompleteRecalc(chart);
    if (started)
        co_return TasExchangeResult();
    // A computation the node refused leaves the chart with the statistics
    // of whatever it computed before: this case must not be collected.
    if (missed(connection))
        co_return failedAt(connection, command);
    node.ResultPending = false;
    co_return handBack(connection, command, values);
}

QVector<int> TasCaseDispatch::noteCase(TOptimizationStateObject& node, const TOptimizationStateArray& values,
    bool onlyChanged) const
{
    // The whole case is noted as the node's values before anything is sent:
    // whichever exchange then fails, or a checkpoint taken meanwhile, hands
    // back this case and not the one before it.
    QVector<int> send;
    for (int i = 0; i < m_setup.ItemCount() && i < node.ItemCount(); ++i) {
        TOptimizationStateItem* item = node.Item(i);
        const QString value = values.value(i);
        const bool differs = item->LastValue != value;
        item->LastValue = value;
        if (onlyChanged ? differs : m_setup.Item(i)->Enable)
            send.append(i);
    }
    node.ResultPending = true;
    return send;
}

QCoro::Task<TasExchangeResult> TasCaseDispatch::sendValues(TasHostConnection& connection,
    TOptimizationStateObject& node, QVector<int> send, TOptimizationStateArray values, bool& reload)
{
    const QString chart = node.NodeChartName(m_setup.Chart);
    const QString host = endpointOf(node).Key();
    for (int i : std::as_const(send)) {
        const TOptimizationSetupItem& rule = *m_setup.Item(i);
        if (rule.NeedsReload())
            reload = true;
        const bool applied = co_await rule.ApplyValue(connection, chart, values.value(i));
        if (!applied) {
            // The chart holds values other than the case's: the case cannot
            // run here, and the node's chart is prepared again from scratch.
            node.RecalcRequested = false;
            TasExchangeResult result = handBack(connection, "CHARTSETVALUE", values);
            if (!result.DropConnection) {
                result.RefusedRule = i;
                result.RefusedValue = values.value(i);
                result.Failure += QStringLiteral(": rule %1 value %2").arg(i + 1).arg(values.value(i));
            }
            co_return result;
        }
        if (!m_readBack.NeedsLearning(host, i, values.value(i)))
            continue;
        const bool learnt = co_await m_readBack.Learn(connection, chart, host, i, values.value(i));
        if (!learnt) {
            node.RecalcRequested = false;
            co_return handBack(connection, "CHARTGETVALUE", values);
        }
    }
    co_return TasExchangeResult();
}

TasNodeEndpoint TasCaseDispatch::endpointOf(const TOptimizationStateObject& node) const
{
    return TasNodeEndpoint(node.IP, node.Port,
        m_services.TcpPort ? m_services.TcpPort() : TasNetworkSettings::DefaultTcpPort, node.LocalNode);
}

QCoro::Task<TasExchangeResult> TasCaseDispatch::PrepareFirstCase(
    TasHostConnection& connection, TOptimizationStateObject& node)
{
    // After the last case the controller's completion check ends the run.
    if (m_global.LastIterationComplete && m_global.PendingCount() == 0)
        co_return TasExchangeResult();
    const QString chart = node.NodeChartName(m_setup.Chart);

    bool exists = false;
    co_await connection.ChartExists(chart, exists);
    if (missed(connection))
        co_return failedAt(connection, "CHARTEXISTS");
    if (!exists) {
        // The window is used from the next tick on.
        bool opened = false;
        const bool created
            = co_await connection.AppOpenCreateWindow(node.NodeChartPrefix(), chart, ChartWindow, opened);
        if (!created)
            co_return failedAt(connection, "APPOPENCREATEWINDOW");
        co_return TasExchangeResult();
    }

    // A chart whose state the host will not tell ("FAILED") is no idle chart.
    bool busy = true;
    co_await connection.ChartBusy(chart, busy);
    if (connection.LastStatus() != TasCommandStatus::Replied)
        co_return failedAt(connection, "CHARTBUSY");
    if (busy)
        co_return TasExchangeResult();

    co_await connection.AppBlockWindow(chart, ChartWindow);
    if (missed(connection))
        co_return failedAt(connection, "APPBLOCKWINDOW");
    // A window that does not report blocked in time is used all the same.
    const Poll blocked = co_await pollUntil(connection, chart, Ask::Blocked, BlockedPollMs, BlockedWaitMs);
    if (blocked == Poll::Missed)
        co_return failedAt(connection, "APPWINDOWBLOCKED");
    if (blocked == Poll::Stopped)
        co_return TasExchangeResult();

    bool reload = false;
    co_await connection.ChartStopProcessing(chart);
    if (missed(connection))
        co_return failedAt(connection, "CHARTSTOPPROCESSING");
    // The snapshot as it is now: it may have been taken during the run.
    const bool haveSnapshot = m_snapshot && m_snapshot->Exists;
    const QStringList lines = haveSnapshot ? m_snapshot->Lines : QStringList();
    if (m_setup.SyncChart && haveSnapshot) {
        const bool synced = co_await connection.AppSyncWindow(chart, ChartWindow, node.LocalNode, lines);
        if (!synced)
            co_return failedAt(connection, "APPSYNCWINDOW");
        for (int poll = 0; poll < SettlePolls; ++poll) {
            co_await m_services.Wait(SettlePollMs);
            if (stopping())
                co_return TasExchangeResult();
            bool stillBusy = true;
            const bool answered = co_await connection.ChartBusy(chart, stillBusy);
            if (missed(connection))
                co_return failedAt(connection, "CHARTBUSY");
            if (answered && !stillBusy)
                break;
        }
        reload = true;
    }
    if (m_setup.SyncIndicator && haveSnapshot) {
        const bool indicatorsSynced = co_await connection.ChartSyncIndicator(chart);
        if (!indicatorsSynced)
            co_return failedAt(connection, "CHARTSYNCINDICATOR");
        reload = true;
    }
    int system = 0;
    const bool indexed = co_await connection.ChartIndicatorNameToIndex(chart, m_setup.System, system);
    if (!indexed)
        co_return failedAt(connection, "CHARTINDICATORNAMETOINDEX");
    if (m_setup.TimeRangeMode == 1) {
        // Every case of the run is computed over this range: a chart that did
        // not take it computes nothing the run can store.
        const TDateTime from = m_setup.TimeRangeFrom;
        const TDateTime to = m_setup.TimeRangeTo;
        const QString last = TasValueFormat::DateToStorage(to);
        const qint64 days = qint64(std::llround(to - from)) + m_setup.TimeRangeLead + 1;
        const QList<std::pair<QString, std::pair<int, QString>>> range = {
            { QStringLiteral("LastDate"), { 0, last } },
            { QStringLiteral("CalendarDate"), { 0, QStringLiteral("1") } },
            { QStringLiteral("DaysToLoad"), { 0, QString::number(days) } },
            { QStringLiteral("SystemStartDate"), { system, TasValueFormat::DateToStorage(from) } },
            { QStringLiteral("SystemEndDate"), { system, last } },
        };
        for (const auto& [name, value] : range) {
            const bool set = co_await connection.ChartSetValue(chart, name, value.first, value.second);
            if (!set)
                co_return failedAt(connection, "CHARTSETVALUE");
        }
        reload = true;
    }

    if (stopping())
        co_return TasExchangeResult();
    const TasServedCase served = co_await m_source.NextCase(node);
    if (!served.Dispatch)
        co_return TasExchangeResult();
    // From here the case is the node's (ResultPending), so that a suspension
    // or a checkpoint meanwhile hands it back.
    const QVector<int> send = noteCase(node, served.Values, false);
    TasExchangeResult applied = co_await sendValues(connection, node, send, served.Values, reload);
    if (applied.Failed) {
        node.ResultPending = false;
        co_return applied;
    }
    node.RecalcRequested = true;
    node.CurrentStart = m_services.Now();
    co_await connection.ChartStartProcessing(chart);
    if (missed(connection))
        co_return failedAt(connection, "CHARTSTARTPROCESSING");
    co_return co_await startComputation(connection, node, reload, true, served.Values);
}

QCoro::Task<TasExchangeResult> TasCaseDispatch::SendNextCase(
    TasHostConnection& connection, TOptimizationStateObject& node)
{
    if (stopping()) {
        node.ResultPending = false;
        co_return TasExchangeResult();
    }
    const TasServedCase served = co_await m_source.NextCase(node);
    if (!served.Dispatch) {
        node.ResultPending = false;
        co_return TasExchangeResult();
    }
    const QString chart = node.NodeChartName(m_setup.Chart);
    const QVector<int> send = noteCase(node, served.Values, true);
    node.CurrentStart = m_services.Now();
    co_await connection.ChartStopProcessing(chart);
    if (missed(connection))
        co_return failedAt(connection, "CHARTSTOPPROCESSING");
    bool reload = false;
    TasExchangeResult applied = co_await sendValues(connection, node, send, served.Values, reload);
    if (applied.Failed) {
        // A missed reply leaves the case with the node, whose connection is
        // replaced (which hands the case back); a refusal loses it here.
        if (applied.Back == TasExchangeResult::Handback::Returned)
            applied.Back = TasExchangeResult::Handback::None;
        else
            node.ResultPending = false;
        co_return applied;
    }
    co_await connection.ChartStartProcessing(chart);
    if (missed(connection))
        co_return failedAt(connection, "CHARTSTARTPROCESSING");
    co_return co_await startComputation(connection, node, reload, false, served.Values);
}

QCoro::Task<TasExchangeResult> TasCaseDispatch::CollectResult(
    TasHostConnection& connection, TOptimizationStateObject& node)
{
    const QString chart = node.NodeChartName(m_setup.Chart);
    TOptimizationStateArray values;
    for (int i = 0; i < node.ItemCount(); ++i)
        values.append(node.Item(i)->LastValue);
    // A command the host refuses while it still answers loses the case; a
    // missed reply leaves it with the node, which counts as failing, so it is
    // handed to another node rather than lost.
    auto commandFailed = [&](const char* command) {
        if (missed(connection))
            return failedAt(connection, command);
        node.ResultPending = false;
        return handBack(connection, command, values);
    };
    // Statistics refused by a chart that is busy again: something else
    // (another optimizer on the same chart) changed its values or had it
    // recomputed after this case's computation.
    enum class BusyAgain { No, Yes, Missed };
    auto busyAgain = [&]() -> QCoro::Task<BusyAgain> {
        bool busy = false;
        const bool asked = co_await connection.ChartBusy(chart, busy);
        if (missed(connection))
            co_return BusyAgain::Missed;
        co_return asked && busy ? BusyAgain::Yes : BusyAgain::No;
    };
    auto changedUnder = [&](const char* command) {
        return chartChanged(node,
            QStringLiteral("chart \"%1\" was changed or recomputed under a case (%2 refused while it was busy): "
                           "its statistics are not stored")
                .arg(chart, QLatin1String(command)),
            values);
    };
    auto statisticsRefused = [&](const char* command) -> QCoro::Task<TasExchangeResult> {
        if (missed(connection))
            co_return failedAt(connection, command);
        const TasExchangeResult refused = handBack(connection, command, values);
        const BusyAgain busy = co_await busyAgain();
        if (busy == BusyAgain::Missed)
            co_return failedAt(connection, "CHARTBUSY");
        node.ResultPending = false;
        co_return busy == BusyAgain::Yes ? changedUnder(command) : refused;
    };
    // The chart may be shared (another optimizer, a user at the host): the
    // statistics are the case's only if the chart holds the case's values
    // right before they are read and still after. Read before, the values
    // show that no other client's case was computed in between; read after,
    // that none set values while the statistics were read (a client working
    // through the same cases sets these very values some time).
    auto readBack = [&]() -> QCoro::Task<std::optional<TasExchangeResult>> {
        const TasCaseReadBack::Outcome held
            = co_await m_readBack.Check(connection, chart, values, endpointOf(node).Key());
        if (held.Result == TasCaseReadBack::Outcome::Kind::Failed)
            co_return commandFailed(held.Command);
        if (held.Result == TasCaseReadBack::Outcome::Kind::Held)
            co_return std::nullopt;
        node.ResultPending = false;
        co_return chartChanged(node,
            QStringLiteral("the values of chart \"%1\" changed under a case (%2 held %3, not %4): its "
                           "statistics are not stored")
                .arg(chart, TasCaseReadBack::RuleText(m_setup, held.Rule), held.Found, held.Expected),
            values);
    };
    int system = 0;
    const bool indexed = co_await connection.ChartIndicatorNameToIndex(chart, m_setup.System, system);
    if (!indexed)
        co_return commandFailed("CHARTINDICATORNAMETOINDEX");
    QDate first, cut, last;
    if (m_setup.WalkForward == 0) {
        const bool resultTaken = co_await connection.ChartSnapshotSystemResult(chart, system);
        if (!resultTaken)
            co_return co_await statisticsRefused("CHARTSNAPSHOTSYSTEMRESULT");
    } else {
        const TasValueFormat& storage = m_services.Format;
        QString firstText, lastText;
        TDateTime firstDay = 0, lastDay = 0;
        const bool firstRead
            = co_await connection.ChartGetValue(chart, QStringLiteral("SystemFirstDate"), system, firstText);
        if (!firstRead)
            co_return co_await statisticsRefused("CHARTGETVALUE");
        const bool lastRead
            = co_await connection.ChartGetValue(chart, QStringLiteral("SystemLastDate"), system, lastText);
        if (!lastRead)
            co_return co_await statisticsRefused("CHARTGETVALUE");
        if (!storage.ReadDate(firstText, firstDay) || !storage.ReadDate(lastText, lastDay)) {
            node.ResultPending = false;
            co_return lost(QStringLiteral("unreadable system dates"), values);
        }
        first = DateTime::ToDate(firstDay);
        last = DateTime::ToDate(lastDay);
        cut = m_setup.WalkForward == 1 ? last.addDays(-m_setup.WFWFLastN)
                                       : DateTime::ToDate(m_setup.WFWFStart).addDays(-1);
        const bool rangeTaken = co_await connection.ChartSnapshotSystemResultByDateRange(chart, system, first, cut);
        if (!rangeTaken)
            co_return co_await statisticsRefused("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE");
    }
    co_await m_services.Wait(StatisticsPauseMs);
    if (std::optional<TasExchangeResult> spoiled = co_await readBack())
        co_return *spoiled;
    QVector<TasStatRecord> stats;
    const bool fetched = co_await connection.ChartGetAllStats(chart, system, stats);
    if (!fetched)
        co_return co_await statisticsRefused("CHARTGETALLSTATS");
    const QStringList warnings = connection.StatisticsWarnings();
    QVector<TasStatRecord> outOfSample;
    if (m_setup.WalkForward != 0) {
        // What the host cannot deliver here leaves the walk-forward columns
        // empty; a missed reply leaves the connection out of step.
        const bool outTaken
            = co_await connection.ChartSnapshotSystemResultByDateRange(chart, system, cut.addDays(1), last);
        if (missed(connection))
            co_return failedAt(connection, "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE");
        const bool outFetched = co_await connection.ChartGetAllStats(chart, system, outOfSample);
        if (missed(connection))
            co_return failedAt(connection, "CHARTGETALLSTATS");
        if (!outTaken || !outFetched) {
            // A host without these statistics leaves the columns empty; a
            // chart busy again has lost them to another client.
            const char* command = outTaken ? "CHARTGETALLSTATS" : "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE";
            const BusyAgain busy = co_await busyAgain();
            if (busy == BusyAgain::Missed)
                co_return failedAt(connection, "CHARTBUSY");
            if (busy == BusyAgain::Yes) {
                node.ResultPending = false;
                co_return changedUnder(command);
            }
            outOfSample.clear();
        }
    }
    if (std::optional<TasExchangeResult> spoiled = co_await readBack())
        co_return *spoiled;
    node.ResultPending = false;
    TasExchangeResult result;
    const TasStoreOutcome outcome = m_results
        ? m_results->StoreResult(values, stats, m_setup.WalkForward != 0 ? &outOfSample : nullptr)
        : TasStoreOutcome::Stored;
    switch (outcome) {
    case TasStoreOutcome::Stored:
    case TasStoreOutcome::AlreadyRecorded:
        result.Collected = true;
        // What the node said of a case that can never trade goes with a
        // case that counts; one that is lost or handed back says it when
        // it is computed again.
        result.Warnings = warnings;
        if (!warnings.isEmpty())
            result.WarnedCase = values;
        break;
    case TasStoreOutcome::Unusable:
        result = lost(QStringLiteral("statistics that cannot be stored"), values);
        break;
    case TasStoreOutcome::Failed:
        result.StoreFailed = true;
        result.Back = TasExchangeResult::Handback::Returned;
        result.Case = values;
        break;
    }
    co_return result;
}
