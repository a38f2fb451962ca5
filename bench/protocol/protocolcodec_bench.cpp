// What the optimizer spends on the statistics reply of one case: the Base64
// line as it arrives, decoded into name=value lines and read into records.
// Argument: the number of statistics the trading system reports.
#include "host/protocol/protocolcodec.h"

#include <benchmark/benchmark.h>

using namespace QuorvantaProtocol;

namespace {

QByteArray statisticsReply(int count)
{
    QVector<TasStatRecord> stats;
    for (int i = 0; i < count; ++i)
        // Ratios and averages carry all 17 significant digits.
        stats.append({QStringLiteral("Statistic %1").arg(i), 1234.5 / (i + 7), -0.25 * i / 3, i / 9.0, i % 5});
    return EncodeStatistics(stats);
}

void BM_DecodeStatistics(benchmark::State& state)
{
    const int count = int(state.range(0));
    const QByteArray reply = statisticsReply(count);
    QVector<TasStatRecord> stats;
    for (auto _ : state) {
        QByteArray decoded;
        if (!Base64Decode(reply, decoded) || !DecodeStatistics(KeyValueText(decoded), stats)
            || stats.size() != count) {
            state.SkipWithError("the reply did not decode");
            return;
        }
        benchmark::DoNotOptimize(stats.data());
    }
    state.counters["per_statistic"] = benchmark::Counter(double(state.iterations()) * count,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DecodeStatistics)->Arg(15)->Arg(45)->Arg(150)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
