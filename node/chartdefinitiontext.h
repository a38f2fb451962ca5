#pragma once

#include "node/chartdefinition.h"
#include "node/chartvalues.h"

#include <QString>
#include <QStringList>

namespace QuorvantaNode {

// The text form of a chart definition, as APPGETWINDOW sends it and
// APPSYNCWINDOW and workspace files take it: "name=value" lines, the first
// being "QuorvantaChart=1", then the chart settings, the data series and the
// indicators, every value in the form CHARTGETVALUE reports it.
class TasChartDefinitionText final {
public:
    static QStringList ToLines(const TasChartDefinition& chart);
    // Returns false and sets error when a line is malformed, a key is
    // missing, unknown or repeated, or a value is refused (symbols by
    // values' symbol check); chart is replaced only on success.
    static bool FromLines(
        const QStringList& lines, const TasChartValues& values, TasChartDefinition& chart, QString& error);

    static QString HeaderLine() { return QStringLiteral("QuorvantaChart=1"); }
};

} // namespace QuorvantaNode
