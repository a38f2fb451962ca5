#pragma once

#include "engine/optimizationstate.h"

#include <QHash>
#include <QString>

// The cases of a run whose exchange went wrong on a node that still
// answered (a value or the computation refused, statistics that could not
// be fetched or stored). Such a case is computed once more; when it goes
// wrong a second time it is given up as lost.
class TasLostCases final {
public:
    // Notes that values went wrong on node; true when this was the first
    // time (the case is to be computed again), false when the case is lost
    // now.
    bool NoteFailure(const TOptimizationStateArray& values, const TOptimizationStateObject* node);
    // Notes that values were spoiled by a change of the node's chart made by
    // something else (another optimizer on the same chart). Such a case is
    // no fault of its own and is computed again, up to a few times: true
    // while it may be; after that it counts as a failure like any other.
    bool NoteChartChange(const TOptimizationStateArray& values);
    // Whether node may take values from the pending list: not the node on
    // which they just went wrong.
    bool MayTake(const TOptimizationStateArray& values, const TOptimizationStateObject* node) const;
    qint64 LostCount() const { return m_lost; }
    // The node states were made anew: no case is kept from any of them.
    void ForgetNodes();
    // A new run: nothing went wrong yet.
    void Clear();

    // "v1, v2, ..." for the run log.
    static QString Describe(const TOptimizationStateArray& values);

private:
    // The cases that went wrong once, with the node they went wrong on (null
    // once the node states are made anew).
    QHash<QString, const TOptimizationStateObject*> m_failedOnce;
    QHash<QString, int> m_chartChanges;
    qint64 m_lost = 0;
};
