/*
 * Drives a run's case source through RunFixture, which holds a setup, the global state, the
 * generator, stored results and the source that serves a node. Each test builds a setup with
 * withRules, calls computeTotal before asking for cases, then drains or requests cases and checks
 * served values, counters and LastIterationComplete. The tests cover brute force, Monte Carlo,
 * hybrid and smart search, and pending cases handed back by nodes. They also cover recorded cases
 * that are skipped, a resume after save and reload, and yielding to the event loop while skipping.
 */
#include "tests/engine/runfixture.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

// Lets expected cases be written as brace lists of C string literals.
QStringList row(std::initializer_list<const char*> values)
{
    QStringList list;
    for (const char* v : values)
        list.append(QLatin1String(v));
    return list;
}

// Brute force unless told otherwise; rules are added in the given order, which fixes the column
// order of every case.
TOptimizationSetupObject withRules(std::initializer_list<TOptimizationSetupItem> rules, int strategy = stBruteForce)
{
    TOptimizationSetupObject setup;
    setup.Strategy = strategy;
    for (const auto& rule : rules)
        setup.AddItem(rule);
    return setup;
}

} // namespace

TEST(CaseSource, BruteForceOrderWithDisabledRuleBetween)
{
    // The middle rule is disabled, so it adds a column but no variation: 2 values times 2 values
    // gives 4 cases.
    RunFixture run(withRules({IntegerRange(1, 2, 1), IntegerRange(0, 5, 1, false), IntegerRange(10, 20, 10)}));
    ASSERT_TRUE(run.computeTotal());
    EXPECT_EQ(run.global.TotalCases, 4);
    const auto cases = run.Drain();
    // The first rule varies fastest (1, 2 at 10, then 1, 2 at 20), and the disabled rule's column
    // is "orig1" in every case.
    EXPECT_EQ(cases, (QVector<QStringList>{row({"1", "orig1", "10"}), row({"2", "orig1", "10"}),
                                           row({"1", "orig1", "20"}), row({"2", "orig1", "20"})}));
    EXPECT_TRUE(run.global.LastIterationComplete);
    // Once complete, every further request is an empty case.
    EXPECT_TRUE(IsEmptyCase(run.source->GetNextCase(run.node)));
}

TEST(CaseSource, BruteForceWithoutEnabledRule)
{
    // Even with its only rule disabled the run has one case, made of that rule's "orig0" column.
    RunFixture run(withRules({IntegerRange(1, 2, 1, false)}));
    ASSERT_TRUE(run.computeTotal());
    EXPECT_EQ(run.global.TotalCases, 1);
    EXPECT_EQ(run.Drain(), (QVector<QStringList>{row({"orig0"})}));
}

TEST(CaseSource, PendingServedFirstAndGeneratorUntouched)
{
    RunFixture run(withRules({IntegerRange(1, 3, 1)}));
    run.computeTotal();
    // The first case comes from the generator; storing it marks it as recorded.
    EXPECT_EQ(run.source->GetNextCase(run.node), row({"1"}));
    run.results.Store(row({"1"}));
    // A pending case is served before the generator's next one, and serving it leaves the
    // generator where it was: its rule's LastValue stays "1" and the next fresh case is "2".
    run.global.AppendPending(row({"7"}));
    EXPECT_EQ(run.source->GetNextCase(run.node), row({"7"}));
    EXPECT_EQ(run.generator.Item(0)->LastValue, QStringLiteral("1"));
    EXPECT_EQ(run.source->GetNextCase(run.node), row({"2"}));
}

