/*
 * Writes a chart definition as name=value lines and reads such lines back. Both directions walk
 * the same fixed order: settings, customized time frame entries, series count and series, then
 * indicator count and indicators, with system settings and dates only for trading systems. Values
 * pass through TasChartValues, so the text uses the forms Get reports and Set accepts. Reading
 * collects every line into a KeyTable, takes each expected key once and fails if any key is left
 * over.
 */
#include "node/chartdefinitiontext.h"

#include "node/indicatorcatalog.h"
#include "node/valuetext.h"

#include <QHash>

namespace QuorvantaNode {

namespace {

// Upper bounds on DataCount and IndicatorCount, checked before any series or indicator is read.
constexpr int MaxSeries = 64;
constexpr int MaxIndicators = 256;

QString key(const char* name, int index)
{
    return QLatin1String(name) + QString::number(index);
}

QString key(const char* name, int index, int sub)
{
    return key(name, index) + QLatin1Char('_') + QString::number(sub);
}

// The definition's lines as a map that hands out each key once.
class KeyTable {
public:
    bool Read(const QStringList& lines, QString& error)
    {
        for (const QString& line : lines) {
            if (line.trimmed().isEmpty())
                continue;
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            // eq <= 0 covers both a line with no '=' and a line with an empty name before it.
            if (eq <= 0) {
                error = QStringLiteral("malformed line \"%1\"").arg(line.left(80));
                return false;
            }
            const QString name = line.left(eq).trimmed();
            if (m_values.contains(name)) {
                error = QStringLiteral("repeated key \"%1\"").arg(name);
                return false;
            }
            // Names are trimmed but values are kept as written, and lookups are case-sensitive.
            m_values.insert(name, line.mid(eq + 1));
        }
        return true;
    }

    bool Take(const QString& name, QString& value, QString& error)
    {
        const auto it = m_values.constFind(name);
        if (it == m_values.constEnd()) {
            error = QStringLiteral("missing key \"%1\"").arg(name);
            return false;
        }
        value = it.value();
        // Erasing each taken key is what lets Leftover find the keys nothing asked for.
        m_values.erase(it);
        return true;
    }

    bool TakeCount(const QString& name, int maximum, int& count, QString& error)
    {
        QString text;
        if (!Take(name, text, error))
            return false;
        bool ok = false;
        count = text.trimmed().toInt(&ok);
        // Negative counts and counts above the maximum are refused, which keeps the resize and the
        // read loops bounded.
        if (!ok || count < 0 || count > maximum) {
            error = QStringLiteral("bad count \"%1\" for %2").arg(text.left(20), name);
            return false;
        }
        return true;
    }

