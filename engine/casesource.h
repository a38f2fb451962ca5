#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"
#include "engine/randomgenerator.h"
#include "engine/resultsaccess.h"
#include "engine/rulesequence.h"

#include <QCoroTask>

#include <functional>

class TasSmartSearch;

// What the case source works on: the setup snapshot with its rule
// sequences, the run state, the random generator, the results table, and
// the services of the front end. The case source does not own any of it.
struct TasCaseSourceContext {
    const TOptimizationSetupObject* Setup = nullptr;
    const TasSetupSequences* Sequences = nullptr;
    TOptimizationGlobalStateObject* Global = nullptr;
    TOptimizationStateObject* Generator = nullptr;
    TasRandomGenerator* Random = nullptr;
    // Null while there is no results table.
    TasResultsAccess* Results = nullptr;
    // Lets the event loop run once, so the front end and the other nodes go
    // on while NextCase skips many recorded cases. May be empty.
    std::function<QCoro::Task<>()> Yield;
    // Milliseconds of a steady clock.
    std::function<quint64()> TickCount;
    // False once the run has stopped (it may stop while NextCase yields).
    std::function<bool()> RunActive;
    // Whether node may take this pending case now: a case a node could not
    // compute a moment ago goes to another node first, and comes back to it
    // only when no other node can take it. A case no node may take now
    // waits; once no new case is to come, the node gets none. May be empty
    // (any node takes any).
    std::function<bool(const TOptimizationStateObject& node, const TOptimizationStateArray& values)> MayTake;
    // The run log. May be empty.
    std::function<void(const QString&)> Log;
    // Folder of the Smart Search strategy files.
    QString StrategyDirectory;
};

// One case for a node: Dispatch tells whether it is one.
struct TasServedCase {
    TOptimizationStateArray Values;
    bool Dispatch = false;
};

// The case source: serves pending cases first, then the cases of the
// setup's strategy, and skips cases that are already recorded. Nothing is
// generated ahead: the generators keep their position in the generator
// state, so a stored run resumes where it stopped.
class TasCaseSource final {
public:
    explicit TasCaseSource(const TasCaseSourceContext& context);
    ~TasCaseSource();

    // The next case for a node; dispatch tells whether it is one (false once
    // every case has been generated and none is pending). Pending cases are
    // served also after the last case was generated: a case handed back by a
    // node that failed or was suspended must still be computed.
    TOptimizationStateArray GetNextCase(TOptimizationStateObject& node, bool& dispatch);
    TOptimizationStateArray GetNextCase(TOptimizationStateObject& node)
    {
        bool dispatch = false;
        return GetNextCase(node, dispatch);
    }
    // GetNextCase for a run: every 150 ms of skipping recorded cases it
    // yields to the event loop, and it serves nothing once the run has
    // stopped meanwhile. No case is held across a yield, so none is lost.
    // node must live until the task has finished.
    QCoro::Task<TasServedCase> NextCase(TOptimizationStateObject& node);

    // The generators; each may set LastIterationComplete.
    TOptimizationStateArray BruteForce();
    TOptimizationStateArray MonteCarlo();
    TOptimizationStateArray Hybrid();
    // One random case: every enabled rule at a random index, every disabled
    // rule at its original value.
    TOptimizationStateArray MonteCarloDraw();

    // The total number of cases of a run, stored in the run-wide state (and
    // the Smart Search cases per iteration). False when it does not fit in a
    // signed 64-bit integer.
    static bool ComputeTotalCases(const TOptimizationSetupObject& setup, const TasSetupSequences& sequences,
                                  TOptimizationGlobalStateObject& global);

    const TasCaseSourceContext& Context() const { return m_context; }

private:
    enum class Candidate { Serve, Recorded, None };
    // Takes the next candidate into values: one to serve, one already
    // recorded (counted as done), or none left.
    Candidate nextCandidate(TOptimizationStateObject& node, TOptimizationStateArray& values);
    // The first pending case node may take; NoPending when the list is
    // empty, NoneForThisNode when it holds only cases node may not take.
    static constexpr int NoPending = -1;
    static constexpr int NoneForThisNode = -2;
    int pendingFor(const TOptimizationStateObject& node) const;
    TOptimizationStateArray emptyCase() const;
    TOptimizationStateArray fromStrategy();
    void give(TOptimizationStateArray& values, int rule, const QString& value);
    QString original(int rule) const;
    QString randomValue(int rule);
    // Steps the rules selected by `wheel` like an odometer, first selected
    // rule fastest; sets completion when the last one overflows.
    void stepOdometer(TOptimizationStateArray& values, const std::function<bool(int)>& wheel);
    void complete();

    TasCaseSourceContext m_context;
    std::unique_ptr<TasSmartSearch> m_smartSearch;
};
