#include "run/casedispatch.h"

#include "engine/valueforms.h"

#include <cmath>

namespace {

constexpr int ChartWindow = 4;

} // namespace

TasCaseDispatch::TasCaseDispatch(const TOptimizationSetupObject& setup, TOptimizationGlobalStateObject& global,
                                 TasCaseSource& source, TasResultsStore* results, const QStringList* snapshot,
                                 const TasDispatchServices& services)
    : m_setup(setup)
    , m_global(global)
    , m_source(source)
    , m_results(results)
    , m_snapshot(snapshot)
    , m_services(services)
{
}

TasHostConnection* TasCaseDispatch::GetNodeConnection(TOptimizationStateObject& node)
{
    if (node.Connection) {
        if (node.Connection->IsConnected())
            return node.Connection.get();
        node.Connection.reset();
    }
    if (!m_services.Connector)
        return nullptr;
    const QString address = node.LocalNode ? QStringLiteral("127.0.0.1") : node.IP;
    const int port = node.Port != 0 ? node.Port : (m_services.TcpPort ? m_services.TcpPort() : 9123);
    node.Connection = m_services.Connector->Connect(address, port);
    return node.Connection.get();
}

void TasCaseDispatch::ReleaseNode(TOptimizationStateObject& node)
{
    node.Release(m_setup.Chart);
}

bool TasCaseDispatch::waitUntil(const std::function<bool()>& ready, int stepMs, int limitMs)
{
    const quint64 start = m_services.TickCount();
    for (;;) {
        if (ready())
            return true;
        if (limitMs >= 0 && m_services.TickCount() - start >= quint64(limitMs))
            return false;
        if (stepMs > 0)
            m_services.Wait(stepMs);
        else if (m_services.ProcessMessages)
            m_services.ProcessMessages();
    }
}

void TasCaseDispatch::blockMessage(TasHostConnection& connection, const QString& chart, const QString& action)
{
    connection.AppBlockWindowMessage(chart, ChartWindow, m_services.BlockTitle ? m_services.BlockTitle() : QString(),
                                     m_services.BlockStatus ? m_services.BlockStatus() : QStringLiteral("N/A"),
                                     action);
}

bool TasCaseDispatch::startComputation(TasHostConnection& connection, TOptimizationStateObject& node, bool reload,
                                       bool waitBeforeReplay)
{
    const QString chart = node.NodeChartName(m_setup.Chart);
    if (m_setup.TickPreciseStyle != 0) {
        if (reload && waitBeforeReplay) {
            // The reloaded chart must settle before its window is blocked again
            // for the replay; a host that never settles counts as failing.
            connection.AppUnblockWindow(chart, ChartWindow);
            const bool idle = waitUntil(
                [&] {
                    bool busy = true;
                    return connection.ChartBusy(chart, busy) && !busy;
                },
                1000, m_services.ReplayWaitLimitMs);
            if (!idle)
                return false;
            connection.AppBlockWindow(chart, ChartWindow);
            const bool blocked = waitUntil(
                [&] {
                    bool isBlocked = false;
                    return connection.AppWindowBlocked(chart, ChartWindow, isBlocked) && isBlocked;
                },
                1000, m_services.ReplayWaitLimitMs);
            if (!blocked)
                return false;
        }
        blockMessage(connection, chart, QStringLiteral("Tick Replay"));
        const int mode = m_setup.TickPreciseStyle == 1 ? 0 : m_setup.TickPreciseStyle == 2 ? 1 : 2;
        connection.ChartTickReplay(chart, mode, m_setup.TickPreciseLastNDays,
                                   DateTime::ToDate(m_setup.TickPreciseFromDate));
    } else if (reload) {
        blockMessage(connection, chart, QStringLiteral("Complete Reload"));
        connection.ChartCompleteReload(chart);
    } else {
        blockMessage(connection, chart, QStringLiteral("Complete Recalc"));
        connection.ChartCompleteRecalc(chart);
    }
    return true;
}

