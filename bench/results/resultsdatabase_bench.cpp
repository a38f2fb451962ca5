// Cost of recording results as the table grows: FindCase + StoreResult per
// case, with a commit every so many run ticks, and the ranking query of Smart
// Search.
//
// Tables of 10k, 100k and 1M rows (5 rules, 25 statistics, walk-forward off
// and on) are built once in bulk and kept in $PARAMORA_BENCH_DATA (default:
// <temp>/paramora-bench-results); each run trims its table back to its size.
// Arguments of StoreAndFind: rows, walk-forward, page cache in MiB, run ticks
// per commit (4 cases a tick; 1: a commit every tick, as runs did before
// they committed on time; 32: about a second of a run at 16 nodes).

#include "benchfixture.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>

using namespace benchfixture;

namespace {

constexpr int CasesPerTick = 4;
constexpr int WarmUpTicks = 50;

void StoreAndFind(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const bool walkForward = state.range(1) != 0;
    const int ticksPerCommit = int(qMax<qint64>(1, state.range(3)));
    const TasValueFormat format(QLocale::c());
    TasResultsDatabase db;
    if (const QString failed = OpenFixture(db, rows, walkForward, int(state.range(2)) * 1024); !failed.isEmpty()) {
        state.SkipWithError(failed.toUtf8().constData());
        return;
    }
    std::mt19937_64 random(7);
    qint64 next = db.LastResultId() + 1;
    qint64 failures = 0;
    int ticks = 0;
    auto tick = [&] {
        for (int c = 0; c < CasesPerTick; ++c, ++next) {
            const QStringList values = CaseValues(format, next);
            const QVector<TasStatRecord> statistics = RandomStatistics(random);
            bool found = false;
            qint64 id = 0;
            db.FindCase(values, found, id);
            if (found || db.StoreResult(values, statistics, &statistics) != TasStoreOutcome::Stored)
                ++failures;
        }
        if (++ticks % ticksPerCommit == 0)
            db.CommitPending();
    };
    for (int t = 0; t < WarmUpTicks; ++t)
        tick();
    // The longest tick shows the pause a checkpoint puts into the main
    // thread.
    double longestTick = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        longestTick = std::max(longestTick,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    db.CommitPending();
    if (failures)
        state.SkipWithError("a case was not stored");
    state.counters["longest_tick_ms"] = longestTick;
    state.counters["per_case"] =
        benchmark::Counter(double(state.iterations() * CasesPerTick), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["indexes_made"] = db.ColumnIndexesMade();
    db.CloseResults();
    Fixture(rows, walkForward);
}

// The first sort by a column of a table that has no index for it: the index
// is made (with progress told) and the first 100 rows read.
void FirstSortMakesTheIndex(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const QString sql = QStringLiteral("Select Top 100 cb.* From OpResult cb Order By NetProfit DESC");
    int column = -1;
    int told = 0;
    // The last figure told before the end: how near the estimate comes.
    int reached = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TasResultsDatabase db;
        if (const QString failed = OpenFixture(db, rows, false); !failed.isEmpty()) {
            state.SkipWithError(failed.toUtf8().constData());
            return;
        }
        TasResultsCallbacks callbacks;
        callbacks.IndexProgress = [&told, &reached](const QString&, int permille) {
            ++told;
            if (permille < 1000)
                reached = permille;
        };
        db.SetCallbacks(callbacks);
        column = db.Schema().IndexOf(QStringLiteral("NetProfit"));
        state.ResumeTiming();
        QStringList columns;
        QVector<QStringList> result;
        if (!db.Query(sql, columns, result) || result.size() != 100 || db.ColumnIndexesMade() != 1) {
            state.SkipWithError("query failed or made no index");
            break;
        }
        state.PauseTiming();
        db.CloseResults();
        DropColumnIndex(Fixture(rows, false), column);
        state.ResumeTiming();
    }
    state.counters["progress_calls"] = benchmark::Counter(told, benchmark::Counter::kAvgIterations);
    state.counters["last_permille"] = reached;
}

void RankingQuery(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    TasResultsDatabase db;
    if (const QString failed = OpenFixture(db, rows, false); !failed.isEmpty()) {
        state.SkipWithError(failed.toUtf8().constData());
        return;
    }
    const QString sql = QStringLiteral("Select Top 100 cb.* From OpResult cb Order By ClosedNetProfit DESC");
    // The first query makes the column's index (FirstSortMakesTheIndex);
    // the ranking then runs on it, as on tables that had every index.
    const int column = db.Schema().IndexOf(QStringLiteral("ClosedNetProfit"));
    const bool hadIndex = db.HasColumnIndex(column);
    {
        QStringList columns;
        QVector<QStringList> result;
        db.Query(sql, columns, result);
    }
    for (auto _ : state) {
        QStringList columns;
        QVector<QStringList> result;
        if (!db.Query(sql, columns, result) || result.size() != 100) {
            state.SkipWithError("query failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    db.CloseResults();
    if (!hadIndex)
        DropColumnIndex(Fixture(rows, false), column);
}

} // namespace

BENCHMARK(StoreAndFind)
    ->ArgNames({"rows", "wf", "cacheMiB", "ticksPerCommit"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {64}, {32}})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// A commit every tick, as runs committed before.
BENCHMARK(StoreAndFind)
    ->ArgNames({"rows", "wf", "cacheMiB", "ticksPerCommit"})
    ->ArgsProduct({{10000, 1000000}, {0}, {64}, {1}})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The page cache at the largest size: rows are found and their key pages
// read through it.
BENCHMARK(StoreAndFind)
    ->ArgNames({"rows", "wf", "cacheMiB", "ticksPerCommit"})
    ->ArgsProduct({{1000000}, {0}, {8, 256}, {32}})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(FirstSortMakesTheIndex)->ArgNames({"rows"})->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(RankingQuery)->ArgNames({"rows"})->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
