#pragma once

#include "engine/optimizationstate.h"

#include <QSet>
#include <QString>
#include <QStringList>

// The reasons nodes give for cases that can never trade (equal lengths, a
// length longer than the data). Every such case would give the same line, so
// each reason is told once per run, with the first case that had it. The
// texts are the nodes' own: after MaxReasons distinct ones in a run, one line
// says that further reasons are not told, so that a node that words every
// case differently cannot fill the log.
class TasCaseWarnings final {
public:
    static constexpr int MaxReasons = 50;

    // The run log lines for a collected case: each of its reasons not told
    // before, with the case's values.
    QStringList Note(const QStringList& warnings, const TOptimizationStateArray& values);
    // A new run: nothing told yet.
    void Clear();

private:
    QSet<QString> m_told;
    bool m_full = false;
};
