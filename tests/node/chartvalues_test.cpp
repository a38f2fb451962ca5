// Chart values as the optimizer writes and reads them, system settings, and
// the text form of chart definitions.
#include "node/chartdefinitiontext.h"
#include "node/chartvalues.h"
#include "node/valuetext.h"

#include <gtest/gtest.h>

using namespace QuorvantaNode;

namespace {

// Builds the value access used by every test here; its symbol check accepts "SPX" and any symbol
// starting with "SYN", and refuses any other symbol, such as "NOPE", which the Symbol cases and
// the "unknown symbol" definition case depend on.
TasChartValues values()
{
    return TasChartValues([](const QString& symbol) {
        // Both comparisons are case-sensitive, so "syn3" would fail this check where "SYN3"
        // passes.
        return symbol == QLatin1String("SPX") || symbol.startsWith(QLatin1String("SYN"));
    });
}

// A chart with a plain moving average (0) and an MA Cross system (1).
TasChartDefinition sampleChart()
{
    // Starts from a default definition, so every value not set below keeps whatever default
    // TasChartDefinition gives it.
    TasChartDefinition chart;
    TasDataSeries series;
    series.Symbol = QStringLiteral("SPX");
    chart.Series = { series };
    TasIndicatorState average;
    TasIndicatorState system;
    // EXPECT rather than ASSERT: a failed MakeIndicator is recorded in the calling test, but the
    // chart is still returned and the later expectations run on it.
    EXPECT_TRUE(TasChartDefinition::MakeIndicator(QStringLiteral("MovingAverage"), average));
    EXPECT_TRUE(TasChartDefinition::MakeIndicator(QStringLiteral("MACross"), system));
    // The order fixes the indexes the tests use: index 0 is the plain moving average and index 1
    // the MA Cross, so "IndicatorSystem1" and "IndicatorIsSystem" at 1 address the system.
    chart.Indicators = { average, system };
    return chart;
}

} // namespace

// ParseReal takes an optional '@' before the number and a comma as the decimal mark; "1,000.5" is
// refused, so a comma is never read as a thousands separator, and infinities, NaN, trailing text
// and a value out of double range ("1e999") all fail.
TEST(ValueText, ReadsTheOptimizersForms)
{
    // Starts at -1 so the first check can only pass if the parse actually wrote 2.5.
    double real = -1;
    EXPECT_TRUE(TasValueText::ParseReal(QStringLiteral("@2.5"), real) && real == 2.5);
    EXPECT_TRUE(TasValueText::ParseReal(QStringLiteral("2.5"), real) && real == 2.5);
    EXPECT_TRUE(TasValueText::ParseReal(QStringLiteral("2,5"), real) && real == 2.5);
    EXPECT_TRUE(TasValueText::ParseReal(QStringLiteral("-0.125"), real) && real == -0.125);
    // The empty string and a bare "@" both fail, so the prefix alone is never read as a value.
    for (const char* bad : { "", "@", "1,000.5", "abc", "inf", "nan", "2.5x", "1e999" })
        EXPECT_FALSE(TasValueText::ParseReal(QLatin1String(bad), real)) << bad;

    qint64 integer = -1;
    // ParseInteger trims surrounding spaces and takes a real with no fraction ("12.0" gives 12),
    // but refuses "12.5" instead of rounding it.
    EXPECT_TRUE(TasValueText::ParseInteger(QStringLiteral(" 12 "), integer) && integer == 12);
    EXPECT_TRUE(TasValueText::ParseInteger(QStringLiteral("12.0"), integer) && integer == 12);
    EXPECT_FALSE(TasValueText::ParseInteger(QStringLiteral("12.5"), integer));

    // The same date reached five ways: "@D" with yyyyMMdd, the date part of an "@M" stamp, bare
    // yyyyMMdd, ISO, and day, short month name and year.
    const QDate march15(2007, 3, 15);
    for (const char* text : { "@D20070315", "@M20070315093000", "20070315", "2007-03-15", "15 Mar 2007" }) {
        QDate date;
        EXPECT_TRUE(TasValueText::ParseDate(QLatin1String(text), date)) << text;
        EXPECT_EQ(date, march15) << text;
    }
    // Refusals cover a day the calendar lacks (February 30), a time-only "@T" value, seven digits,
    // an unpadded ISO month, slashes, empty text and month 13.
    for (const char* bad : { "@D20070230", "@T093000", "@D2007031", "2007-3-15", "15/03/2007", "", "20071315" }) {
        QDate date;
        EXPECT_FALSE(TasValueText::ParseDate(QLatin1String(bad), date)) << bad;
    }
    // ParseTime takes "@T" with hhmmss, the time part of an "@M" stamp, and hh:mm:ss.
    for (const char* text : { "@T093015", "@M20070315093015", "09:30:15" }) {
        QTime time;
        EXPECT_TRUE(TasValueText::ParseTime(QLatin1String(text), time)) << text;
        EXPECT_EQ(time, QTime(9, 30, 15)) << text;
    }
    // Refused: hour 24, a date-only "@D" value, a lone digit, minute 60 and a fourth field.
    for (const char* bad : { "@T246000", "@D20070315", "9", "09:60", "09:30:15:00" }) {
        QTime time;
        EXPECT_FALSE(TasValueText::ParseTime(QLatin1String(bad), time)) << bad;
    }
    // FormatReal writes no exponent and no trailing zeros: 1000000.0 gives "1000000" and 0.1 gives
    // "0.1".
    EXPECT_EQ(TasValueText::FormatReal(1000000.0), QStringLiteral("1000000"));
    EXPECT_EQ(TasValueText::FormatReal(0.1), QStringLiteral("0.1"));
    // FormatStorageReal is the same text with '@' in front, the form the cost strings below carry,
    // e.g. "@0.01" and "@10".
    EXPECT_EQ(TasValueText::FormatStorageReal(0.01), QStringLiteral("@0.01"));
    EXPECT_EQ(TasValueText::FormatStorageReal(10.0), QStringLiteral("@10"));
}

