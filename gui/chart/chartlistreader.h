#pragma once

#include "run/chartsnapshot.h"

#include <QString>
#include <QStringList>

class TasIndicatorList;

// What the chart selector reads from the local node: whether it answers, its
// chart windows, and the indicators of one chart. Each call opens its own
// connection (127.0.0.1 on the TCP port setting) and closes it at its end.
// Every host exchange of the selector lives here.
class TasChartListReader final {
public:
    // access.Connector must outlive the reader; only Connector and TcpPort
    // are used.
    explicit TasChartListReader(const TasLocalNodeAccess& access);

    // The local Quorvanta runs: it accepts a session and answers APPREADY.
    bool IsQuorvantaRunning() const;
    // The names of the chart windows, in the host's order. False when the
    // node did not answer; names then holds what was read.
    bool ReadCharts(QStringList& names) const;
    // Every indicator of chart by index; listed are all that could be named,
    // or with systemsOnly those whose "IndicatorIsSystem" value is "1". An
    // indicator whose name does not read is kept as an error entry. False
    // when the reading stopped early (no count, or the connection broke);
    // list then holds what was read.
    bool ReadIndicators(const QString& chart, bool systemsOnly, TasIndicatorList& list) const;

private:
    std::unique_ptr<TasHostConnection> connect() const;

    TasLocalNodeAccess m_access;
};
