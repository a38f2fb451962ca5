/*
 * Carries out the user's operations on the reference chart and its snapshot, each over a
 * connection of its own made through the access's connector. TakeSnapshot waits out a busy chart
 * and copies the window's definition lines. UpdateSnapshot, SyncSnapshot and ClearSnapshot wrap
 * taking or restoring with confirmation questions and failure messages. A sync blocks the window
 * and stops processing before the lines go, then restarts processing and unblocks. All pauses go
 * through the access's Wait and TickCount, so polls yield to the event loop.
 */
#include "run/chartsnapshot.h"

#include "host/discovery/networksettings.h"
#include "ui/messagedialog.h"

namespace {

// The window number passed to every window request on the chart.
constexpr int ChartWindow = 4;
// Snapshot: a busy reference chart is asked again this often, for this long.
constexpr int BusyPollMs = 100;
// With BusyPollMs, a busy chart is asked about 300 times at most before its definition is read
// anyway.
constexpr int BusyWaitMs = 30000;
// Sync: the window is given this long to block before the definition goes.
constexpr int BlockSettleMs = 1000;
// Debug window: a chart window just created is given this long to load, and
// the window this long to block (asked this often).
constexpr int NewWindowLoadMs = 5000;
// SyncNodeChart stops waiting for the block after this, asking every BlockedPollMs, and goes on
// with the sync either way.
constexpr int BlockedWaitMs = 5000;
constexpr int BlockedPollMs = 10;

} // namespace

// Shown as two-digit year, month and day, then 24-hour time with seconds.
QString TasChartSnapshot::StatusText() const
{
    if (!Exists)
        return QStringLiteral("No snapshot");
    return DateTime::ToDateTime(Time).toString(QStringLiteral("yy/MM/dd HH:mm:ss"));
}

