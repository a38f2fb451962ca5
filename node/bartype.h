#pragma once

#include <QString>

namespace QuorvantaNode {

// The bar type of a data series. Only daily data exists, so the types are
// daily, weekly and monthly bars, each in multiples (3 = three days, weeks
// or months to a bar).
struct TasBarType {
    enum class Unit { Daily, Weekly, Monthly };

    Unit BarUnit = Unit::Daily;
    int Multiple = 1;

    // Reads "**BarTypeDaily,1,0,2", "**BarTypeWeekly,...", "**BarTypeMonthly,..."
    // or the plain words "Daily", "Weekly", "Monthly". Returns false (out
    // unchanged) for intraday types (tick, second, minute, hour), for a
    // multiple outside 1..1000 and for anything else.
    static bool Parse(const QString& text, TasBarType& out);
    // The composite form, e.g. "**BarTypeWeekly,1,0,2".
    QString ToText() const;
    // Bars per year, for annualising.
    double PeriodsPerYear() const;

    friend bool operator==(const TasBarType&, const TasBarType&) = default;
};

} // namespace QuorvantaNode