    // The key reported depends on hash order, so with several unknown keys any one of them may be
    // named.
    QString Leftover() const { return m_values.isEmpty() ? QString() : m_values.constBegin().key(); }

private:
    QHash<QString, QString> m_values;
};

} // namespace

QStringList TasChartDefinitionText::ToLines(const TasChartDefinition& chart)
{
    QStringList lines;
    lines.append(HeaderLine());
    auto add = [&lines](const QString& name, const QString& value) { lines.append(name + QLatin1Char('=') + value); };
    // Get's result is ignored, so a value it cannot produce is written as an empty string.
    auto addValue = [&](const QString& keyName, const QString& valueName, int index) {
        QString value;
        TasChartValues::Get(chart, valueName, index, value);
        add(keyName, value);
    };
    for (const char* name : { "DaysToLoad", "CalendarDate", "LastDate", "PredefinedTimeFrame" })
        addValue(QLatin1String(name), QLatin1String(name), 0);
    for (int i = 0; i < TasChartSettings::CustomizedCount; ++i)
        addValue(key("CustomizedTimeFrame", i), QStringLiteral("CustomizedTimeFrame"), i);
    add(QStringLiteral("DataCount"), QString::number(chart.Series.size()));
    for (int k = 0; k < chart.Series.size(); ++k) {
        for (const char* name : { "Symbol", "BarType", "SuperPos" })
            addValue(key(name, k), QLatin1String(name), k);
    }
    add(QStringLiteral("IndicatorCount"), QString::number(chart.Indicators.size()));
    for (int i = 0; i < chart.Indicators.size(); ++i) {
        const TasIndicatorState& indicator = chart.Indicators[i];
        add(key("IndicatorKind", i), indicator.Kind);
        add(key("IndicatorName", i), indicator.Name);
        for (int j = 0; j < indicator.Values.size(); ++j)
            add(key("IndicatorParam", i, j), indicator.Values[j]);
        // Only trading systems get system settings and start and end dates, matching what
        // FromLines expects.
        if (!chart.IsSystem(i))
            continue;
        for (int j = 0; j < TasSystemSettings::Count; ++j)
            add(key("IndicatorSystem", i, j), indicator.System.Get(j));
        add(key("SystemStartDate", i), TasValueText::FormatDate(indicator.SystemStart));
        add(key("SystemEndDate", i), TasValueText::FormatDate(indicator.SystemEnd));
    }
    return lines;
}

bool TasChartDefinitionText::FromLines(
    const QStringList& lines, const TasChartValues& values, TasChartDefinition& chart, QString& error)
{
    const QStringList nonEmpty = [&] {
        QStringList l = lines;
        l.removeIf([](const QString& line) { return line.trimmed().isEmpty(); });
        return l;
    }();
    // Blank lines are dropped before the header check, so the header need only be the first
    // non-blank line.
    if (nonEmpty.isEmpty() || nonEmpty.first().trimmed() != HeaderLine()) {
        error = QStringLiteral("not a chart definition (first line must be \"%1\")").arg(HeaderLine());
        return false;
    }
    KeyTable table;
    if (!table.Read(nonEmpty.mid(1), error))
        return false;

    TasChartDefinition result;
    QString text;
    // Each value is taken from the table and passed through values.Set into result. A refused
    // value aborts the whole read and leaves chart untouched.
    auto apply = [&](const QString& keyName, const QString& valueName, int index) {
        if (!table.Take(keyName, text, error))
            return false;
        if (!values.Set(result, valueName, index, text)) {
            error = QStringLiteral("value \"%1\" refused for %2").arg(text.left(80), keyName);
            return false;
        }
        return true;
    };

    for (const char* name : { "DaysToLoad", "CalendarDate", "LastDate", "PredefinedTimeFrame" })
        if (!apply(QLatin1String(name), QLatin1String(name), 0))
            return false;
    for (int i = 0; i < TasChartSettings::CustomizedCount; ++i)
        if (!apply(key("CustomizedTimeFrame", i), QStringLiteral("CustomizedTimeFrame"), i))
            return false;

    int seriesCount = 0;
    if (!table.TakeCount(QStringLiteral("DataCount"), MaxSeries, seriesCount, error))
        return false;
    // Series are sized first so that Set's series index check accepts indexes 0..seriesCount-1.
    result.Series.resize(seriesCount);
    for (int k = 0; k < seriesCount; ++k)
        for (const char* name : { "Symbol", "BarType", "SuperPos" })
            if (!apply(key(name, k), QLatin1String(name), k))
                return false;

    int indicatorCount = 0;
    if (!table.TakeCount(QStringLiteral("IndicatorCount"), MaxIndicators, indicatorCount, error))
        return false;
    for (int i = 0; i < indicatorCount; ++i) {
        TasIndicatorState indicator;
        if (!table.Take(key("IndicatorKind", i), text, error))
            return false;
        // MakeIndicator fills in default values, and their count decides how many IndicatorParam
        // keys are expected for this indicator.
        if (!TasChartDefinition::MakeIndicator(text.trimmed(), indicator)) {
            error = QStringLiteral("unknown indicator kind \"%1\"").arg(text.left(80));
            return false;
        }
        if (!table.Take(key("IndicatorName", i), indicator.Name, error))
            return false;
        if (indicator.Name.trimmed().isEmpty()) {
            error = QStringLiteral("indicator %1 has no name").arg(i);
            return false;
        }
        // The indicator is appended before its parameters are applied, because Set looks it up in
        // result by index and IsSystem below reads it there too.
        result.Indicators.append(indicator);
        for (int j = 0; j < indicator.Values.size(); ++j)
            if (!apply(key("IndicatorParam", i, j), key("IndicatorParam", i), j))
                return false;
        if (!result.IsSystem(i))
            continue;
        for (int j = 0; j < TasSystemSettings::Count; ++j)
            if (!apply(key("IndicatorSystem", i, j), key("IndicatorSystem", i), j))
                return false;
        if (!apply(key("SystemStartDate", i), QStringLiteral("SystemStartDate"), i)
            || !apply(key("SystemEndDate", i), QStringLiteral("SystemEndDate"), i))
            return false;
    }
    // Any key not taken above makes the read fail, including extra params beyond the kind's
    // parameter count and system keys on a non-system indicator.
    const QString leftover = table.Leftover();
    if (!leftover.isEmpty()) {
        error = QStringLiteral("unknown key \"%1\"").arg(leftover.left(80));
        return false;
    }
    chart = result;
    return true;
}

} // namespace QuorvantaNode
