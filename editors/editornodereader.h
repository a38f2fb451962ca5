#pragma once

#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// What the rule editors read from the local node (127.0.0.1 on the TCP port
// setting): a chart's data series, its indicators, the index of its trading
// system and one indicator's parameters. Each read opens its own connection
// and closes it at its end.
//
// The reads are coroutines whose waits let the event loop go on; each takes
// what it needs into its own frame before its first wait, so the reader (and
// the editor that owns it) may be gone before a read ends. A connection or
// protocol error ends a read with what it had read so far.
class TasEditorNodeReader final {
public:
    struct Names {
        // False when the node did not answer, or stopped answering part-way.
        bool Complete = false;
        // Read names by index; an index whose name failed is left out.
        QVector<std::pair<int, QString>> Items;
    };
    struct Parameters {
        bool Complete = false; // names, types and current values all read
        QStringList Names;
        QStringList Types;
        QStringList Values;
        // The values the node offers per parameter; none where it gave none.
        QVector<std::optional<QStringList>> Offered;
    };

    // access.Connector must be there when a read begins.
    explicit TasEditorNodeReader(const TasLocalNodeAccess& access);

    // "DataCount", then "DataName" for each series.
    QCoro::Task<Names> ReadDataSeries(QString chart) const;
    // CHARTINDICATORCOUNT, then CHARTINDICATORNAME for each index.
    QCoro::Task<Names> ReadIndicators(QString chart) const;
    // CHARTINDICATORNAMETOINDEX of the Setup tab's system text; none when the
    // node does not know it.
    QCoro::Task<std::optional<int>> TradingSystemIndex(QString chart, QString systemText) const;
    // Names, types and current values of indicator i's parameters, then the
    // values offered for each.
    QCoro::Task<Parameters> ReadParameters(QString chart, int indicator) const;

private:
    TasLocalNodeAccess m_access;
};
