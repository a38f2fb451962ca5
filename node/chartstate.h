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
    // Values changed while processing was stopped: the statistics still
    // belong to the values before, so the chart is busy until processing
    // resumes and computes the new ones. Another client of the same chart
    // then never reads old statistics beside new values.
    bool ValuesChanged = false;
    // The newest computation was started by processing resuming on changed
    // values, and nothing changed since: a recalculation asked for right
    // after it is the same work.
    bool ResumeComputed = false;

    bool Busy() const { return ValuesChanged || Completed < Requested; }
};

} // namespace QuorvantaNode
