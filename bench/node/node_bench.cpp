// Speed of quorvanta-node: APPREADY round trips and full case cycles
// (two values set, recalc, CHARTBUSY polled until done, snapshot, all
// statistics) against a node process on loopback, and the compute time of
// one case inside the node. The S&P 500 cases need sp500-2000.csv in
// PARAMORA_DATA_DIR, <bench dir>/../data or <bench dir>/../../data
// (scripts/fetch-data.sh).
#include "bench/support/benchnodeprocess.h"
#include "host/quorvantatcpcommand.h"
#include "node/chartcomputer.h"
#include "node/chartvalues.h"
#include "node/statisticscalculator.h"
#include "node/workspacefile.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace QuorvantaNode;

namespace {

// Looks first at PARAMORA_DATA_DIR, taken without checking for the file. Then it tries ../data and
// ../../data beside the executable, taking the first that holds the S&P 500 file. When neither
// does it still returns ../data, so haveSpx reports false.
QString dataDir()
{
    const QString fromEnv = qEnvironmentVariable("PARAMORA_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Where the node itself looks: beside the build, then at the source root.
    const QDir programDir(QCoreApplication::applicationDirPath());
    for (const char* candidate : {"../data", "../../data"}) {
        const QString path = QDir::cleanPath(programDir.filePath(QLatin1String(candidate)));
        if (QFileInfo::exists(QDir(path).filePath(TasPriceStore::SpxFileName())))
            return path;
    }
    return QDir::cleanPath(programDir.filePath(QStringLiteral("../data")));
}

bool haveSpx()
{
    return QFileInfo::exists(QDir(dataDir()).filePath(TasPriceStore::SpxFileName()));
}

void BM_AppReadyRoundTrip(benchmark::State& state)
{
    BenchNodeProcess node;
    // A port of 0 stands for a node that did not start.
    if (node.Port() == 0) {
        state.SkipWithError("quorvanta-node did not start");
        return;
    }
    TasQuorvantaTCPCommand client(QStringLiteral("127.0.0.1"), node.Port());
    // The session is opened once; each iteration is a single APPREADY request and reply.
    QCoro::waitFor(client.OpenSession());
    for (auto _ : state) {
        if (!QCoro::waitFor(client.AppReady())) {
            state.SkipWithError("APPREADY failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppReadyRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();

void BM_CaseCycle(benchmark::State& state, const QString& chart)
{
    const bool spx = chart.startsWith(QLatin1String("SPX"));
    if (spx && !haveSpx()) {
        state.SkipWithError("sp500-2000.csv absent: run scripts/fetch-data.sh first");
        return;
    }
    // Only the SPX chart gets the data folder; the synthetic chart starts its node with an empty
    // one.
    BenchNodeProcess node(spx ? dataDir() : QString());
    if (node.Port() == 0) {
        state.SkipWithError("quorvanta-node did not start");
        return;
    }
    TasQuorvantaTCPCommand client(QStringLiteral("127.0.0.1"), node.Port());
    QCoro::waitFor(client.OpenSession());
    int i = 0;
    qint64 polls = 0;
    for (auto _ : state) {
        // i changes every case so both parameters differ from the previous case. The first cycles
        // 5 to 24 and the second 30 to 79; i = 1 sets 6 and 31.
        ++i;
        // && stops at the first failed call, so later steps are not sent after a failure.
        bool ok = QCoro::waitFor(
                      client.ChartSetValue(chart, QStringLiteral("IndicatorParam1"), 0, QString::number(5 + i % 20)))
            && QCoro::waitFor(
                client.ChartSetValue(chart, QStringLiteral("IndicatorParam1"), 1, QString::number(30 + i % 50)))
            && QCoro::waitFor(client.ChartCompleteRecalc(chart));
        // busy starts true so CHARTBUSY is asked at least once. Polling stops when the node
        // reports done or a call fails, and every poll is counted.
        bool busy = true;
        while (ok && busy) {
            ok = QCoro::waitFor(client.ChartBusy(chart, busy));
            ++polls;
        }
        QVector<TasStatRecord> stats;
        ok = ok && QCoro::waitFor(client.ChartSnapshotSystemResult(chart, 1))
            && QCoro::waitFor(client.ChartGetAllStats(chart, 1, stats));
        // An empty statistics list counts as a failed cycle, as does any failed call.
        if (!ok || stats.isEmpty()) {
            state.SkipWithError("case cycle failed");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations());
    // The max keeps the division defined if the loop never ran.
    state.counters["busy_polls_per_case"] = benchmark::Counter(double(polls) / double(std::max<qint64>(1, i)));
}
// The same cycle for a chart on real prices and one on synthetic prices.
BENCHMARK_CAPTURE(BM_CaseCycle, spx, QStringLiteral("SPX MA Cross"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CaseCycle, synthetic, QStringLiteral("SYN1 MA Cross"))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// What one case costs the node itself: bar selection, signals, backtest and
// the statistics of the whole period.
void BM_ComputeCase(benchmark::State& state, const QString& symbol, const QString& kind)
{
    // Only the SPX symbol needs the file; the store is still built from dataDir for the synthetic
    // symbol.
    if (symbol == TasPriceStore::SpxSymbol() && !haveSpx()) {
        state.SkipWithError("sp500-2000.csv absent: run scripts/fetch-data.sh first");
        return;
    }
    auto store = std::make_shared<TasPriceStore>(dataDir());
    TasWorkspace workspace(store);
    TasWorkspaceFile::AddDefaultCharts(workspace);
    // The first chart of the default workspace serves as the template. Its indicator slot 1 is
    // replaced by the system under test, which is why System(1) is read below.
    TasChartDefinition chart = workspace.Find(workspace.Names().first())->Definition;
    TasChartValues values([&](const QString& s) { return store->HasSymbol(s); });
    TasIndicatorState system;
    TasChartDefinition::MakeIndicator(kind, system);
    chart.Indicators[1] = system;
    values.Set(chart, QStringLiteral("Symbol"), 0, symbol);
    const TasChartComputer computer(store);
    int i = 0;
    for (auto _ : state) {
        // ++i runs before %: i = 1 gives 6, i = 20 gives 5.
        values.Set(chart, QStringLiteral("IndicatorParam1"), 0, QString::number(5 + ++i % 20));
        const auto computation = computer.Compute(chart);
        const TasSystemRun* run = computation->System(1);
        if (!run) {
            state.SkipWithError("no system run");
            return;
        }
        // DoNotOptimize keeps the statistics pass from being dropped, so it counts in the time.
        benchmark::DoNotOptimize(TasStatisticsCalculator::Compute(run->Result));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_ComputeCase, spx_ma_cross, QStringLiteral("SPX"), QStringLiteral("MACross"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputeCase, spx_rsi_reversal, QStringLiteral("SPX"), QStringLiteral("RSIReversal"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputeCase, spx_channel_breakout, QStringLiteral("SPX"), QStringLiteral("ChannelBreakout"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_ComputeCase, syn1_ma_cross, QStringLiteral("SYN1"), QStringLiteral("MACross"))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Arguments left over after Initialize are reported and end the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