TEST(SystemSettings, ValuesReadBackInAFormThatCanBeSentAgain)
{
    // One row per attempt: the setting index, the text sent and the text expected back.
    struct Case {
        int Index;
        const char* Sent;
        const char* ReadBack; // null: refused
    };
    // Index 0 reads "2,5e4" as 25000 and refuses 0; index 1 refuses 101. Index 2 normalises its
    // reals: "**FLATRATE,1,0,15" comes back as "**FLATRATE,1,1,@15", while a negative rate and
    // "FLAT" are refused. Index 4 upper-cases "worst". Index 3 refuses 0 and a fraction, index 5
    // refuses 2, and index 7 is refused outright.
    const Case cases[] = {
        { 0, "25000", "25000" },
        { 0, "2,5e4", "25000" },
        { 0, "0", nullptr },
        { 1, "2.5", "2.5" },
        { 1, "101", nullptr },
        { 2, "NONE", "NONE" },
        { 2, "**FLATRATE,1,1,@10", "**FLATRATE,1,1,@10" },
        { 2, "**FLATRATE,1,0,15", "**FLATRATE,1,1,@15" },
        { 2, "**PERUNIT,2,1,@0,1,@0.01", "**PERUNIT,2,1,@0,1,@0.01" },
        { 2, "**PERUNIT,1,1,@5", nullptr },
        { 2, "**FLATRATE,1,1,@-1", nullptr },
        { 2, "FLAT", nullptr },
        { 3, "5", "5" },
        { 3, "0", nullptr },
        { 3, "2.5", nullptr },
        { 4, "AVERAGE", "AVERAGE" },
        { 4, "worst", "WORST" },
        { 4, "**LIMITEDWORST,1,0,3", "**LIMITEDWORST,1,0,3" },
        { 4, "**ASKWORST,1,0,2", "**ASKWORST,1,0,2" },
        { 4, "**BIDWORST,1,0,-1", nullptr },
        { 4, "BEST", nullptr },
        { 5, "0", "0" },
        { 5, "2", nullptr },
        { 6, "1", "1" },
        { 7, "1", nullptr },
    };
    for (const Case& c : cases) {
        // Fresh settings for each row, so no row sees what an earlier one set.
        TasSystemSettings s;
        // The copy lets a refusal be checked against the whole settings object, not only the one
        // value that was sent.
        const TasSystemSettings before = s;
        const bool ok = s.Set(c.Index, QLatin1String(c.Sent));
        EXPECT_EQ(ok, c.ReadBack != nullptr) << c.Index << " " << c.Sent;
        if (!ok) {
            EXPECT_EQ(s, before) << c.Sent;
            continue;
        }
        // What Get returns must equal the normalised text, not the text that was sent.
        EXPECT_EQ(s.Get(c.Index), QLatin1String(c.ReadBack)) << c.Sent;
        TasSystemSettings again;
        // Sending the read-back text to fresh settings must succeed and give equal settings, so
        // Get output is always acceptable to Set.
        EXPECT_TRUE(again.Set(c.Index, s.Get(c.Index)));
        EXPECT_EQ(again, s) << c.Sent;
    }
}

