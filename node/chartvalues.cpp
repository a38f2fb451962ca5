/*
 * Reads and writes a chart definition's values by name and index, in the text forms the chart's
 * text representation uses, and decides which days a chart's time frame shows. Names compare
 * case-insensitively. Indexed names such as IndicatorParam3 carry the indicator number in the name
 * and the parameter number in index. Get reads straight from the definition, while Set validates
 * into a copy and replaces the chart only when the change is accepted. Symbols are checked through
 * the callback given at construction.
 */
#include "node/chartvalues.h"

#include "node/indicatorcatalog.h"
#include "node/superposition.h"
#include "node/valuetext.h"

#include <QRegularExpression>

#include <algorithm>

namespace QuorvantaNode {

namespace {

// "IndicatorParam12" with prefix "IndicatorParam" gives 12.
bool indexedName(const QString& name, QLatin1String prefix, int& index)
{
    // The suffix must be 1 to 6 characters, all ASCII digits, so toInt cannot overflow and a sign
    // or space is refused; IndicatorParam alone or IndicatorParam1234567 fails.
    if (!name.startsWith(prefix, Qt::CaseInsensitive) || name.size() == prefix.size()
        || name.size() > prefix.size() + 6)
        return false;
    const QStringView digits = QStringView(name).mid(prefix.size());
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    index = digits.toInt();
    return true;
}

bool is(const QString& name, const char* word)
{
    return name.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool parseHolidays(const QString& text, QVector<QDate>& out)
{
    QVector<QDate> days;
    // Both ';' and ',' separate dates and empty parts are skipped, so empty text clears the
    // holidays.
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (part.trimmed().isEmpty())
            continue;
        QDate day;
        if (!TasValueText::ParseDate(part, day))
            return false;
        days.append(day);
    }
    // Sorting and removing duplicates keeps the order that DayShown's binary search depends on.
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    out = days;
    return true;
}

QString formatHolidays(const QVector<QDate>& days)
{
    QStringList parts;
    for (const QDate& d : days)
        parts.append(d.toString(Qt::ISODate));
    return parts.join(QLatin1Char(';'));
}

// Empty text clears an optional date.
bool parseOptionalDate(const QString& text, QDate& out)
{
    // Empty or blank text gives an invalid date, which means no limit for LastDate and for the
    // system start and end.
    if (text.trimmed().isEmpty()) {
        out = QDate();
        return true;
    }
    return TasValueText::ParseDate(text, out);
}

bool parseOptionalTime(const QString& text, QTime& out)
{
    if (text.trimmed().isEmpty()) {
        out = QTime();
        return true;
    }
    return TasValueText::ParseTime(text, out);
}

QString customizedValue(const TasChartSettings& s, int index)
{
    switch (index) {
    case 0:
        return TasValueText::FormatFlag(s.TimeDriven);
    case 1:
        return TasValueText::FormatTime(s.FromTime);
    case 2:
        return TasValueText::FormatTime(s.ToTime);
    case 3:
        return formatHolidays(s.Holidays);
    default:
        // Entries 4..10 map to Weekdays[0..6], Sunday first: entry 4 is Sunday and entry 10 is
        // Saturday. Callers keep index within 0..10.
        return TasValueText::FormatFlag(s.Weekdays[index - 4]);
    }
}

bool setCustomized(TasChartSettings& s, int index, const QString& text)
{
    switch (index) {
    case 0:
        return TasValueText::ParseFlag(text, s.TimeDriven);
    case 1:
        return parseOptionalTime(text, s.FromTime);
    case 2:
        return parseOptionalTime(text, s.ToTime);
    case 3:
        return parseHolidays(text, s.Holidays);
    default:
        return TasValueText::ParseFlag(text, s.Weekdays[index - 4]);
    }
}

} // namespace

TasChartValues::TasChartValues(SymbolCheck symbolKnown)
    : m_symbolKnown(std::move(symbolKnown))
{
}

QStringList TasChartValues::PredefinedTimeFrames()
{
    return { QStringLiteral("Default"), QStringLiteral("Regular Session"), QStringLiteral("No Mondays"),
        QStringLiteral("No Fridays") };
}

bool TasChartValues::DayShown(const TasChartSettings& settings, const QDate& day)
{
    const int weekday = day.dayOfWeek(); // Monday 1 .. Sunday 7
    // dayOfWeek % 7 turns Sunday's 7 into 0 and leaves Monday..Saturday at 1..6, matching the
    // Sunday-first Weekdays array.
    if (!settings.Weekdays[weekday % 7])
        return false;
    // Default and Regular Session filter nothing beyond the weekday switches and the holidays.
    if (settings.PredefinedTimeFrame == QLatin1String("No Mondays") && weekday == 1)
        return false;
    if (settings.PredefinedTimeFrame == QLatin1String("No Fridays") && weekday == 5)
        return false;
    return !std::binary_search(settings.Holidays.begin(), settings.Holidays.end(), day);
}

bool TasChartValues::Get(const TasChartDefinition& chart, const QString& name, int index, QString& value)
{
    const TasChartSettings& s = chart.Settings;
    int indicator = -1;
    // The IndicatorParam and IndicatorSystem forms are checked first because their names carry an
    // indicator number. The other names use index as a series, customized entry or indicator
    // number.
    if (indexedName(name, QLatin1String("IndicatorParam"), indicator)) {
        // indexedName never yields a negative number, so only the upper bound needs checking here.
        if (indicator >= chart.Indicators.size() || index < 0 || index >= chart.Indicators[indicator].Values.size())
            return false;
        value = chart.Indicators[indicator].Values[index];
        return true;
    }
    if (indexedName(name, QLatin1String("IndicatorSystem"), indicator)) {
        if (!chart.IsSystem(indicator) || index < 0 || index >= TasSystemSettings::Count)
            return false;
        value = chart.Indicators[indicator].System.Get(index);
        return true;
    }
    // Computed once for the series-based names below; DataCount and the settings ignore index.
    const bool seriesIndex = index >= 0 && index < chart.Series.size();
    if (is(name, "Symbol") || is(name, "DataName")) {
        if (!seriesIndex)
            return false;
        value = chart.Series[index].Symbol;
        return true;
    }
    if (is(name, "BarType")) {
        if (!seriesIndex)
            return false;
        value = chart.Series[index].BarType.ToText();
        return true;
    }
    if (is(name, "SuperPos")) {
        if (!seriesIndex)
            return false;
        value = chart.Series[index].SuperPosition;
        return true;
    }
    if (is(name, "DataCount")) {
        value = QString::number(chart.Series.size());
        return true;
    }
    if (is(name, "DaysToLoad")) {
        value = QString::number(s.DaysToLoad);
        return true;
    }
    if (is(name, "CalendarDate")) {
        value = TasValueText::FormatFlag(s.CalendarDays);
        return true;
    }
    if (is(name, "LastDate")) {
        value = TasValueText::FormatDate(s.LastDate);
        return true;
    }
    if (is(name, "PredefinedTimeFrame")) {
        value = s.PredefinedTimeFrame;
        return true;
    }
    if (is(name, "CustomizedTimeFrame")) {
        if (index < 0 || index >= TasChartSettings::CustomizedCount)
            return false;
        value = customizedValue(s, index);
        return true;
    }
    if (is(name, "IndicatorIsSystem")) {
        if (index < 0 || index >= chart.Indicators.size())
            return false;
        value = TasValueText::FormatFlag(chart.IsSystem(index));
        return true;
    }
    if (is(name, "SystemStartDate") || is(name, "SystemEndDate")) {
        if (!chart.IsSystem(index))
            return false;
        const TasIndicatorState& system = chart.Indicators[index];
        value = TasValueText::FormatDate(is(name, "SystemStartDate") ? system.SystemStart : system.SystemEnd);
        return true;
    }
    return false;
}

bool TasChartValues::Set(TasChartDefinition& chart, const QString& name, int index, const QString& text) const
{
    // All changes go to a copy, so a refused value leaves chart exactly as it was.
    TasChartDefinition changed = chart;
    TasChartSettings& s = changed.Settings;
    bool ok = false;
    int indicator = -1;
    // Checked against chart, whose series count the copy shares.
    const bool seriesIndex = index >= 0 && index < chart.Series.size();
    if (indexedName(name, QLatin1String("IndicatorParam"), indicator)) {
        if (indicator < chart.Indicators.size()) {
            TasIndicatorState& target = changed.Indicators[indicator];
            const TasIndicatorKind* kind = TasIndicatorCatalog::Find(target.Kind);
            const QVector<TasParameterDefinition> definitions
                = kind ? kind->Parameters() : QVector<TasParameterDefinition>();
            // An unknown kind gives no definitions, so every index is refused; otherwise the
            // parameter's definition decides the stored value through Normalize.
            ok = index >= 0 && index < definitions.size() && index < target.Values.size()
                && definitions[index].Normalize(text, target.Values[index]);
        }
    } else if (indexedName(name, QLatin1String("IndicatorSystem"), indicator)) {
        ok = chart.IsSystem(indicator) && changed.Indicators[indicator].System.Set(index, text);
    } else if (is(name, "Symbol")) {
        const QString symbol = text.trimmed();
        // A symbol is accepted only when it is non-empty after trimming and a symbol check was
        // supplied that knows it.
        ok = seriesIndex && !symbol.isEmpty() && m_symbolKnown && m_symbolKnown(symbol);
        if (ok)
            changed.Series[index].Symbol = symbol;
    } else if (is(name, "BarType")) {
        ok = seriesIndex && TasBarType::Parse(text, changed.Series[index].BarType);
    } else if (is(name, "SuperPos")) {
        // Only the first series is traded, so elsewhere the value is kept
        // without effect.
        TasSuperPosition superPosition;
        ok = seriesIndex && TasSuperPosition::Parse(text, superPosition);
        if (ok)
            changed.Series[index].SuperPosition = superPosition.ToText();
    } else if (is(name, "DaysToLoad")) {
        qint64 days = 0;
        // Only counts from 0 to 10000000 are accepted, and 0 loads all data.
        ok = TasValueText::ParseInteger(text, days) && days >= 0 && days <= 10000000;
        s.DaysToLoad = int(days);
    } else if (is(name, "CalendarDate")) {
        ok = TasValueText::ParseFlag(text, s.CalendarDays);
    } else if (is(name, "LastDate")) {
        ok = parseOptionalDate(text, s.LastDate);
    } else if (is(name, "PredefinedTimeFrame")) {
        for (const QString& frame : PredefinedTimeFrames()) {
            // Matching ignores case but stores the list's own spelling, so "no mondays" becomes
            // "No Mondays"; any other text is refused.
            if (frame.compare(text.trimmed(), Qt::CaseInsensitive) == 0) {
                s.PredefinedTimeFrame = frame;
                ok = true;
            }
        }
    } else if (is(name, "CustomizedTimeFrame")) {
        // setCustomized's switch sends every index above 3 to a weekday, so the range check must
        // come first.
        ok = index >= 0 && index < TasChartSettings::CustomizedCount && setCustomized(s, index, text);
    } else if (is(name, "SystemStartDate")) {
        ok = chart.IsSystem(index) && parseOptionalDate(text, changed.Indicators[index].SystemStart);
    } else if (is(name, "SystemEndDate")) {
        ok = chart.IsSystem(index) && parseOptionalDate(text, changed.Indicators[index].SystemEnd);
    }
    // Unknown names fall through with ok still false.
    if (ok)
        chart = changed;
    return ok;
}

} // namespace QuorvantaNode
