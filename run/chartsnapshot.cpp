#include "run/chartsnapshot.h"

#include "ui/messagedialog.h"

namespace {

constexpr int ChartWindow = 4;

} // namespace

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

std::unique_ptr<TasHostConnection> TasSnapshotOperations::connectLocal() const
{
    if (!m_access.Connector)
        return nullptr;
    return m_access.Connector->Connect(QStringLiteral("127.0.0.1"), m_access.TcpPort ? m_access.TcpPort() : 9123);
}

bool TasSnapshotOperations::waitFor(const std::function<bool()>& ready, int stepMs, int limitMs) const
{
    const quint64 start = m_access.TickCount();
    for (;;) {
        if (ready())
            return true;
        if (m_access.TickCount() - start >= quint64(limitMs))
            return false;
        m_access.Wait(stepMs);
    }
}

int TasSnapshotOperations::ask(const QString& text, int buttons, int defaultButton) const
{
    if (!m_access.Dialog)
        return MessageResult::Yes;
    return m_access.Dialog->ShowMessageDialog(text, MessageType::Confirmation, buttons, defaultButton);
}

void TasSnapshotOperations::inform(const QString& text) const
{
    if (m_access.Dialog)
        m_access.Dialog->ShowMessageDialog(text, MessageType::Information, MessageButton::OK);
}

bool TasSnapshotOperations::TakeSnapshot(TasChartSnapshot& snapshot, const QString& chart) const
{
    std::unique_ptr<TasHostConnection> connection = connectLocal();
    if (!connection)
        return false;
    bool exists = false;
    if (!connection->ChartExists(chart, exists) || !exists)
        return false;
    waitFor(
        [&] {
            bool busy = false;
            return !connection->ChartBusy(chart, busy) || !busy;
        },
        100, 30000);
    QStringList lines;
    if (!connection->AppGetWindow(chart, ChartWindow, lines))
        return false;
    snapshot.Exists = true;
    snapshot.Lines = lines;
    snapshot.Time = m_access.Now();
    return true;
}

bool TasSnapshotOperations::UpdateSnapshot(TasChartSnapshot& snapshot, const QString& chart) const
{
    if (snapshot.Exists
        && ask(QStringLiteral("Replace current chart snapshot?"), MessageButton::YesNo, MessageButton::No)
            != MessageResult::Yes)
        return false;
    if (!TakeSnapshot(snapshot, chart)) {
        inform(QStringLiteral("Communication Error - Operation Abort"));
        return false;
    }
    return true;
}

bool TasSnapshotOperations::SyncSnapshot(const TasChartSnapshot& snapshot, const QString& chart) const
{
    if (!snapshot.Exists) {
        inform(QStringLiteral("No snapshot available"));
        return false;
    }
    if (ask(QStringLiteral("Synchronize will overwrite current chart definition in Quorvanta. Continue?"),
            MessageButton::YesNo, MessageButton::No)
        != MessageResult::Yes)
        return false;
    std::unique_ptr<TasHostConnection> connection = connectLocal();
    bool ok = connection && connection->AppBlockWindow(chart, ChartWindow);
    if (ok) {
        m_access.Wait(1000);
        ok = connection->ChartStopProcessing(chart)
            && connection->AppSyncWindow(chart, ChartWindow, true, snapshot.Lines)
            && connection->ChartStartProcessing(chart) && connection->AppUnblockWindow(chart, ChartWindow);
    }
    if (!ok)
        inform(QStringLiteral("Communication Error - Operation Abort"));
    return ok;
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

bool TasSnapshotOperations::ActivateValues(const TOptimizationSetupObject& setup, const QStringList& values) const
{
    std::unique_ptr<TasHostConnection> connection = connectLocal();
    if (!connection)
        return false;
    const QString& chart = setup.Chart;
    connection->ChartStopProcessing(chart);
    bool reload = false;
    for (int k = 0; k < setup.ItemCount(); ++k) {
        const TOptimizationSetupItem& rule = *setup.Item(k);
        if (rule.NeedsReload())
            reload = true;
        rule.ApplyValue(*connection, chart, values.value(k));
    }
    connection->ChartStartProcessing(chart);
    if (reload)
        connection->ChartCompleteReload(chart);
    else
        connection->ChartCompleteRecalc(chart);
    return true;
}

bool TasSnapshotOperations::SyncNodeChart(const QString& address, const QString& localName, const QString& chart,
                                          const TasChartSnapshot& snapshot) const
{
    if (address.isEmpty()) {
        inform(QStringLiteral("IP not resolved"));
        return false;
    }
    const QString prefix = QStringLiteral("__") + localName + QStringLiteral("__");
    const QString name = prefix + chart.trimmed();
    if (!m_access.Connector)
        return false;
    std::unique_ptr<TasHostConnection> connection =
        m_access.Connector->Connect(address, m_access.TcpPort ? m_access.TcpPort() : 9123);
    if (!connection)
        return false;
    bool exists = false;
    if (!connection->ChartExists(name, exists))
        return false;
    if (!exists) {
        bool opened = false;
        if (!connection->AppOpenCreateWindow(prefix, name, ChartWindow, opened) || !opened)
            return false;
        m_access.Wait(5000);
    }
    bool busy = true;
    if (!connection->ChartBusy(name, busy) || busy)
        return false;
    connection->AppBlockWindow(name, ChartWindow);
    waitFor(
        [&] {
            bool blocked = false;
            return connection->AppWindowBlocked(name, ChartWindow, blocked) && blocked;
        },
        10, 5000);
    connection->ChartStopProcessing(name);
    if (!connection->AppSyncWindow(name, ChartWindow, false, snapshot.Lines))
        return false;
    connection->ChartStartProcessing(name);
    connection->AppUnblockWindow(name, ChartWindow);
    return true;
}