TEST(ChartValues, SetAndGetByName)
{
    struct Case {
        // Matched without regard to case: "indicatorparam1" reaches the same value as
        // "IndicatorParam1".
        const char* Name;
        // Its meaning depends on Name: a parameter position for IndicatorParamN, an entry for
        // IndicatorSystemN and CustomizedTimeFrame, a series for Symbol, BarType and SuperPos, and
        // an indicator for the System* dates.
        int Index;
        const char* Sent;
        const char* ReadBack; // null: refused
    };
    // Only indicators 0 and 1 exist, so "IndicatorParam2" fails; Sides takes only its listed words
    // ("Sideways" is refused). SuperPos fixes the case of its name and trims a leading space, and
    // refuses a zero size. LastDate reads back in "@D" form. CustomizedTimeFrame entry 3 takes
    // dates split by ';' or ',' and returns them sorted, in ISO form, joined by ';'. Entries 4 and
    // 10 are accepted, 11 is not.
    const Case cases[] = {
        { "IndicatorParam1", 0, "15", "15" },
        { "indicatorparam1", 1, "50.0", "50" },
        { "IndicatorParam1", 2, "0,5", "0.5" },
        { "IndicatorParam1", 3, "longonly", "LongOnly" },
        { "IndicatorParam1", 3, "Sideways", nullptr },
        { "IndicatorParam1", 0, "0", nullptr },
        { "IndicatorParam1", 0, "abc", nullptr },
        { "IndicatorParam1", 4, "1", nullptr },
        { "IndicatorParam2", 0, "1", nullptr },
        { "IndicatorSystem1", 2, "**FLATRATE,1,1,@10", "**FLATRATE,1,1,@10" },
        { "IndicatorSystem0", 0, "1000", nullptr }, // a plain indicator has no system
        { "Symbol", 0, "SYN3", "SYN3" },
        { "Symbol", 0, "NOPE", nullptr },
        { "Symbol", 1, "SPX", nullptr },
        { "BarType", 0, "**BarTypeWeekly,1,0,2", "**BarTypeWeekly,1,0,2" },
        { "BarType", 0, "**BarTypeMin,1,0,5", nullptr },
        { "SuperPos", 0, "**renko,2,1,@0.5,0,1", "**Renko,2,1,@0.5,0,1" },
        { "SuperPos", 0, " **PointFigure,4,1,@0.5,0,3,0,0,1,@0.1", "**PointFigure,4,1,@0.5,0,3,0,0,1,@0.1" },
        { "SuperPos", 0, "none", "None" },
        { "SuperPos", 0, "**Bogus,1,0,1", nullptr },
        { "SuperPos", 0, "**Renko,2,1,@0,0,1", nullptr },
        // Nothing was chosen before that the node could repeat.
        { "SuperPos", 0, "**LastChosenSuperPos,6,1,@1,1,@1,1,@1,0,1,1,@0.1,0,1", nullptr },
        { "SuperPos", 1, "**Kagi,2,1,@0.5,0,1", nullptr }, // the sample has one series
        { "DaysToLoad", 0, "750", "750" },
        { "DaysToLoad", 0, "-1", nullptr },
        { "CalendarDate", 0, "1", "1" },
        { "LastDate", 0, "2012-03-31", "@D20120331" },
        { "LastDate", 0, "31 Mar 2012", "@D20120331" },
        { "LastDate", 0, "2012-02-30", nullptr },
        { "PredefinedTimeFrame", 0, "no mondays", "No Mondays" },
        { "PredefinedTimeFrame", 0, "Asia", nullptr },
        { "CustomizedTimeFrame", 0, "1", "1" },
        { "CustomizedTimeFrame", 1, "09:30", "@T093000" },
        { "CustomizedTimeFrame", 3, "2012-12-25;@D20120101, 20121226", "2012-01-01;2012-12-25;2012-12-26" },
        { "CustomizedTimeFrame", 3, "2012-12-25;nope", nullptr },
        { "CustomizedTimeFrame", 4, "0", "0" },
        { "CustomizedTimeFrame", 10, "0", "0" },
        { "CustomizedTimeFrame", 11, "0", nullptr },
        { "SystemStartDate", 1, "@D20050103", "@D20050103" },
        { "SystemEndDate", 0, "@D20050103", nullptr },
        { "SystemFirstDate", 1, "@D20050103", nullptr },
        { "IndicatorIsSystem", 1, "0", nullptr },
        { "DataCount", 0, "2", nullptr },
        { "Unknown", 0, "1", nullptr },
    };
    // Built once and reused: it carries only the symbol check, and Set takes the chart to change
    // as an argument.
    const TasChartValues access = values();
    for (const Case& c : cases) {
        // A fresh sample chart for each row keeps the rows independent.
        TasChartDefinition chart = sampleChart();
        const TasChartDefinition before = chart;
        const bool ok = access.Set(chart, QLatin1String(c.Name), c.Index, QLatin1String(c.Sent));
        EXPECT_EQ(ok, c.ReadBack != nullptr) << c.Name << " " << c.Index << " " << c.Sent;
        if (!ok) {
            // A refused Set must leave the whole definition equal to the copy, not just the
            // addressed value.
            EXPECT_EQ(chart, before) << c.Name << " " << c.Sent;
            continue;
        }
        QString read;
        // ASSERT stops the test at the first name that cannot be read back after a successful Set.
        ASSERT_TRUE(TasChartValues::Get(chart, QLatin1String(c.Name), c.Index, read)) << c.Name;
        EXPECT_EQ(read, QLatin1String(c.ReadBack)) << c.Name << " " << c.Sent;
        // What is read back is accepted again and changes nothing.
        TasChartDefinition again = chart;
        // Setting the read-back text must succeed and change nothing, which makes Get output a
        // fixed point of Set.
        EXPECT_TRUE(access.Set(again, QLatin1String(c.Name), c.Index, read)) << c.Name;
        EXPECT_EQ(again, chart) << c.Name;
    }
}

