#pragma once

#include "node/chartcomputation.h"
#include "node/chartdefinition.h"
#include "node/pricestore.h"

#include <memory>

namespace QuorvantaNode {

// Computes a chart: selects the bars of its primary series and runs every
// trading system on them. Safe to call from any thread; the definition is
// taken by value and the price store is thread-safe.
class TasChartComputer final {
public:
    explicit TasChartComputer(std::shared_ptr<const TasPriceStore> store);

    // Never null. A chart without data series or without data for its
    // primary symbol gives a computation with Error set.
    std::shared_ptr<const TasChartComputation> Compute(const TasChartDefinition& chart) const;
    // The bars the chart's systems trade (selected, resampled and
    // superposed) and their bars a year; false with error set when they
    // cannot be had.
    bool Bars(const TasChartDefinition& chart, TasPriceBars& bars, double& periodsPerYear, QString& error) const;

private:
    std::shared_ptr<const TasPriceStore> m_store;
};

} // namespace QuorvantaNode
