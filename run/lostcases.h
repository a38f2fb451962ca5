#pragma once

#include "engine/optimizationstate.h"

#include <QSet>
#include <QString>

// The cases of a run whose exchange went wrong on a node that still
// answered (a value or the computation refused, statistics that could not
// be fetched or stored). Such a case is computed once more; when it goes
// wrong a second time it is given up as lost.
class TasLostCases final {
public:
    // Notes that values went wrong; true when this was the first time (the
    // case is to be computed again), false when the case is lost now.
    bool NoteFailure(const TOptimizationStateArray& values);
    qint64 LostCount() const { return m_lost; }
    // A new run: nothing went wrong yet.
    void Clear();

    // "v1, v2, ..." for the run log.
    static QString Describe(const TOptimizationStateArray& values);

private:
    QSet<QString> m_failedOnce;
    qint64 m_lost = 0;
};