TasSnapshotOperations::TasSnapshotOperations(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

// Without a connector this yields a null connection, which every caller treats as failure; without
// a TcpPort function the network settings' default port is used.
QCoro::Task<std::unique_ptr<TasHostConnection>> TasSnapshotOperations::connect(QString address) const
{
    if (!m_access.Connector)
        co_return std::unique_ptr<TasHostConnection>();
    const int port = m_access.TcpPort ? m_access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
    co_return co_await m_access.Connector->Connect(address, port);
}

// With no dialog attached, every question counts as answered Yes, so the operation proceeds.
int TasSnapshotOperations::ask(const QString& text, int buttons, int defaultButton) const
{
    if (!m_access.Dialog)
        return MessageResult::Yes;
    return m_access.Dialog->ShowMessageDialog(text, MessageType::Confirmation, buttons, defaultButton);
}

// Without a dialog, the message is dropped.
void TasSnapshotOperations::inform(const QString& text) const
{
    if (m_access.Dialog)
        m_access.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

QCoro::Task<bool> TasSnapshotOperations::TakeSnapshot(TasChartSnapshot& snapshot, QString chart) const
{
    // Snapshots are always taken from the local node.
    std::unique_ptr<TasHostConnection> connection = co_await connect(QStringLiteral("127.0.0.1"));
    if (!connection)
        co_return false;
    bool exists = false;
    const bool answered = co_await connection->ChartExists(chart, exists);
    // A failed exchange or a missing chart returns false before snapshot is touched, so the
    // previous snapshot stays.
    if (!answered || !exists)
        co_return false;
    const quint64 start = m_access.TickCount();
    // Polls until the chart is idle, the question fails, or BusyWaitMs has passed since start; in
    // every case the definition is then asked for.
    for (;;) {
        bool busy = false;
        const bool asked = co_await connection->ChartBusy(chart, busy);
        if (!asked || !busy)
            break;
        if (m_access.TickCount() - start >= quint64(BusyWaitMs))
            break;
        co_await m_access.Wait(BusyPollMs);
    }
    QStringList lines;
    const bool received = co_await connection->AppGetWindow(chart, ChartWindow, lines);
    if (!received)
        co_return false;
    // snapshot changes only after the lines arrived, so a failure leaves it whole.
    snapshot.Exists = true;
    snapshot.Lines = lines;
    snapshot.Time = m_access.Now();
    co_return true;
}

QCoro::Task<bool> TasSnapshotOperations::UpdateSnapshot(TasChartSnapshot& snapshot, QString chart) const
{
    // Asks only when a snapshot exists; any answer but Yes ends with false and no message.
    if (snapshot.Exists
        && ask(QStringLiteral("Replace current chart snapshot?"), MessageButton::YesNo, MessageButton::No)
            != MessageResult::Yes)
        co_return false;
    const bool taken = co_await TakeSnapshot(snapshot, chart);
    if (!taken) {
        inform(QStringLiteral("Communication Error - Operation Abort"));
        co_return false;
    }
    co_return true;
}

QCoro::Task<bool> TasSnapshotOperations::SyncSnapshot(const TasChartSnapshot& snapshot, QString chart) const
{
    if (!snapshot.Exists) {
        inform(QStringLiteral("No snapshot available"));
        co_return false;
    }
    if (ask(QStringLiteral("Synchronize will overwrite current chart definition in Quorvanta. Continue?"),
            MessageButton::YesNo, MessageButton::No)
        != MessageResult::Yes)
        co_return false;
    // Copied before the first co_await, so a change to the snapshot during the waits does not
    // alter what is sent.
    const QStringList lines = snapshot.Lines;
    std::unique_ptr<TasHostConnection> connection = co_await connect(QStringLiteral("127.0.0.1"));
    bool ok = false;
    // Each step runs only if the one before succeeded; any failure, including no connection, gives
    // one error message.
    if (connection)
        ok = co_await connection->AppBlockWindow(chart, ChartWindow);
    if (ok) {
        // The window is given BlockSettleMs to block before processing stops.
        co_await m_access.Wait(BlockSettleMs);
        ok = co_await connection->ChartStopProcessing(chart);
        if (ok)
            ok = co_await connection->AppSyncWindow(chart, ChartWindow, true, lines);
        if (ok)
            ok = co_await connection->ChartStartProcessing(chart);
        if (ok)
            ok = co_await connection->AppUnblockWindow(chart, ChartWindow);
    }
    if (!ok)
        inform(QStringLiteral("Communication Error - Operation Abort"));
    co_return ok;
}

void TasSnapshotOperations::ClearSnapshot(TasChartSnapshot& snapshot) const
{
    if (snapshot.Exists
        && ask(QStringLiteral("Current snapshot cannot be recovered. Continue?"), MessageButton::YesNo,
               MessageButton::No)
            != MessageResult::Yes)
        return;
    snapshot.Clear();
}

QCoro::Task<bool> TasSnapshotOperations::ActivateValues(TOptimizationSetupObject setup, QStringList values) const
{
    std::unique_ptr<TasHostConnection> connection = co_await connect(QStringLiteral("127.0.0.1"));
    if (!connection)
        co_return false;
    // No exchange result is checked: true means only that a connection was made; values.value(k)
    // gives an empty text for a rule past the end of the list.
    const QString chart = setup.Chart;
    co_await connection->ChartStopProcessing(chart);
    bool reload = false;
    for (int k = 0; k < setup.ItemCount(); ++k) {
        const TOptimizationSetupItem& rule = *setup.Item(k);
        // A single rule needing a reload makes the whole chart reload instead of recalculate.
        if (rule.NeedsReload())
            reload = true;
        co_await rule.ApplyValue(*connection, chart, values.value(k));
    }
    co_await connection->ChartStartProcessing(chart);
    if (reload)
        co_await connection->ChartCompleteReload(chart);
    else
        co_await connection->ChartCompleteRecalc(chart);
    co_return true;
}

QCoro::Task<bool> TasSnapshotOperations::SyncNodeChart(
    QString address, QString localName, QString chart, const TasChartSnapshot& snapshot) const
{
    if (address.isEmpty()) {
        inform(QStringLiteral("IP not resolved"));
        co_return false;
    }
    const QStringList lines = snapshot.Lines;
    // Example: localName "A" and chart " Main " give prefix "__A__" and name "__A__Main".
    const QString prefix = QStringLiteral("__") + localName + QStringLiteral("__");
    const QString name = prefix + chart.trimmed();
    std::unique_ptr<TasHostConnection> connection = co_await connect(address);
    if (!connection)
        co_return false;
    bool exists = false;
    const bool answered = co_await connection->ChartExists(name, exists);
    if (!answered)
        co_return false;
    // A missing copy is opened or created under the prefix, then given NewWindowLoadMs to load
    // before the busy check.
    if (!exists) {
        bool opened = false;
        const bool answered = co_await connection->AppOpenCreateWindow(prefix, name, ChartWindow, opened);
        if (!answered || !opened)
            co_return false;
        co_await m_access.Wait(NewWindowLoadMs);
    }
    bool busy = true;
    const bool asked = co_await connection->ChartBusy(name, busy);
    // A busy copy or an unanswered question ends with false before the window is touched.
    if (!asked || busy)
        co_return false;
    // Only the sync's own result is checked; the block, stop, start and unblock requests go on
    // regardless.
    co_await connection->AppBlockWindow(name, ChartWindow);
    const quint64 start = m_access.TickCount();
    for (;;) {
        bool blocked = false;
        const bool answered = co_await connection->AppWindowBlocked(name, ChartWindow, blocked);
        if (answered && blocked)
            break;
        if (m_access.TickCount() - start >= quint64(BlockedWaitMs))
            break;
        co_await m_access.Wait(BlockedPollMs);
    }
    co_await connection->ChartStopProcessing(name);
    const bool synced = co_await connection->AppSyncWindow(name, ChartWindow, false, lines);
    if (!synced)
        co_return false;
    co_await connection->ChartStartProcessing(name);
    co_await connection->AppUnblockWindow(name, ChartWindow);
    co_return true;
}
