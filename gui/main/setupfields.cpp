/*
 * Converts the Setup tab's field texts and dates to setup values and back, and works out from the
 * radio-group choices which dependent controls are enabled. Unreadable text falls back to a
 * default, so no conversion fails.
 */
#include "gui/main/setupfields.h"

#include "engine/optimizationsetupobject.h"

namespace SetupFields {

qint64 Count(const QString& text, qint64 fallback)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? value : fallback;
}

double Coverage(const QString& text, const QLocale& locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? value : 5.0;
}

QString CoverageText(double coverage, const QLocale& locale)
{
    // A copy is changed so the caller's locale keeps its options.
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'g' with 15 significant digits and no group separators: 12.5 shows as "12.5", or "12,5" in a
    // comma-decimal locale, which Coverage reads back.
    return plain.toString(coverage, 'g', 15);
}

QDate PickerDate(TDateTime value, const QDate& today)
{
    // A value of 0 stands for no date, so the picker shows today.
    return value == 0 ? today : DateTime::ToDate(value);
}

} // namespace SetupFields

TasSetupEnabling TasSetupEnabling::Of(int strategy, int walkForward, int timeRangeMode, int tickPreciseStyle)
{
    TasSetupEnabling e;
    e.MonteCarloSamples = strategy == stMonteCarlo;
    e.HybridSamples = strategy == stHybrid;
    e.SmartSearch = strategy == stSmartSearch;
    e.WalkForwardDays = walkForward == 1;
    e.WalkForwardDate = walkForward == 2;
    e.TimeRangeFields = timeRangeMode == 1;
    e.TickPreciseDays = tickPreciseStyle == 2;
    e.TickPreciseDate = tickPreciseStyle == 3;
    return e;
}
