/*
 * Turns a chart definition into a computation. The primary series' daily bars are loaded,
 * filtered, resampled and superposed, and then each indicator whose catalog kind is a trading
 * system is backtested on them. Bars does the first part and can also be called alone. Compute
 * records Bars' error in the result and returns before any system runs.
 */
#include "node/chartcomputer.h"

#include "node/backtester.h"
#include "node/barselection.h"
#include "node/indicatorcatalog.h"
#include "node/superpositionbars.h"

namespace QuorvantaNode {

TasChartComputer::TasChartComputer(std::shared_ptr<const TasPriceStore> store)
    : m_store(std::move(store))
{
}

bool TasChartComputer::Bars(
    const TasChartDefinition& chart, TasPriceBars& bars, double& periodsPerYear, QString& error) const
{
    if (chart.Series.isEmpty()) {
        error = QStringLiteral("the chart has no data series");
        return false;
    }
    const TasDataSeries& primary = chart.Series.first();
    const std::shared_ptr<const TasPriceBars> daily = m_store->Load(primary.Symbol, error);
    // Load's error text is passed on unchanged.
    if (!daily)
        return false;
    TasSuperPosition superPosition;
    if (!TasSuperPosition::Parse(primary.SuperPosition, superPosition)) {
        error = QStringLiteral("the superposition %1 cannot be built").arg(primary.SuperPosition);
        return false;
    }
    if (!TasSuperPositionBars::Build(
            TasBarSelection::Select(*daily, chart.Settings, primary.BarType), superPosition, bars, error))
        return false;
    // Without a superposition the rate follows the bar type alone; otherwise it is derived from
    // the built bars, starting from the bar type's rate.
    periodsPerYear = superPosition.IsNone()
        ? primary.BarType.PeriodsPerYear()
        : TasSuperPositionBars::PeriodsPerYear(bars, primary.BarType.PeriodsPerYear());
    return true;
}

std::shared_ptr<const TasChartComputation> TasChartComputer::Compute(const TasChartDefinition& chart) const
{
    auto computation = std::make_shared<TasChartComputation>();
    TasPriceBars bars;
    double periodsPerYear = 0.0;
    if (!Bars(chart, bars, periodsPerYear, computation->Error))
        return computation;
    computation->BarCount = int(bars.size());
    for (int i = 0; i < chart.Indicators.size(); ++i) {
        const TasIndicatorState& indicator = chart.Indicators[i];
        const TasIndicatorKind* kind = TasIndicatorCatalog::Find(indicator.Kind);
        if (!kind || !kind->IsSystem())
            continue;
        int first = 0;
        // first 0 and last -1 describe an empty period until TradingPeriod sets them.
        int last = -1;
        TasBarSelection::TradingPeriod(bars, indicator.SystemStart, indicator.SystemEnd, first, last);
        TasSystemRun run;
        run.Result = TasBacktester::Run(bars, kind->ComputeSignals(bars, indicator.Values), indicator.System, first,
            last, periodsPerYear);
        if (first <= last) {
            run.FirstDate = bars[first].Date;
            run.LastDate = bars[last].Date;
        }
        run.Warnings = kind->NeverTrades(int(bars.size()), indicator.Values);
        // Runs are keyed by the indicator's position in chart.Indicators, so non-system indicators
        // leave gaps in the keys.
        computation->Systems.insert(i, run);
    }
    return computation;
}

} // namespace QuorvantaNode
