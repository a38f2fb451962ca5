#include "gui/chart/chartlistreader.h"

#include "gui/chart/indicatorlist.h"
#include "host/discovery/networksettings.h"

namespace {

constexpr int ChartWindow = 4;

} // namespace

TasChartListReader::TasChartListReader(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

std::unique_ptr<TasHostConnection> TasChartListReader::connect() const
{
    if (!m_access.Connector)
        return nullptr;
    const int port = m_access.TcpPort ? m_access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
    return QCoro::waitFor(m_access.Connector->Connect(QStringLiteral("127.0.0.1"), port));
}

bool TasChartListReader::IsQuorvantaRunning() const
{
    std::unique_ptr<TasHostConnection> connection = connect();
    return connection && QCoro::waitFor(connection->AppReady());
}

bool TasChartListReader::ReadCharts(QStringList& names) const
{
    names.clear();
    std::unique_ptr<TasHostConnection> connection = connect();
    return connection && QCoro::waitFor(connection->AppGetWindowList(ChartWindow, names));
}

bool TasChartListReader::ReadIndicators(const QString& chart, bool systemsOnly, TasIndicatorList& list) const
{
    list.Clear();
    std::unique_ptr<TasHostConnection> connection = connect();
    int count = 0;
    if (!connection || !QCoro::waitFor(connection->ChartIndicatorCount(chart, count)))
        return false;
    for (int i = 0; i < count; ++i) {
        QString name;
        if (!QCoro::waitFor(connection->ChartIndicatorName(chart, i, name))) {
            list.AppendUnreadable();
            // A name the host refuses is one bad indicator; a connection
            // that is gone would only cost every later indicator a time-out.
            if (!connection->IsConnected())
                return false;
            continue;
        }
        QString isSystem;
        const bool listed = !systemsOnly
            || (QCoro::waitFor(connection->ChartGetValue(chart, QStringLiteral("IndicatorIsSystem"), i, isSystem))
                && isSystem == QLatin1String("1"));
        list.AppendNamed(name, listed);
    }
    return true;
}
