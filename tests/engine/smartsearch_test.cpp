/*
 * Runs TasSmartSearch through RunFixture, which serves cases from a TasCaseSource and stores each
 * served case at once as a result. Each setup pairs two integer rules of 1..10 with a depth,
 * coverage, pick count and neighbour setting. computeTotal must run before draining, since it
 * fills the global state the source reads. The tests follow the generator's SmartSearchState and
 * the log from the initial random cases into the iterations that rank stored rows and make
 * neighbours from them, and check early completion, neighbour wrapping and where the ranking query
 * text comes from.
 */
#include "engine/smartsearch.h"
#include "tests/engine/runfixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two rules of ten values each give 100 combinations for every setup built here.
TOptimizationSetupObject smartSetup(int depth, double coverage, int picks, int neighbour = 2)
{
    TOptimizationSetupObject setup;
    setup.Strategy = stSmartSearch;
    setup.SmartDepth = depth;
    setup.SmartCoverage = coverage;
    setup.SmartPicks = picks;
    setup.SmartNeighbour = neighbour;
    setup.AddItem(IntegerRange(1, 10, 1));
    setup.AddItem(IntegerRange(1, 10, 1));
    return setup;
}

} // namespace

TEST(SmartSearch, IterationMakesPicksPerRowUntilC)
{
    // Five initial random cases come first, and SmartSearchState 1 marks that phase.
    RunFixture run(smartSetup(5, 5, 2));
    ASSERT_TRUE(run.computeTotal());
    ASSERT_EQ(run.global.SmartSearchIteration, 5);
    const auto random = run.Drain(5);
    ASSERT_EQ(random.size(), 5);
    EXPECT_EQ(run.generator.SmartSearchState, 1);
    EXPECT_EQ(run.log.first(), QStringLiteral("Smart Search - initial cases to consider = 5"));

    // The first iteration: two neighbours from each of the first three rows
    // (C is compared only after a row's neighbours are made): 6 new cases,
    // one served at once and five left pending.
    const QStringList first = run.source->GetNextCase(run.node);
    EXPECT_FALSE(IsEmptyCase(first));
    EXPECT_EQ(run.global.PendingCount(), 5);
    EXPECT_EQ(run.log.last(), QStringLiteral("Smart Search - iteration 2, cases to consider = 6"));
    EXPECT_EQ(run.global.SmartSearchLastID, 5);
    EXPECT_EQ(run.generator.SmartSearchState, 2);
    EXPECT_EQ(run.results.RankingQueries.last(), TasSmartSearch::DefaultRanking());
}

TEST(SmartSearch, RunEndsEarlyWithoutNewRows)
{
    // With no picks an iteration makes no new rows, so the run completes early.
    RunFixture noPicks(smartSetup(5, 5, 0));
    noPicks.computeTotal();
    noPicks.Drain();
    EXPECT_TRUE(noPicks.global.LastIterationComplete);
    EXPECT_EQ(noPicks.log.last(), QStringLiteral("Smart Search - no new cases to consider, early completion"));

    RunFixture seen(smartSetup(5, 5, 2));
    seen.computeTotal();
    seen.Drain(5);
    seen.global.SmartSearchLastID = 1000; // every row was seen by an earlier iteration
    EXPECT_TRUE(IsEmptyCase(seen.source->GetNextCase(seen.node)));
    EXPECT_TRUE(seen.global.LastIterationComplete);
}

TEST(SmartSearch, DepthAndCoverageOfZeroCompleteAtOnce)
{
    // A depth of 0, or a coverage that gives no initial cases, leaves nothing to serve and marks
    // the run complete at once.
    for (auto setup : {smartSetup(0, 5, 2), smartSetup(5, 0.1, 2)}) {
        RunFixture run(setup);
        ASSERT_TRUE(run.computeTotal());
        EXPECT_EQ(run.global.TotalCases, 0);
        EXPECT_TRUE(run.Drain().isEmpty());
        EXPECT_TRUE(run.global.LastIterationComplete);
    }
}

TEST(SmartSearch, FullRunStopsAfterDepthIterations)
{
    // Depth 3 bounds the iterations: the state stays between 1 and 4, and at least ten cases are
    // served.
    RunFixture run(smartSetup(3, 10, 2));
    run.computeTotal();
    const auto cases = run.Drain();
    EXPECT_TRUE(run.global.LastIterationComplete);
    EXPECT_GE(run.generator.SmartSearchState, 1);
    EXPECT_LE(run.generator.SmartSearchState, 4);
    EXPECT_GE(cases.size(), 10);
}

TEST(SmartSearch, NeighboursWrapAndKeepUnknownValues)
{
    // A neighbour setting of 5 on the three-value first rule must still land inside 1..3.
    // Neighbour draws from the random generator, so 200 calls test the bounds.
    TOptimizationSetupObject setup = smartSetup(5, 5, 2, 5);
    setup.ClearItems();
    setup.AddItem(IntegerRange(1, 3, 1));
    setup.AddItem(IntegerRange(1, 3, 1, false));
    setup.AddItem(IntegerRange(10, 30, 10));
    RunFixture run(setup);
    TasSmartSearch search(*run.source);
    for (int i = 0; i < 200; ++i) {
        const QStringList n = search.Neighbour({QStringLiteral("2"), QStringLiteral("9"), QStringLiteral("99")});
        EXPECT_TRUE(n[0] == QLatin1String("1") || n[0] == QLatin1String("2") || n[0] == QLatin1String("3")) << n[0].toStdString();
        EXPECT_EQ(n[1], QStringLiteral("9"));  // disabled rule keeps the picked value
        EXPECT_EQ(n[2], QStringLiteral("99")); // not in the sequence: kept
    }
}

TEST(SmartSearch, RankingTextFromStrategyFile)
{
    // The file name is looked up in StrategyDirectory; a missing file and a name with a parent
    // step both give the default ranking text.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("best.sql")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Select cb.* From OpResult cb Order By NetProfit DESC");
    file.close();
    TOptimizationSetupObject setup = smartSetup(5, 5, 2);
    for (const auto& [name, expected] :
         {std::pair{"best.sql", "Select cb.* From OpResult cb Order By NetProfit DESC"},
          std::pair{"missing.sql", "Select cb.* From OpResult cb Order By ClosedNetProfit DESC"},
          std::pair{"../best.sql", "Select cb.* From OpResult cb Order By ClosedNetProfit DESC"}}) {
        setup.SmartStrategy = QLatin1String(name);
        RunFixture run(setup);
        // The fixture's source has no strategy directory, so a second source is built from a copy
        // of its context with the temporary directory set.
        TasCaseSourceContext context = run.source->Context();
        context.StrategyDirectory = dir.path();
        TasCaseSource source(context);
        EXPECT_EQ(TasSmartSearch(source).RankingText(), QLatin1String(expected)) << name;
    }
}
