#pragma once

#include "gui/chart/indicatorlist.h"
#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

// What the chart selector reads from the local node: whether it answers, its
// chart windows, and the indicators of one chart. Each call opens its own
// connection (127.0.0.1 on the TCP port setting) and closes it at its end.
// Every host exchange of the selector lives here.
//
// The reads are coroutines whose waits let the event loop go on. Each takes
// what it needs into its own frame before its first wait, so the reader (and
// the window that owns it) may be gone before a read ends; only the
// connector must still be there when a read begins.
class TasChartListReader final {
public:
    struct Charts {
        // False when the node did not answer; Names then holds what was read.
        bool Complete = false;
        // The names of the chart windows, in the host's order.
        QStringList Names;
    };
    struct Indicators {
        // False when the reading stopped early (no count, or the connection
        // broke); List then holds what was read.
        bool Complete = false;
        TasIndicatorList List;
    };

    // access.Connector must outlive the reader; only Connector and TcpPort
    // are used.
    explicit TasChartListReader(const TasLocalNodeAccess& access);

    // The local Quorvanta runs: it accepts a session and answers APPREADY.
    QCoro::Task<bool> IsQuorvantaRunning() const;
    QCoro::Task<Charts> ReadCharts() const;
    // Every indicator of chart by index; listed are all that could be named,
    // or with systemsOnly those whose "IndicatorIsSystem" value is "1". An
    // indicator whose name does not read is kept as an error entry.
    QCoro::Task<Indicators> ReadIndicators(QString chart, bool systemsOnly) const;

private:
    TasLocalNodeAccess m_access;
};
