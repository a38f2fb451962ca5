/*
 * Reads chart details from the node on the loopback address. Each coroutine opens its own
 * connection, asks for a count, then asks for one item per index, and builds its result step by
 * step. When connecting fails, or a count or a needed reply fails, it stops and returns what it
 * has, with Complete left false. The reads share no state except the copied access settings, so
 * they can run in any order.
 */
#include "editors/editornodereader.h"

#include "host/discovery/networksettings.h"

namespace {

// A null connector gives an empty pointer, and every caller treats that the same as a failed
// connection.
QCoro::Task<std::unique_ptr<TasHostConnection>> connectLocal(TasHostConnector* connector, int port)
{
    if (!connector)
        co_return std::unique_ptr<TasHostConnection>();
    co_return co_await connector->Connect(QStringLiteral("127.0.0.1"), port);
}

int portOf(const TasLocalNodeAccess& access)
{
    // When no port getter is set, the network settings' default TCP port is used.
    return access.TcpPort ? access.TcpPort() : TasNetworkSettings::DefaultTcpPort;
}

} // namespace

TasEditorNodeReader::TasEditorNodeReader(const TasLocalNodeAccess& access)
    : m_access(access)
{
}

QCoro::Task<TasEditorNodeReader::Names> TasEditorNodeReader::ReadDataSeries(QString chart) const
{
    Names read;
    // The connection lives in a unique_ptr in this frame, so it is released on every return path,
    // early or late.
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access.Connector, portOf(m_access));
    if (!connection)
        co_return read;
    QString countText;
    const bool counted = co_await connection->ChartGetValue(chart, QStringLiteral("DataCount"), 0, countText);
    bool ok = false;
    // The count comes back as text and is trimmed before parsing; for example " 3 " asks for names
    // 0, 1 and 2. Text that does not parse sets ok false and returns an empty result. A negative
    // count skips the loop and yields an empty, complete result.
    const int count = countText.trimmed().toInt(&ok);
    if (!counted || !ok)
        co_return read;
    for (int i = 0; i < count; ++i) {
        QString name;
        const bool named = co_await connection->ChartGetValue(chart, QStringLiteral("DataName"), i, name);
        // Unlike indicators, a single failed name ends the whole read here, keeping the names read
        // before it.
        if (!named)
            co_return read;
        read.Items.append({i, name});
    }
    read.Complete = true;
    co_return read;
}

QCoro::Task<TasEditorNodeReader::Names> TasEditorNodeReader::ReadIndicators(QString chart) const
{
    Names read;
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access.Connector, portOf(m_access));
    if (!connection)
        co_return read;
    int count = 0;
    const bool counted = co_await connection->ChartIndicatorCount(chart, count);
    if (!counted)
        co_return read;
    for (int i = 0; i < count; ++i) {
        QString name;
        const bool named = co_await connection->ChartIndicatorName(chart, i, name);
        if (named) {
            read.Items.append({i, name});
            continue;
        }
        // A name the host refuses is skipped; a connection that is gone would
        // only cost every later indicator a time-out.
        if (!connection->IsConnected())
            co_return read;
    }
    // Complete means the loop reached its end, so a complete result can still lack the indicators
    // whose names were refused.
    read.Complete = true;
    co_return read;
}

QCoro::Task<std::optional<int>> TasEditorNodeReader::TradingSystemIndex(QString chart, QString systemText) const
{
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access.Connector, portOf(m_access));
    if (!connection)
        co_return std::nullopt;
    int index = -1;
    const bool found = co_await connection->ChartIndicatorNameToIndex(chart, systemText, index);
    // A reply that reports success but gives a negative index still counts as unknown.
    if (!found || index < 0)
        co_return std::nullopt;
    co_return index;
}

QCoro::Task<TasEditorNodeReader::Parameters> TasEditorNodeReader::ReadParameters(QString chart, int indicator) const
{
    Parameters read;
    const std::unique_ptr<TasHostConnection> connection = co_await connectLocal(m_access.Connector, portOf(m_access));
    if (!connection)
        co_return read;
    // Names, types and values are read in that order, and the first failure returns at once, so
    // later lists stay empty and Complete stays false.
    if (!co_await connection->ChartIndicatorParamNames(chart, indicator, read.Names))
        co_return read;
    if (!co_await connection->ChartIndicatorParamTypes(chart, indicator, read.Types))
        co_return read;
    if (!co_await connection->ChartIndicatorParams(chart, indicator, read.Values))
        co_return read;
    // Complete is set before the offered values are read, so a failure among them leaves it true.
    read.Complete = true;
    for (int p = 0; p < read.Names.size(); ++p) {
        QStringList offered;
        const bool given = co_await connection->ChartIndicatorParamDefaults(chart, indicator, p, offered);
        // A default list that was refused, or that arrived empty, is stored as no offer.
        read.Offered.append(given && !offered.isEmpty() ? std::optional<QStringList>(offered) : std::nullopt);
        // A refused default moves on to the next parameter; only a lost connection stops the loop.
        if (!given && !connection->IsConnected())
            break;
    }
    // Pads Offered with empty entries so it has one per name even after a break. For example, with
    // 5 names and a lost connection at p = 2, there are 3 entries, and resize adds 2 more.
    read.Offered.resize(read.Names.size());
    co_return read;
}
