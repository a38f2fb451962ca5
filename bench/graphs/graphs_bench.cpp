// What a user of the graphs waits for after "Update", at 10k, 100k and 1M
// rows (5 rules, 25 statistics): the heat map of ClosedNetProfit over two
// rules (13 x 97 cells) and the 2D line over one rule (97 points), each
// walked from the view's statement, gridded and drawn into an 800 x 600
// picture by the graph frames themselves. The tables are those of
// bench_results (see benchfixture.h). Runs offscreen.

#include "../results/benchfixture.h"

#include "gui/graphs/graph2dframe.h"
#include "gui/graphs/graph3dframe.h"
#include "gui/graphs/graphplot.h"

#include <QApplication>
#include <QComboBox>

#include <benchmark/benchmark.h>

using namespace benchfixture;

namespace {

const QString AllResults = QStringLiteral("Select  cb.* FROM OpResult cb");

TasGraphServices ServicesOver(TasResultsDatabase& db, qint64 rows)
{
    TasGraphServices services;
    services.Database = [&db] { return &db; };
    services.Format = TasValueFormat(QLocale::c());
    services.QueryNames = [] { return QStringList{QStringLiteral("All Results")}; };
    services.ResolveView = [rows](const QString&) { return TasGraphServices::View{true, AllResults, rows}; };
    services.RuleAliases = [] { return QStringList{QString(), QString(), QString(), QString(), QString()}; };
    services.RuleKinds = [] { return Setup(false).RuleKinds; };
    services.VisibleColumns = [] { return QStringList{QStringLiteral("ClosedNetProfit")}; };
    return services;
}

void Select(QWidget* frame, const char* name, int index)
{
    frame->findChild<QComboBox*>(QLatin1String(name))->setCurrentIndex(index);
}

void BM_HeatMap(benchmark::State& state)
{
    TasResultsDatabase db;
    const QString error = OpenFixture(db, state.range(0), false);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    TGraph3DFrame frame(ServicesOver(db, state.range(0)));
    frame.resize(800, 660);
    frame.RefreshChoices();
    Select(&frame, "CB_3DPlot_X", 2);
    Select(&frame, "CB_3DPlot_Y", 1);
    for (auto _ : state) {
        frame.Draw3D(true);
        benchmark::DoNotOptimize(frame.Chart()->toPixmap(800, 600));
    }
    if (!frame.Data() || frame.Data()->PlotSet() != state.range(0))
        state.SkipWithError("not every row was plotted");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Line2D(benchmark::State& state)
{
    TasResultsDatabase db;
    const QString error = OpenFixture(db, state.range(0), false);
    if (!error.isEmpty()) {
        state.SkipWithError(error.toUtf8().constData());
        return;
    }
    TGraph2DFrame frame(ServicesOver(db, state.range(0)));
    frame.resize(800, 660);
    frame.RefreshChoices();
    Select(&frame, "CB_2DPlot_X", 1);
    for (auto _ : state) {
        frame.DrawGraph();
        benchmark::DoNotOptimize(frame.Chart()->toPixmap(800, 600));
    }
    if (frame.Chart()->graphCount() != 1 || frame.Chart()->graph(0)->dataCount() != 97)
        state.SkipWithError("the line is not whole");
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_HeatMap)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Line2D)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
