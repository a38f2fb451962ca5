#include "gui/chart/chartlistreader.h"

#include "host/discovery/networksettings.h"

namespace {

// The window kind passed to AppGetWindowList when the charts are listed.
constexpr int ChartWindow = 4;

// The connector is used before the first wait only; what follows lives in
// the coroutine's frame.
QCoro::Task<std::unique_ptr<TasHostConnection>> connectLocal(const TasLocalNodeAccess& access)
{
    // Without a connector every reader method returns its default, not-complete result.
    if (!access.Connector)
        co_return std::unique_ptr<TasHostConnection>();
    const int port = access.TcpPort ? access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
    TasHostConnector* connector = access.Connector;
    co_return co_await connector->Connect(QStringLiteral("127.0.0.1"), port);
}

} // namespace

TasChartListReader::TasChartListReader(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

QCoro::Task<bool> TasChartListReader::IsQuorvantaRunning() const
{
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access);
    if (!connection)
        co_return false;
    const bool ready = co_await connection->AppReady();
    co_return ready;
}

QCoro::Task<TasChartListReader::Charts> TasChartListReader::ReadCharts() const
{
    Charts charts;
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access);
    if (!connection)
        co_return charts;
    // Complete is whatever the window-list call reports.
    charts.Complete = co_await connection->AppGetWindowList(ChartWindow, charts.Names);
    co_return charts;
}

QCoro::Task<TasChartListReader::Indicators> TasChartListReader::ReadIndicators(QString chart, bool systemsOnly) const
{
    Indicators read;
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access);
    if (!connection)
        co_return read;
    int count = 0;
    const bool counted = co_await connection->ChartIndicatorCount(chart, count);
    // The count failed, so nothing is listed and Complete is not set.
    if (!counted)
        co_return read;
    for (int i = 0; i < count; ++i) {
        QString name;
        const bool named = co_await connection->ChartIndicatorName(chart, i, name);
        if (!named) {
            // A placeholder keeps later entries at the host's own indices.
            read.List.AppendUnreadable();
            // A name the host refuses is one bad indicator; a connection
            // that is gone would only cost every later indicator a time-out.
            if (!connection->IsConnected())
                co_return read;
            continue;
        }
        bool listed = true;
        if (systemsOnly) {
            QString isSystem;
            const bool answered
                = co_await connection->ChartGetValue(chart, QStringLiteral("IndicatorIsSystem"), i, isSystem);
            // A failed answer hides the indicator instead of failing the whole read.
            listed = answered && isSystem == QLatin1String("1");
        }
        read.List.AppendNamed(name, listed);
    }
    // Reached only after every index was tried, even if some names were unreadable.
    read.Complete = true;
    co_return read;
}
