// What one read-back of a case's values costs, against a quorvanta-node
// process on loopback: right before and right after its statistics, every
// case reads back the values it gave the chart (one CHARTINDICATORPARAMS per
// indicator, one CHARTGETVALUE per other rule) and compares them. Two
// setups: two parameters of one indicator (one exchange, the run-speed
// benchmark's case), and those plus a trading-system setting (two
// exchanges). Real time is the wait a case adds; CPU time is the
// optimizer's own (the node is another process).
#include "bench/support/benchnodeprocess.h"
#include "host/quorvantatcpcommand.h"
#include "run/casereadback.h"

#include <benchmark/benchmark.h>

#include <QCoroTask>

#include <QCoreApplication>

namespace {

const QString Chart = QStringLiteral("SYN1 MA Cross");

TOptimizationSetupItem parameter(int index)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemType = itIndicator;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QString::number(index);
    rule.OpType = otInteger;
    return rule;
}

void BM_ReadBack(benchmark::State& state, bool withSetting)
{
    BenchNodeProcess node;
    if (node.Port() == 0) {
        state.SkipWithError("quorvanta-node did not start");
        return;
    }
    TOptimizationSetupObject setup;
    setup.Chart = Chart;
    setup.AddItem(parameter(0));
    setup.AddItem(parameter(1));
    TOptimizationStateArray values = { QStringLiteral("12"), QStringLiteral("55") };
    if (withSetting) {
        TOptimizationSetupItem capital;
        capital.Enable = true;
        capital.ItemType = itIndicator;
        capital.ItemId = QStringLiteral("1");
        capital.Property = QStringLiteral("System");
        capital.PropertyId = QStringLiteral("0");
        capital.OpType = otReal;
        setup.AddItem(capital);
        values.append(QStringLiteral("50000"));
    }
    TasQuorvantaTCPCommand client(QStringLiteral("127.0.0.1"), node.Port());
    QCoro::waitFor(client.OpenSession());
    for (int i = 0; i < setup.ItemCount(); ++i)
        QCoro::waitFor(setup.Item(i)->ApplyValue(client, Chart, values[i]));
    TasCaseReadBack readBack(setup, TasValueFormat(QLocale::c()));
    for (auto _ : state) {
        const TasCaseReadBack::Outcome outcome = QCoro::waitFor(readBack.Check(client, Chart, values, QStringLiteral("node")));
        if (outcome.Result != TasCaseReadBack::Outcome::Kind::Held) {
            state.SkipWithError("the chart did not hold the values");
            return;
        }
    }
    state.counters["exchanges"] = readBack.ExchangeCount();
}
BENCHMARK_CAPTURE(BM_ReadBack, TwoParameters, false)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_CAPTURE(BM_ReadBack, TwoParametersAndASetting, true)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