// A pending case the node may not take stays pending: the node gets another
// pending case, else a new one, else (nothing new to come) none at all.
TEST(CaseSource, PendingCaseTheNodeMayNotTakeWaitsForAnother)
{
    // One scenario per row: whether the run is a refinement, whether every case is already out,
    // the pending cases added, the case expected back and the pending count afterwards.
    struct Row {
        const char* name;
        bool refinement;
        bool everyCaseOut;
        QVector<QStringList> pending;
        QStringList served; // empty: none
        int pendingAfter;
    };
    // In every row the node refuses "7": row one serves the other pending case "8", row two the
    // generator's "1", row three nothing because LastIterationComplete is set, and row four
    // nothing because a refinement run serves only pending cases; "7" always stays first in the
    // queue.
    const Row rows[] = {
        { "another pending case", false, false, { row({ "7" }), row({ "8" }) }, row({ "8" }), 1 },
        { "a new case", false, false, { row({ "7" }) }, row({ "1" }), 1 },
        { "every case out", false, true, { row({ "7" }) }, {}, 1 },
        { "refinement", true, false, { row({ "7" }) }, {}, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TOptimizationSetupObject setup = withRules({ IntegerRange(1, 3, 1) });
        setup.InternalMode = r.refinement;
        RunFixture run(setup);
        // Refuses exactly the case "7", so that pending case can never go to this node.
        run.mayTake = [](const TOptimizationStateObject&, const TOptimizationStateArray& values) {
            return values != row({ "7" });
        };
        // The order is: set mayTake, make the source, add the pending cases, compute the total,
        // then force LastIterationComplete.
        run.makeSource();
        for (const QStringList& values : r.pending)
            run.global.AppendPending(values);
        run.computeTotal();
        // Overrides whatever computeTotal left there, to model a generator that has nothing new to
        // give.
        run.global.LastIterationComplete = r.everyCaseOut;
        bool dispatch = false;
        // This overload reports through dispatch whether a case was served; when it is false the
        // returned list is not compared.
        const QStringList served = run.source->GetNextCase(run.node, dispatch);
        EXPECT_EQ(dispatch, !r.served.isEmpty());
        if (dispatch) {
            EXPECT_EQ(served, r.served);
        }
        EXPECT_EQ(run.global.PendingCount(), r.pendingAfter);
        EXPECT_EQ(run.global.PendingAt(0), row({ "7" }));
        // A refinement that still has a case for another node is not over.
        EXPECT_EQ(run.global.LastIterationComplete, r.everyCaseOut);
    }
}

TEST(CaseSource, RecordedCaseSkippedAndCounted)
{
    RunFixture run(withRules({IntegerRange(1, 3, 1)}));
    run.computeTotal();
    // With "1" and "2" recorded, the request skips both and serves "3"; both the node and the
    // generator count each skipped case as an iteration, so each counter reads 2.
    run.results.Store(row({"1"}));
    run.results.Store(row({"2"}));
    EXPECT_EQ(run.source->GetNextCase(run.node), row({"3"}));
    EXPECT_EQ(run.node.IterationCount, 2);
    EXPECT_EQ(run.generator.IterationCount, 2);
}

TEST(CaseSource, RefinementRunServesPendingOnly)
{
    TOptimizationSetupObject setup = withRules({IntegerRange(1, 9, 1)});
    // With InternalMode set the run serves only pending cases, so the total is the pending count 2
    // although the rule has 9 values.
    setup.InternalMode = true;
    RunFixture run(setup);
    run.global.AppendPending(row({"4"}));
    run.global.AppendPending(row({"6"}));
    run.computeTotal();
    EXPECT_EQ(run.global.TotalCases, 2);
    EXPECT_EQ(run.Drain(), (QVector<QStringList>{row({"4"}), row({"6"})}));
    // Serving a pending case sets the generator's rule to that value and clears FirstUse, so the
    // last value seen is "6".
    EXPECT_EQ(run.generator.Item(0)->LastValue, QStringLiteral("6"));
    EXPECT_FALSE(run.generator.Item(0)->FirstUse);
}

TEST(CaseSource, MonteCarloEndsAfterTotalCountedCases)
{
    // Only 3 distinct cases exist for 100 samples; repeated draws hit recorded cases, which are
    // skipped but counted, so the run ends when IterationCount reaches MCSize.
    TOptimizationSetupObject setup = withRules({IntegerRange(1, 3, 1)}, stMonteCarlo);
    setup.MCSize = 100;
    RunFixture run(setup);
    ASSERT_TRUE(run.computeTotal());
    const auto cases = run.Drain();
    EXPECT_EQ(cases.size(), 3); // three distinct cases; the rest are recorded ones, skipped and counted
    EXPECT_EQ(run.generator.IterationCount, 100);
    EXPECT_TRUE(run.global.LastIterationComplete);
}

TEST(CaseSource, MonteCarloDrawCapEndsARunWhoseResultsAreLost)
{
    // Served cases are never stored, so no draw is ever a recorded repeat; the source must still
    // end the run, and 10 samples are expected to stop at 15 draws, while the loop cap of 100 only
    // keeps the test from hanging.
    TOptimizationSetupObject setup = withRules({IntegerRange(1, 1000, 1)}, stMonteCarlo);
    setup.MCSize = 10;
    RunFixture run(setup);
    run.computeTotal();
    int served = 0;
    while (!run.global.LastIterationComplete && served < 100) {
        run.source->GetNextCase(run.node); // nothing is ever recorded
        ++served;
    }
    EXPECT_EQ(run.generator.GeneratedCombinations, 15);
}

TEST(CaseSource, HybridCases)
{
    // The first rule's two values each get HybridSize (3) sampled values of the second rule: 2 × 3
    // = 6 cases, all of value 1 before any of value 2.
    TOptimizationSetupObject setup =
        withRules({IntegerRange(1, 2, 1, true, true), IntegerRange(1, 1000, 1, true, false)}, stHybrid);
    setup.HybridSize = 3;
    RunFixture run(setup);
    ASSERT_TRUE(run.computeTotal());
    EXPECT_EQ(run.global.TotalCases, 6);
    const auto cases = run.Drain();
    ASSERT_EQ(cases.size(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cases[i][0], i < 3 ? QStringLiteral("1") : QStringLiteral("2"));

    // With no rule walked in full, the run is just HybridSize samples: 3 cases.
    TOptimizationSetupObject sampledOnly = withRules({IntegerRange(1, 1000, 1, true, false)}, stHybrid);
    sampledOnly.HybridSize = 3;
    RunFixture second(sampledOnly);
    second.computeTotal();
    EXPECT_EQ(second.Drain().size(), 3);
}

TEST(CaseSource, TotalCases)
{
    // Two 10-value rules make 100 combinations; at 5 % coverage and depth 5 the expected iteration
    // count is 5 and the total 25.
    TOptimizationSetupObject smart = withRules({IntegerRange(1, 10, 1), IntegerRange(1, 10, 1)}, stSmartSearch);
    smart.SmartCoverage = 5;
    smart.SmartDepth = 5;
    RunFixture run(smart);
    ASSERT_TRUE(run.computeTotal());
    EXPECT_EQ(run.global.SmartSearchIteration, 5);
    EXPECT_EQ(run.global.TotalCases, 25);

    // 100 combinations at 2.5 % is 2.5 cases: halves go to the even neighbour.
    smart.SmartCoverage = 2.5;
    RunFixture half(smart);
    ASSERT_TRUE(half.computeTotal());
    EXPECT_EQ(half.global.SmartSearchIteration, 2);

    // Eight rules of a million values each make 10^48 combinations, past 64 bits, so computeTotal
    // must report failure.
    TOptimizationSetupObject huge;
    for (int i = 0; i < 8; ++i)
        huge.AddItem(IntegerRange(1, 1000000, 1));
    RunFixture overflow(huge);
    EXPECT_FALSE(overflow.computeTotal());
}

TEST(CaseSource, ResumedRunContinuesWithTheSameCases)
{
    // 6 × 5 × 4 values (0, 3, 6, 9) give 120 combinations, the first rule walked in full and the
    // second sampled.
    auto rules = {IntegerRange(1, 6, 1, true, true), IntegerRange(1, 5, 1, true, false), IntegerRange(0, 9, 3)};
    for (int strategy : {stBruteForce, stMonteCarlo, stHybrid, stSmartSearch}) {
        TOptimizationSetupObject setup = withRules(rules, strategy);
        setup.MCSize = 60;
        setup.HybridSize = 4;
        setup.SmartCoverage = 10;
        setup.SmartDepth = 3;
        // Both fixtures use seed 777 so the random strategies draw the same sequence.
        RunFixture whole(setup, 777);
        whole.computeTotal();
        const auto expected = whole.Drain();

        RunFixture interrupted(setup, 777);
        interrupted.computeTotal();
        // Stops half way, saves and reloads the state, then drains the rest; the joined lists must
        // equal the uninterrupted run's cases.
        auto cases = interrupted.Drain(int(expected.size() / 2));
        interrupted.SaveAndReload();
        cases += interrupted.Drain();
        EXPECT_EQ(cases, expected) << "strategy " << strategy;
        // Keeps the comparison from passing on two trivially short runs.
        EXPECT_GT(expected.size(), 5) << "strategy " << strategy;
    }
}

TEST(CaseSource, CaseHandedBackAfterTheLastIsStillServed)
{
    // After the run is drained, a case handed back is still served once with dispatch true; the
    // request after it gets an empty case with dispatch false.
    RunFixture run(withRules({IntegerRange(1, 2, 1)}));
    run.computeTotal();
    run.Drain();
    ASSERT_TRUE(run.global.LastIterationComplete);
    run.global.AppendPending(row({"5"})); // a failed node's case
    bool dispatch = false;
    EXPECT_EQ(run.source->GetNextCase(run.node, dispatch), row({"5"}));
    EXPECT_TRUE(dispatch);
    EXPECT_TRUE(IsEmptyCase(run.source->GetNextCase(run.node, dispatch)));
    EXPECT_FALSE(dispatch);
}

TEST(CaseSource, RealListInEitherStorageFormGivesTheSameCases)
{
    // Files of other tools write reals with 16 decimals ("@1.1000000000000001"),
    // projects written before that with the shortest text ("@1.1"): a walk
    // finds a value's entry by its value, so both run every value.
    auto setupWith = [](int strategy, const QStringList& reals) {
        TOptimizationSetupItem list;
        list.Enable = true;
        list.Hybrid = false;
        list.OpType = otReal;
        list.OpBy = obList;
        list.OpList = reals;
        TOptimizationSetupObject setup = withRules({list, IntegerRange(1, 3, 1)}, strategy);
        setup.MCSize = 12;
        setup.HybridSize = 4;
        setup.SmartCoverage = 40;
        setup.SmartDepth = 3;
        return setup;
    };
    const QStringList shortForm = {"@1.1", "@2.2", "@3.3", "@4.4", "@5.5"};
    const QStringList fullForm = {"@1.1000000000000001", "@2.2000000000000002", "@3.2999999999999998",
                                  "@4.4000000000000004", "@5.5"};
    // Confirms that each short text converts to the full text through RealToStorage, so both lists
    // name the same doubles.
    for (int i = 0; i < fullForm.size(); ++i)
        ASSERT_EQ(TasValueFormat::RealToStorage(shortForm[i].mid(1).toDouble()), fullForm[i]);
    const struct {
        const char* name;
        int strategy;
    } strategies[] = {{"Brute Force", stBruteForce}, {"Monte Carlo", stMonteCarlo}, {"Hybrid", stHybrid},
                      {"Smart Search", stSmartSearch}};
    for (const auto& s : strategies) {
        SCOPED_TRACE(s.name);
        RunFixture shortRun(setupWith(s.strategy, shortForm));
        RunFixture fullRun(setupWith(s.strategy, fullForm));
        ASSERT_TRUE(shortRun.computeTotal());
        ASSERT_TRUE(fullRun.computeTotal());
        const QVector<QStringList> cases = fullRun.Drain();
        EXPECT_EQ(shortRun.Drain(), cases);
        QSet<QString> reals;
        for (const QStringList& c : cases) {
            EXPECT_FALSE(c.value(0).isEmpty());
            reals.insert(c.value(0));
        }
        // Brute force must reach all 5 × 3 = 15 combinations; the sampling strategies only need at
        // least 3 distinct reals.
        if (s.strategy == stBruteForce)
            EXPECT_EQ(cases.size(), 15);
        else
            EXPECT_GE(reals.size(), 3);
    }
}

// Skipping many recorded cases, the run's case source lets the event loop
// run; a run stopped meanwhile gets no case, and none is lost: the next
// request continues where the skipping stopped.
TEST(CaseSource, NextCaseYieldsWhileSkippingAndLosesNoCaseWhenTheRunStops)
{
    RunFixture run(withRules({IntegerRange(1, 10, 1)}));
    run.computeTotal();
    // Values 1 to 6 are recorded, so the source has six cases to skip before it reaches "7".
    for (int v = 1; v <= 6; ++v)
        run.results.Store(row({QByteArray::number(v).constData()}));
    quint64 clock = 0;
    int yields = 0;
    bool active = true;
    TasCaseSourceContext context = run.source->Context();
    // Every tick advances the fake clock by 100, so time passes during the skipping and the source
    // yields.
    context.TickCount = [&clock] { return clock += 100; };
    context.Yield = [&]() -> QCoro::Task<> {
        // The user suspends the run while the first yield lets events in.
        if (++yields == 1)
            active = false;
        co_return;
    };
    context.RunActive = [&active] { return active; };
    // A second source built from the changed context; the fixture's own source is not used below.
    TasCaseSource source(context);

    // The first yield turns the run off, so this request returns without a case; after resuming,
    // the next one gets "7", and the generator has counted each of the six recorded cases exactly
    // once.
    const TasServedCase stopped = QCoro::waitFor(source.NextCase(run.node));
    EXPECT_FALSE(stopped.Dispatch);
    EXPECT_EQ(yields, 1);
    active = true; // resumed
    const TasServedCase next = QCoro::waitFor(source.NextCase(run.node));
    ASSERT_TRUE(next.Dispatch);
    EXPECT_EQ(next.Values, row({"7"}));
    EXPECT_EQ(run.generator.IterationCount, 6); // every recorded case counted once
}
