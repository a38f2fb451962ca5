#pragma once

#include "node/backtestresult.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace QuorvantaNode {

// A trading system's run within one computation of a chart.
struct TasSystemRun {
    TasBacktestResult Result;
    QDate FirstDate; // first and last bar of its trading period; invalid when empty
    QDate LastDate;
    // Why the system's values can never trade on these bars; empty when
    // they may.
    QStringList Warnings;
};

// One computation of a chart: its bars and the runs of its trading systems
// by indicator index, or the reason it could not be computed.
struct TasChartComputation {
    QString Error; // empty on success
    int BarCount = 0;
    QHash<int, TasSystemRun> Systems;

    // The run of indicator index, or null.
    const TasSystemRun* System(int index) const
    {
        const auto it = Systems.constFind(index);
        return it == Systems.constEnd() ? nullptr : &it.value();
    }
};

} // namespace QuorvantaNode