bool TasCaseDispatch::PrepareFirstCase(TasHostConnection& connection, TOptimizationStateObject& node)
{
    if (m_global.LastIterationComplete && m_global.PendingCount() == 0) {
        if (m_services.CompletionCheck)
            m_services.CompletionCheck();
        return true;
    }
    const QString chart = node.NodeChartName(m_setup.Chart);
    bool exists = false;
    if (!connection.ChartExists(chart, exists))
        return true;
    if (!exists) {
        // The window is used from the next tick on.
        bool opened = false;
        connection.AppOpenCreateWindow(node.NodeChartPrefix(), chart, ChartWindow, opened);
        return true;
    }
    bool busy = true;
    if (!connection.ChartBusy(chart, busy) || busy)
        return true;
    connection.AppBlockWindow(chart, ChartWindow);
    waitUntil(
        [&] {
            bool blocked = false;
            return connection.AppWindowBlocked(chart, ChartWindow, blocked) && blocked;
        },
        10, 5000);

    bool reload = false;
    connection.ChartStopProcessing(chart);
    const bool haveSnapshot = m_snapshot && !m_snapshot->isEmpty();
    if (m_setup.SyncChart && haveSnapshot) {
        if (!connection.AppSyncWindow(chart, ChartWindow, node.LocalNode, *m_snapshot))
            return true;
        for (int i = 0; i < 21; ++i) {
            m_services.Wait(1000);
            bool stillBusy = true;
            if (connection.ChartBusy(chart, stillBusy) && !stillBusy)
                break;
        }
        reload = true;
    }
    if (m_setup.SyncIndicator && haveSnapshot) {
        if (!connection.ChartSyncIndicator(chart))
            return true;
        reload = true;
    }
    int system = 0;
    if (!connection.ChartIndicatorNameToIndex(chart, m_setup.System, system))
        return true;
    if (m_setup.TimeRangeMode == 1) {
        const TDateTime from = m_setup.TimeRangeFrom;
        const TDateTime to = m_setup.TimeRangeTo;
        const QString last = TasValueFormat::DateToStorage(to);
        const qint64 days = qint64(std::llround(to - from)) + m_setup.TimeRangeLead + 1;
        connection.ChartSetValue(chart, QStringLiteral("LastDate"), 0, last);
        connection.ChartSetValue(chart, QStringLiteral("CalendarDate"), 0, QStringLiteral("1"));
        connection.ChartSetValue(chart, QStringLiteral("DaysToLoad"), 0, QString::number(days));
        connection.ChartSetValue(chart, QStringLiteral("SystemStartDate"), system, TasValueFormat::DateToStorage(from));
        connection.ChartSetValue(chart, QStringLiteral("SystemEndDate"), system, last);
        reload = true;
    }

    bool dispatch = false;
    const TOptimizationStateArray values = m_source.GetNextCase(node, dispatch);
    if (!dispatch)
        return true;
    for (int i = 0; i < m_setup.ItemCount() && i < node.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *m_setup.Item(i);
        const QString value = values.value(i);
        node.Item(i)->LastValue = value;
        if (!rule.Enable)
            continue;
        if (rule.NeedsReload())
            reload = true;
        rule.ApplyValue(connection, chart, value);
    }
    node.RecalcRequested = true;
    node.ResultPending = true;
    node.CurrentStart = m_services.Now();
    connection.ChartStartProcessing(chart);
    return startComputation(connection, node, reload, true);
}

bool TasCaseDispatch::SendNextCase(TasHostConnection& connection, TOptimizationStateObject& node)
{
    bool dispatch = false;
    const TOptimizationStateArray values = m_source.GetNextCase(node, dispatch);
    if (!dispatch) {
        node.ResultPending = false;
        return true;
    }
    const QString chart = node.NodeChartName(m_setup.Chart);
    node.ResultPending = true;
    node.CurrentStart = m_services.Now();
    connection.ChartStopProcessing(chart);
    bool reload = false;
    for (int i = 0; i < m_setup.ItemCount() && i < node.ItemCount(); ++i) {
        const QString value = values.value(i);
        TOptimizationStateItem* item = node.Item(i);
        if (item->LastValue == value)
            continue;
        item->LastValue = value;
        const TOptimizationSetupItem& rule = *m_setup.Item(i);
        if (rule.NeedsReload())
            reload = true;
        rule.ApplyValue(connection, chart, value);
    }
    connection.ChartStartProcessing(chart);
    return startComputation(connection, node, reload, false);
}

bool TasCaseDispatch::CollectResult(TasHostConnection& connection, TOptimizationStateObject& node)
{
    const QString chart = node.NodeChartName(m_setup.Chart);
    // A failed command loses the case only while the host still answers:
    // true (done, lost) then, false (keep the case) when the node is gone.
    auto lostUnlessGone = [&connection] { return connection.IsConnected(); };
    int system = 0;
    if (!connection.ChartIndicatorNameToIndex(chart, m_setup.System, system))
        return lostUnlessGone();
    QDate first, cut, last;
    if (m_setup.WalkForward == 0) {
        if (!connection.ChartSnapshotSystemResult(chart, system))
            return lostUnlessGone();
    } else {
        const TasValueFormat& storage = m_services.Format;
        QString firstText, lastText;
        TDateTime firstDay = 0, lastDay = 0;
        if (!connection.ChartGetValue(chart, QStringLiteral("SystemFirstDate"), system, firstText)
            || !connection.ChartGetValue(chart, QStringLiteral("SystemLastDate"), system, lastText)
            || !storage.ReadDate(firstText, firstDay) || !storage.ReadDate(lastText, lastDay))
            return lostUnlessGone();
        first = DateTime::ToDate(firstDay);
        last = DateTime::ToDate(lastDay);
        cut = m_setup.WalkForward == 1 ? last.addDays(-m_setup.WFWFLastN)
                                       : DateTime::ToDate(m_setup.WFWFStart).addDays(-1);
        if (!connection.ChartSnapshotSystemResultByDateRange(chart, system, first, cut))
            return lostUnlessGone();
    }
    m_services.Wait(50);
    QVector<TasStatRecord> stats;
    if (!connection.ChartGetAllStats(chart, system, stats))
        return lostUnlessGone();
    QVector<TasStatRecord> outOfSample;
    if (m_setup.WalkForward != 0) {
        // What the host cannot deliver here leaves the walk-forward columns empty.
        connection.ChartSnapshotSystemResultByDateRange(chart, system, cut.addDays(1), last);
        connection.ChartGetAllStats(chart, system, outOfSample);
        if (!connection.IsConnected())
            return false;
    }
    QStringList values;
    for (int i = 0; i < node.ItemCount(); ++i)
        values.append(node.Item(i)->LastValue);
    if (m_results)
        m_results->StoreResult(values, stats, m_setup.WalkForward != 0 ? &outOfSample : nullptr);
    return true;
}
