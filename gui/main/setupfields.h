#pragma once

#include "engine/datetime.h"

#include <QLocale>
#include <QString>

// How the Setup tab's text fields and date pickers turn into setup fields
// and back.
namespace SetupFields {

// A number field as a decimal integer (blanks around it allowed), or
// fallback when the text is no such number.
qint64 Count(const QString& text, qint64 fallback);
// The Smart Search coverage: a real in the user's locale, 5.0 when the text
// does not read as one.
double Coverage(const QString& text, const QLocale& locale);
QString CoverageText(double coverage, const QLocale& locale);
// The date a picker shows for a date-time field: its day, or today for 0.
QDate PickerDate(TDateTime value, const QDate& today);

} // namespace SetupFields

// Which of the Setup tab's dependent controls are enabled for the choices
// of its radio groups.
struct TasSetupEnabling {
    bool MonteCarloSamples = false; // "Samples" field and label of Monte Carlo
    bool HybridSamples = false;     // "Samples" field and label of Hybrid
    bool SmartSearch = false;       // coverage, depth, strategy, neighbour, picks
    bool WalkForwardDays = false;
    bool WalkForwardDate = false;
    bool TimeRangeFields = false;   // both dates and the lead days
    bool TickPreciseDays = false;
    bool TickPreciseDate = false;

    static TasSetupEnabling Of(int strategy, int walkForward, int timeRangeMode, int tickPreciseStyle);
};
