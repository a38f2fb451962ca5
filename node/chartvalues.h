#pragma once

#include "node/chartdefinition.h"

#include <QString>

#include <functional>

namespace QuorvantaNode {

// Reads and writes the named values of a chart definition
// (CHARTGETVALUE / CHARTSETVALUE): "IndicatorParam<i>", "IndicatorSystem<i>",
// "Symbol", "BarType", "SuperPos", "DaysToLoad", "PredefinedTimeFrame",
// "CustomizedTimeFrame", "LastDate", "CalendarDate", "SystemStartDate",
// "SystemEndDate", "IndicatorIsSystem", "DataCount", "DataName". Names
// compare without regard to case. Values that depend on a computation
// ("SystemFirstDate", "SystemLastDate") are not here.
class TasChartValues final {
public:
    using SymbolCheck = std::function<bool(const QString&)>;

    // symbolKnown decides which symbols "Symbol" accepts.
    explicit TasChartValues(SymbolCheck symbolKnown);

    // Returns false when the name or index does not exist on the chart.
    static bool Get(const TasChartDefinition& chart, const QString& name, int index, QString& value);
    // Returns false and leaves the chart unchanged when the name or index
    // does not exist, the value is read-only, or the text cannot be honoured.
    bool Set(TasChartDefinition& chart, const QString& name, int index, const QString& text) const;

    // Predefined time frames: "Default" and "Regular Session" keep every day,
    // "No Mondays" and "No Fridays" leave out that weekday.
    static QStringList PredefinedTimeFrames();
    // Whether a day is shown under the chart's time frame settings.
    static bool DayShown(const TasChartSettings& settings, const QDate& day);

private:
    SymbolCheck m_symbolKnown;
};

} // namespace QuorvantaNode
