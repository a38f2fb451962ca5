#pragma once

#include "run/chartsnapshot.h"

#include <QCoroTask>
#include <QString>

#include <functional>

class TasNodeSelection;

// The debug window's "Sync Chart": brings one network node's copy of the
// reference chart in line with the chart snapshot. The node is named by its
// key among the nodes the "Grid Computing" dialog last saw, and reached on
// its own port. Every host exchange of the debug window lives here.
class TasNodeChartSync final {
public:
    enum class Result { Synchronized, NodeNotResolved, NoSnapshot, Failed };

    // selection and access.Connector (and access.Dialog, when set) must
    // outlive the object. localName gives this computer's name, the prefix
    // of node chart names.
    TasNodeChartSync(const TasNodeSelection& selection, const TasLocalNodeAccess& access,
                     std::function<QString()> localName);

    // nodeKey is compared without regard to case and trimmed; chart is the
    // reference chart's name. "IP not resolved" and "No snapshot available"
    // are told through the access's dialog; host failures are not. The
    // snapshot is read before the first wait; the exchange then keeps what
    // it needs in its own frame, so the object may go before it ends.
    QCoro::Task<Result> SyncChart(QString nodeKey, QString chart, const TasChartSnapshot& snapshot) const;

private:
    const TasNodeSelection& m_selection;
    TasLocalNodeAccess m_access;
    std::function<QString()> m_localName;
};