// Values a client can read but, as the cases above show, never set: IndicatorIsSystem separates
// the plain indicator (0) from the system (1), DataCount and DataName describe the one series, and
// an index past the end fails.
TEST(ChartValues, ReadOnlyValues)
{
    const TasChartDefinition chart = sampleChart();
    QString v;
    EXPECT_TRUE(TasChartValues::Get(chart, QStringLiteral("IndicatorIsSystem"), 0, v) && v == QLatin1String("0"));
    EXPECT_TRUE(TasChartValues::Get(chart, QStringLiteral("IndicatorIsSystem"), 1, v) && v == QLatin1String("1"));
    EXPECT_FALSE(TasChartValues::Get(chart, QStringLiteral("IndicatorIsSystem"), 2, v));
    EXPECT_TRUE(TasChartValues::Get(chart, QStringLiteral("DataCount"), 0, v) && v == QLatin1String("1"));
    EXPECT_TRUE(TasChartValues::Get(chart, QStringLiteral("DataName"), 0, v) && v == QLatin1String("SPX"));
    EXPECT_FALSE(TasChartValues::Get(chart, QStringLiteral("DataName"), 1, v));
    // On the freshly built chart the system start date reads back as empty text, not as a failure.
    EXPECT_TRUE(TasChartValues::Get(chart, QStringLiteral("SystemStartDate"), 1, v) && v.isEmpty());
}

