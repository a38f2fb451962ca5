// What a user of the result grids waits for, at 10k, 100k and 1M rows (5
// rules, 25 statistics): the first rows of All Results shown, a jump to the
// last rows (in table order and sorted by a statistic), a sort by a
// statistic and a Quick Query criterion applied. Each operation starts from
// a freshly opened model, runs the statements it needs and formats every
// cell of the 40 rows a grid shows.
//
// The tables are those of bench_results (see benchfixture.h).

#include "benchfixture.h"

#include "results/resulttablemodel.h"
#include "results/statlookup.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>

using namespace benchfixture;

namespace {

constexpr int VisibleRows = 40;

const QString AllResults = QStringLiteral("Select  cb.* FROM OpResult cb");
const QString Sorted = QStringLiteral("Select  cb.* FROM OpResult cb Order By ClosedNetProfit DESC");
const QString Criterion = QStringLiteral("Select  cb.* FROM OpResult cb Where ClosedNetProfit >= 0");

// Reads every cell of rows first .. first + VisibleRows - 1 as a grid paints
// them; false when a row is missing.
bool ShowRows(const TasResultTableModel& model, int first)
{
    if (model.rowCount() < first + VisibleRows)
        return false;
    for (int r = first; r < first + VisibleRows; ++r)
        for (int c = 0; c < model.columnCount(); ++c) {
            const QVariant text = model.data(model.index(r, c));
            const QVariant colour = model.data(model.index(r, c), TasResultTableModel::CellColourRole);
            benchmark::DoNotOptimize(text);
            benchmark::DoNotOptimize(colour);
        }
    return !model.data(model.index(first + VisibleRows - 1, 0)).toString().isEmpty();
}

using Step = std::function<bool(TasResultsDatabase&, TasResultTableModel&)>;

// Runs one timed operation per iteration on a fresh model: prepare
// (untimed), then act.
void Measure(benchmark::State& state, const Step& prepare, const Step& act)
{
    const qint64 rows = state.range(0);
    TasResultsDatabase db;
    if (const QString failed = OpenFixture(db, rows, false); !failed.isEmpty()) {
        state.SkipWithError(failed.toUtf8().constData());
        return;
    }
    db.StatVisibility().Fill(db.Schema().Statistics(), false);
    // The index of the sort and filter column is made first (as the first
    // sort by it makes it, see bench_results FirstSortMakesTheIndex): the
    // views are timed once it exists.
    const int column = db.Schema().IndexOf(QStringLiteral("ClosedNetProfit"));
    const bool hadIndex = db.HasColumnIndex(column);
    db.EnsureColumnIndexes({column});
    TasStatLookup lookup;
    lookup.Rebuild(db.StatVisibility());
    for (auto _ : state) {
        TasResultTableModel model;
        model.SetLookup(&lookup);
        model.SetLocale(QLocale::c());
        if (prepare && !prepare(db, model)) {
            state.SkipWithError("the query failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const bool shown = act(db, model);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (!shown) {
            state.SkipWithError("the rows were not shown");
            break;
        }
    }
    db.CloseResults();
    if (!hadIndex)
        DropColumnIndex(Fixture(rows, false), column);
}

Step Open(const QString& sql)
{
    return [sql](TasResultsDatabase& db, TasResultTableModel& model) { return model.SetQuery(&db, sql); };
}

Step OpenAndShowFirst(const QString& sql)
{
    return [sql](TasResultsDatabase& db, TasResultTableModel& model) {
        return model.SetQuery(&db, sql) && ShowRows(model, 0);
    };
}

bool ShowLast(TasResultsDatabase&, TasResultTableModel& model)
{
    return ShowRows(model, model.rowCount() - VisibleRows);
}

void FirstRowsShown(benchmark::State& state)
{
    Measure(state, {}, OpenAndShowFirst(AllResults));
}

void ScrollToEnd(benchmark::State& state)
{
    Measure(state, Open(AllResults), ShowLast);
}

void ScrollToEndSorted(benchmark::State& state)
{
    Measure(state, Open(Sorted), ShowLast);
}

void SortByStatistic(benchmark::State& state)
{
    Measure(state, Open(AllResults), OpenAndShowFirst(Sorted));
}

void QuickQueryCriterion(benchmark::State& state)
{
    Measure(state, Open(AllResults), OpenAndShowFirst(Criterion));
}

} // namespace

#define PM_VIEW_BENCHMARK(name)                                                                                     \
    BENCHMARK(name)->ArgNames({"rows"})->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(              \
        benchmark::kMillisecond)

PM_VIEW_BENCHMARK(FirstRowsShown);
PM_VIEW_BENCHMARK(ScrollToEnd);
PM_VIEW_BENCHMARK(ScrollToEndSorted);
PM_VIEW_BENCHMARK(SortByStatistic);
PM_VIEW_BENCHMARK(QuickQueryCriterion);

BENCHMARK_MAIN();
