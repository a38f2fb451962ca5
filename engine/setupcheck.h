#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"

#include <QString>

// The check of a setup before a run starts, before any question is asked:
// the values of the chosen strategy that shape its cases (samples, coverage,
// depth, neighbour, picks) and every enabled rule (the rule check). A value
// outside its range would make a run of no cases or of endless ones after
// the user agreed to erase the recorded results.
class TasSetupCheck final {
public:
    // The first problem, naming the field or the rule (by row, from 1) and
    // its value; empty when the setup may run.
    static QString Problem(const TOptimizationSetupObject& setup, const TasValueFormat& format);
    // The first problem of the chosen strategy's values alone.
    static QString StrategyProblem(const TOptimizationSetupObject& setup, const QLocale& locale);
};