TEST(ChartDefinitionText, RoundTripGivesTheSameChart)
{
    const TasChartValues access = values();
    TasChartDefinition chart = sampleChart();
    // A second series makes the per-series values at index 1 (BarType, SuperPos) take part; "SYN9"
    // must pass the symbol check, because FromLines checks symbols through the same access.
    TasDataSeries second;
    second.Symbol = QStringLiteral("SYN9");
    chart.Series.append(second);
    // Values go in through Set, so each one has already passed the checks FromLines applies again
    // when it reads the text back.
    for (const auto& [name, index, value] : std::initializer_list<std::tuple<const char*, int, const char*>> {
             { "IndicatorParam0", 1, "High" },
             { "IndicatorParam1", 2, "1.25" },
             { "IndicatorSystem1", 2, "**PERUNIT,2,1,@1,1,@0.02" },
             { "IndicatorSystem1", 4, "**LIMITEDWORST,1,0,4" },
             { "IndicatorSystem1", 6, "1" },
             { "BarType", 1, "**BarTypeMonthly,1,0,2" },
             { "SuperPos", 1, "**Kagi,2,1,@0.5,0,1" },
             { "LastDate", 0, "@D20150630" },
             { "CustomizedTimeFrame", 2, "@T160000" },
             { "CustomizedTimeFrame", 3, "2014-12-25" },
             { "CustomizedTimeFrame", 9, "0" },
             { "SystemEndDate", 1, "@D20150101" },
         })
        ASSERT_TRUE(access.Set(chart, QLatin1String(name), index, QLatin1String(value))) << name;
    // Written directly rather than through Set: a name holding '=' and spaces checks that the
    // key=value text form can carry a value containing the separator.
    chart.Indicators[1].Name = QStringLiteral("My = System");

    const QStringList lines = TasChartDefinitionText::ToLines(chart);
    TasChartDefinition copy;
    QString error;
    // The error text is printed only when the parse fails.
    ASSERT_TRUE(TasChartDefinitionText::FromLines(lines, access, copy, error)) << error.toStdString();
    // The parsed copy must equal the source chart, and writing the copy must give back the very
    // same lines, so the text form is stable over a round trip.
    EXPECT_EQ(copy, chart);
    EXPECT_EQ(TasChartDefinitionText::ToLines(copy), lines);
}

TEST(ChartDefinitionText, MalformedDefinitionsAreRefused)
{
    const TasChartValues access = values();
    // Lines for the unchanged sample chart; each case below differs from them in one way.
    const QStringList good = TasChartDefinitionText::ToLines(sampleChart());
    // Replaces every line starting with the prefix; the prefixes end in '=' so only that key
    // matches, not a longer key beginning with the same text.
    auto replaced = [&](const char* prefix, const QString& line) {
        QStringList l = good;
        for (QString& existing : l)
            if (existing.startsWith(QLatin1String(prefix)))
                existing = line;
        return l;
    };
    // Drops every line with the prefix, which yields a definition missing one key.
    auto without = [&](const char* prefix) {
        QStringList l = good;
        l.removeIf([prefix](const QString& line) { return line.startsWith(QLatin1String(prefix)); });
        return l;
    };
    struct Case {
        const char* Name;
        QStringList Lines;
        const char* Error;
    };
    // The first line is a header: without it, or with no lines at all, the text is not a
    // definition. A key is refused if it is unknown, repeated, missing or has no '='. A value or a
    // symbol that Set would refuse gives "refused". A count that is not a number or is 99999 gives
    // "bad count". The first half of the lines on their own lacks keys.
    const Case cases[] = {
        { "empty", {}, "not a chart definition" },
        { "no header", good.mid(1), "not a chart definition" },
        { "unknown key", good + QStringList { QStringLiteral("Colour=Red") }, "unknown key \"Colour\"" },
        { "repeated key", good + QStringList { QStringLiteral("DaysToLoad=5") }, "repeated key" },
        { "missing key", without("IndicatorSystem1_3="), "missing key \"IndicatorSystem1_3\"" },
        { "line without =", good + QStringList { QStringLiteral("garbage") }, "malformed line" },
        { "refused value", replaced("IndicatorParam1_0=", QStringLiteral("IndicatorParam1_0=-4")), "refused" },
        { "unknown symbol", replaced("Symbol0=", QStringLiteral("Symbol0=NOPE")), "refused" },
        { "unknown kind", replaced("IndicatorKind0=", QStringLiteral("IndicatorKind0=Alien")),
            "unknown indicator kind" },
        { "bad count", replaced("DataCount=", QStringLiteral("DataCount=many")), "bad count" },
        { "huge count", replaced("IndicatorCount=", QStringLiteral("IndicatorCount=99999")), "bad count" },
        { "cut off", good.mid(0, good.size() / 2), "missing key" },
    };
    for (const Case& c : cases) {
        // The target is a chart that already holds values, so a failed parse can be checked for
        // leaving it untouched.
        TasChartDefinition chart = sampleChart();
        // Marks the target so that, if any value from the lines were written before the failure
        // was found, the comparison with before would show it.
        chart.Settings.DaysToLoad = 77;
        const TasChartDefinition before = chart;
        QString error;
        // Each malformed text must fail, name its fault in the error and leave the target equal to
        // before, so FromLines applies a definition entirely or not at all.
        EXPECT_FALSE(TasChartDefinitionText::FromLines(c.Lines, access, chart, error)) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(chart, before) << c.Name;
    }
}
