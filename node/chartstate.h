#pragma once

#include "node/chartcomputation.h"
#include "node/chartdefinition.h"

#include <QString>

#include <memory>

namespace QuorvantaNode {

// The messages shown on a blocked chart window.
struct TasBlockState {
    bool Blocked = false;
    QString Title;
    QString Status;
    QString Action;
};

// A chart window of the workspace: its definition and what the node keeps
// about it at run time. Lives on the network thread; computations work on
// copies of the definition.
struct TasChartState {
    QString Name;
    TasChartDefinition Definition;
    bool Open = true;
    TasBlockState Block;
    bool Processing = true;
    int IndicatorSyncs = 0;
    // Computations are numbered; the chart is busy until the newest one
    // requested has finished.
    quint64 Requested = 0;
    quint64 Completed = 0;
    std::shared_ptr<const TasChartComputation> Latest;

    bool Busy() const { return Completed < Requested; }
};

} // namespace QuorvantaNode
