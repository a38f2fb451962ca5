// GetNextCase over a Brute Force run whose first 100,000 cases are already
// recorded in the results database: the case source skips them one lookup
// at a time. Reports the time of that one call and the skipped cases per
// second.

#include "engine/casesource.h"
#include "results/databaseresultsstore.h"
#include "results/resultsdatabase.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Two rules of 1,000 values each give 1,000,000 cases. The first 100,000 cover every first-rule
// value for second-rule values 0 to 99.
constexpr int Recorded = 100000;

TOptimizationSetupItem rangeRule(int last)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.OpType = otInteger;
    rule.OpBy = obRange;
    rule.OpStart = QStringLiteral("0");
    rule.OpLast = QString::number(last);
    rule.OpInc = QStringLiteral("1");
    return rule;
}

// Built once and read by every iteration. Member order matters: the temporary folder exists before
// the database paths point into it. The store is built over the database and declared after it, so
// it is destroyed first.
struct RecordedRun {
    QTemporaryDir dir;
    TOptimizationSetupObject setup;
    TasValueFormat format{QLocale::c()};
    std::unique_ptr<TasSetupSequences> sequences;
    TasResultsDatabase database;
    std::unique_ptr<TasDatabaseResultsStore> store;

    RecordedRun()
    {
        setup.AddItem(rangeRule(999));
        setup.AddItem(rangeRule(999));
        sequences = std::make_unique<TasSetupSequences>(setup, format);
        database.SetWorkingPath(dir.filePath(QStringLiteral("w.adb")));
        database.SetProjectPath(dir.filePath(QStringLiteral("p.adb")));
        database.SetValueFormat(format);
        TasResultsSetup resultsSetup;
        resultsSetup.Loaded = true;
        resultsSetup.RuleKinds = {otInteger, otInteger};
        database.SetSetup(resultsSetup);
        database.OpenResults(true, false);
        store = std::make_unique<TasDatabaseResultsStore>(database);
        // The first Brute Force cases: the first rule fastest.
        const QVector<TasStatRecord> stats = {TasStatRecord{QStringLiteral("ClosedNetProfit"), 1, 1, 0, 0}};
        for (int i = 0; i < Recorded; ++i) {
            // The first rule varies fastest: i = 1234 stores {"234", "1"}. Pending rows are
            // committed every 5,000 and once more after the loop.
            store->StoreResult({QString::number(i % 1000), QString::number(i / 1000)}, stats, nullptr);
            if (i % 5000 == 4999)
                database.CommitPending();
        }
        database.CommitPending();
    }
};

void GetNextCaseSkippingRecorded(benchmark::State& state)
{
    // Static, so the 100,000 rows are written once, outside any timed part.
    static RecordedRun run;
    for (auto _ : state) {
        // Each iteration gets fresh state objects so GetNextCase starts again from the first case;
        // only that one call is timed.
        state.PauseTiming();
        TOptimizationGlobalStateObject global;
        TOptimizationStateObject generator;
        generator.ResetFromSetup(run.setup);
        TOptimizationStateObject node;
        TasRandomGenerator random(1);
        TasCaseSourceContext context;
        context.Setup = &run.setup;
        context.Sequences = run.sequences.get();
        context.Global = &global;
        context.Generator = &generator;
        context.Random = &random;
        context.Results = run.store.get();
        // Fills the global state from the setup and sequences before the case source is built over
        // the context.
        TasCaseSource::ComputeTotalCases(run.setup, *run.sequences, global);
        TasCaseSource source(context);
        state.ResumeTiming();
        bool dispatch = false;
        const QStringList values = source.GetNextCase(node, dispatch);
        benchmark::DoNotOptimize(values);
        // After skipping every recorded case, the next one is number 100,000: first rule 0, second
        // rule 100.
        if (!dispatch || node.IterationCount != Recorded || values.value(1) != QLatin1String("100"))
            state.SkipWithError("the case source did not skip the recorded cases");
    }
    // An iteration-invariant rate multiplies the 100,000 by the iterations and divides by the
    // elapsed time, giving skipped cases per second.
    state.counters["skipped_per_s"] = benchmark::Counter(double(Recorded), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(GetNextCaseSkippingRecorded)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
