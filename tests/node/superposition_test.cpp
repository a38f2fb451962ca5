// Superposition values as the optimizer sends them, and the bars built from
// small hand-made source bars whose paths are walked through below.
#include "node/chartcomputer.h"
#include "node/superposition.h"
#include "node/superpositionbars.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace QuorvantaNode;

namespace {

const QDate day1(2024, 1, 1);
const QDate day2(2024, 1, 2);

// Volume defaults to 0, so sources built without it expect zero-volume bars, and the volume total
// check for them compares 0 with 0.
TasPriceBar bar(const QDate& date, double open, double high, double low, double close, double volume = 0.0)
{
    return TasPriceBar { date, open, high, low, close, volume };
}

// A refused text is reported as a test failure, but the value still comes back as Parse left it,
// so the calling test keeps running and shows later mismatches too.
TasSuperPosition superPosition(const char* text)
{
    TasSuperPosition value;
    EXPECT_TRUE(TasSuperPosition::Parse(QLatin1String(text), value)) << text;
    return value;
}

std::string describe(const TasPriceBars& bars)
{
    std::string text;
    for (const TasPriceBar& b : bars)
        text += QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                    .arg(b.Date.toString(Qt::ISODate))
                    .arg(b.Open)
                    .arg(b.High)
                    .arg(b.Low)
                    .arg(b.Close)
                    .arg(b.Volume)
                    .toStdString();
    return text;
}

// ASSERT_EQ returns from this helper on a size mismatch, so expected is never indexed past its
// end. Prices must agree within 1e-9 and volumes within 1e-6.
void expectBars(const TasPriceBars& built, const TasPriceBars& expected)
{
    ASSERT_EQ(built.size(), expected.size()) << describe(built);
    for (qsizetype i = 0; i < built.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(built[i].Date, expected[i].Date);
        EXPECT_NEAR(built[i].Open, expected[i].Open, 1e-9);
        EXPECT_NEAR(built[i].High, expected[i].High, 1e-9);
        EXPECT_NEAR(built[i].Low, expected[i].Low, 1e-9);
        EXPECT_NEAR(built[i].Close, expected[i].Close, 1e-9);
        EXPECT_NEAR(built[i].Volume, expected[i].Volume, 1e-6);
    }
}

} // namespace

TEST(SuperPosition, ReadsEveryEntryTheEditorWritesAndRefusesSizesItCannotBuild)
{
    struct Case {
        const char* Sent;
        const char* ReadBack; // null: refused
    };
    // Names are read without regard to case and written back in one spelling. Refused are: a size
    // of zero, below zero, infinite or NaN; a day-change field of 2; a PriceRange with one or
    // three entries instead of two; an @ size for VolRange; zero TLB lines; a zero MoBar grid; a
    // zero reversal or a negative minimum box (a minimum box of @0 is accepted);
    // LastChosenSuperPos; an unknown name; and a name without the ** prefix.
    const Case cases[] = {
        { "none", "None" },
        { "**MoBar,3,1,@2.5,1,@0.5,0,1", "**MoBar,3,1,@2.5,1,@0.5,0,1" },
        { "**pricerange,2,1,@0.5,0,0", "**PriceRange,2,1,@0.5,0,0" },
        { "**VolRange,2,0,100000,0,1", "**VolRange,2,0,100000,0,1" },
        { "**PctRange,2,1,@1.5,0,1", "**PctRange,2,1,@1.5,0,1" },
        { "**TickRange,2,0,50,0,1", "**TickRange,2,0,50,0,1" },
        { "**TLB,2,0,3,0,0", "**TLB,2,0,3,0,0" },
        { "**Kagi,2,1,@0.5,0,1", "**Kagi,2,1,@0.5,0,1" },
        { "**Renko,2,1,@1,0,1", "**Renko,2,1,@1,0,1" },
        { "**PointFigure,4,1,@0.5,0,3,0,1,1,@0.1", "**PointFigure,4,1,@0.5,0,3,0,1,1,@0.1" },
        { "**PointFigure,4,1,@0.5,0,3,0,1,1,@0", "**PointFigure,4,1,@0.5,0,3,0,1,1,@0" },
        { "**PriceRange,2,1,@0,0,1", nullptr },
        { "**PriceRange,2,1,@-0.5,0,1", nullptr },
        { "**PriceRange,2,1,@0.5,0,2", nullptr },
        { "**PriceRange,1,1,@0.5", nullptr },
        { "**PriceRange,3,1,@0.5,0,1,0,1", nullptr },
        { "**VolRange,2,0,@1.5,0,1", nullptr },
        { "**TLB,2,0,0,0,1", nullptr },
        { "**Kagi,2,1,inf,0,1", nullptr },
        { "**Renko,2,1,nan,0,1", nullptr },
        { "**MoBar,3,1,@2.5,1,@0,0,1", nullptr },
        { "**PointFigure,4,1,@0.5,0,0,0,1,1,@0.1", nullptr },
        { "**PointFigure,4,1,@0.5,0,3,0,1,1,@-0.1", nullptr },
        { "**LastChosenSuperPos,6,1,@1,1,@1,1,@1,0,1,1,@0.1,0,1", nullptr },
        { "**Bogus,2,1,@1,0,1", nullptr },
        { "PriceRange", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Sent);
        // Each parse starts from a valid Renko value, so a refused text can be seen to leave its
        // target exactly as it was.
        TasSuperPosition value = superPosition("**Renko,2,1,@1,0,1");
        const TasSuperPosition before = value;
        const bool ok = TasSuperPosition::Parse(QLatin1String(c.Sent), value);
        EXPECT_EQ(ok, c.ReadBack != nullptr);
        if (!ok) {
            EXPECT_EQ(value, before);
            continue;
        }
        // An accepted value must print as its canonical text, and that text must parse back to an
        // equal value, which keeps ToText and Parse inverse to each other.
        EXPECT_EQ(value.ToText(), QLatin1String(c.ReadBack));
        TasSuperPosition again;
        EXPECT_TRUE(TasSuperPosition::Parse(value.ToText(), again));
        EXPECT_EQ(again, value);
    }
    // The eighth field is 0 here, where the table's point and figure entries have 1, and
    // BreakOnDayChange reads false, while the other fields land in Size 0.5, Reversal 3 and
    // MinBoxSize 0.1.
    const TasSuperPosition figure = superPosition("**PointFigure,4,1,@0.5,0,3,0,0,1,@0.1");
    EXPECT_EQ(figure.Kind, TasSuperPosition::Type::PointFigure);
    EXPECT_EQ(figure.Size, 0.5);
    EXPECT_EQ(figure.Reversal, 3);
    EXPECT_FALSE(figure.BreakOnDayChange);
    EXPECT_EQ(figure.MinBoxSize, 0.1);
}

// Day 1 walks 10 > 9 > 13 > 12 (100 volume a point), day 2 walks
// 12 > 12 > 8 > 8.5 (100 a point).
TEST(SuperPositionBars, EachTypeCutsThePathWhereItsThresholdIsCrossed)
{
    // At 100 volume a point, day 1 walks 1 + 4 + 1 = 6 points for 600, and day 2 walks 4 + 0.5 =
    // 4.5 points for 450.
    const TasPriceBars rangeDays = { bar(day1, 10, 13, 9, 12, 600), bar(day2, 12, 12, 8, 8.5, 450) };
    // Renko bricks of 1 take day 1 through 10 > 11 and 11 > 12 and leave 12.5 unused. The fall
    // must pass two bricks below 12 to reach 10, so the first down brick opens at 12, keeps the
    // 12.5 high and closes at 10, and 9.5 is left as the last bar.
    const TasPriceBars upThenDown = { bar(day1, 10, 12.5, 10, 12.5), bar(day2, 12.5, 12.5, 9.5, 9.5) };
    // Percent 10 of the open 10, 100 ticks of 0.01 and 250 volume all cut day 1 at 11, so those
    // three cases share one expected result. The flat day 2 stays a single bar holding its 100
    // volume.
    const TasPriceBars steadyRise = { bar(day1, 10, 12, 10, 12, 500), bar(day2, 12, 12, 12, 12, 100) };
    const TasPriceBars kagiDays = { bar(day1, 10, 13, 10, 12), bar(day2, 12, 12.5, 10, 10.5) };
    const TasPriceBars figureDays = { bar(day1, 10, 13.5, 10, 13.5), bar(day2, 13.5, 13.5, 10.5, 11) };
    TasPriceBars lineDays;
    // With two line break, 11 and 12 each add a line. 11.5 and 10.5 stay above 10, the low of the
    // last two lines, so no line is drawn until 9.5 reverses with one line from 12, dated the
    // fifth day.
    const double closes[] = { 11, 12, 11.5, 10.5, 9.5 };
    double open = 10;
    for (int i = 0; i < 5; ++i) {
        lineDays.append(bar(day1.addDays(i), open, std::max(open, closes[i]), std::min(open, closes[i]), closes[i]));
        open = closes[i];
    }

    struct Case {
        const char* Name;
        const char* Value;
        TasPriceBars Source;
        TasPriceBars Expected;
    };
    // Price range 2, traced: from 10 the path drops to 9 and rises to 11, a range of 2 walked over
    // 3 points (300 volume). 11 to 13 follows (200). 13 to 11 spans the day change, one point on
    // each day, and takes day 2's date. Then comes 11 to 9, and the unfinished 9 > 8 > 8.5 is kept
    // as a last bar of 1.5 points (150).
    const Case cases[] = {
        { "price range: the rise of day 1 makes two bars, the fall of day 2 two more; the rest is kept",
            "**PriceRange,2,1,@2,0,0", rangeDays,
            { bar(day1, 10, 11, 9, 11, 300), bar(day1, 11, 13, 11, 13, 200), bar(day2, 13, 13, 11, 11, 200),
                bar(day2, 11, 11, 9, 9, 200), bar(day2, 9, 9, 8, 8.5, 150) } },
        { "price range breaking on day change: no bar holds both days", "**PriceRange,2,1,@2,0,1", rangeDays,
            { bar(day1, 10, 11, 9, 11, 300), bar(day1, 11, 13, 11, 13, 200), bar(day1, 13, 13, 12, 12, 100),
                bar(day2, 12, 12, 10, 10, 200), bar(day2, 10, 10, 8, 8, 200), bar(day2, 8, 8.5, 8, 8.5, 50) } },
        { "percent range of the open", "**PctRange,2,1,@10,0,0", steadyRise,
            { bar(day1, 10, 11, 10, 11, 250), bar(day1, 11, 12, 11, 12, 250), bar(day2, 12, 12, 12, 12, 100) } },
        { "tick range in ticks of 0.01", "**TickRange,2,0,100,0,0", steadyRise,
            { bar(day1, 10, 11, 10, 11, 250), bar(day1, 11, 12, 11, 12, 250), bar(day2, 12, 12, 12, 12, 100) } },
        { "volume range; a day without movement keeps its volume", "**VolRange,2,0,250,0,0", steadyRise,
            { bar(day1, 10, 11, 10, 11, 250), bar(day1, 11, 12, 11, 12, 250), bar(day2, 12, 12, 12, 12, 100) } },
        { "momentum bars on a grid of 0.5, the range rounded to whole ticks", "**MoBar,3,1,@1.2,1,@0.5,0,0",
            { bar(day1, 10.2, 12.3, 10.2, 12.3) },
            { bar(day1, 10, 11, 10, 11), bar(day1, 11, 12, 11, 12), bar(day1, 12, 12.5, 12, 12.5) } },
        { "renko: the fall from 12 must reach 10 before the first down brick", "**Renko,2,1,@1,0,0", upThenDown,
            { bar(day1, 10, 11, 10, 11), bar(day1, 11, 12, 11, 12), bar(day2, 12, 12.5, 10, 10),
                bar(day2, 10, 10, 9.5, 9.5) } },
        { "kagi: the up line ends a point below its high", "**Kagi,2,1,@1,0,0", kagiDays,
            { bar(day1, 10, 13, 10, 12), bar(day2, 12, 12.5, 10, 10.5) } },
        { "point and figure: the X column from 10 to 13 ends two boxes down at 11", "**PointFigure,4,1,@1,0,2,0,0,1,@0.5",
            figureDays, { bar(day2, 10, 13.5, 10, 11), bar(day2, 11, 11, 10.5, 11) } },
        { "point and figure: a larger minimum box keeps one column", "**PointFigure,4,1,@1,0,2,0,0,1,@2", figureDays,
            { bar(day2, 10, 13.5, 10, 11) } },
        { "two line break: the drop to 10.5 stays within the last two lines, 9.5 reverses", "**TLB,2,0,2,0,0",
            lineDays,
            { bar(day1, 10, 11, 10, 11), bar(day1.addDays(1), 11, 12, 11, 12),
                bar(day1.addDays(4), 12, 12, 9.5, 9.5) } },
    };
    // Build must neither lose nor invent volume. For the first case the built sum is 300 + 200 +
    // 200 + 200 + 150 = 1050, which equals 600 + 450.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TasPriceBars built;
        QString error;
        ASSERT_TRUE(TasSuperPositionBars::Build(c.Source, superPosition(c.Value), built, error)) << error.toStdString();
        expectBars(built, c.Expected);
        double volume = 0;
        for (const TasPriceBar& b : c.Source)
            volume += b.Volume;
        double builtVolume = 0;
        for (const TasPriceBar& b : built)
            builtVolume += b.Volume;
        EXPECT_NEAR(builtVolume, volume, 1e-6);
    }
}

TEST(SuperPositionBars, NoneKeepsTheSourceBars)
{
    const TasPriceBars source = { bar(day1, 10, 13, 9, 12, 600), bar(day2, 12, 12, 8, 8.5, 450) };
    TasPriceBars built;
    QString error;
    ASSERT_TRUE(TasSuperPositionBars::Build(source, TasSuperPosition(), built, error));
    EXPECT_EQ(built, source);
}

TEST(SuperPositionBars, ValuesThatWouldFloodTheComputationFail)
{
    // Day 1 walks 12.5 points, and day 2 walks 0.5 + 1 + 0.5 = 2 points.
    const TasPriceBars source
        = { bar(day1, 100, 112.5, 100, 112.5, 100000), bar(day2, 112.5, 113, 112, 112.5, 100000) };
    // built starts non-empty, so a refused Build can be seen to leave it untouched.
    TasPriceBars built = { bar(day1, 1, 1, 1, 1) };
    const TasPriceBars before = built;
    QString error;
    // 12.5 points in ranges of 1/1024 are 12800 bars from the first day.
    EXPECT_FALSE(
        TasSuperPositionBars::Build(source, superPosition("**PriceRange,2,1,@0.0009765625,0,1"), built, error));
    EXPECT_TRUE(error.contains(QLatin1String("more than 6400 bars"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String("2024-01-01"))) << error.toStdString();
    EXPECT_EQ(built, before);
    error.clear();
    // Day 1's 100000 volume in ranges of 4 would be 25000 bars, far past the limit.
    EXPECT_FALSE(TasSuperPositionBars::Build(source, superPosition("**VolRange,2,0,4,0,0"), built, error));
    EXPECT_FALSE(error.isEmpty());
    // 1/512 makes 6400 from the first day: still allowed.
    EXPECT_TRUE(TasSuperPositionBars::Build(source, superPosition("**PriceRange,2,1,@0.001953125,0,1"), built, error))
        << error.toStdString();
}

// Three bars dated one day apart give 730.5, which is 2 × 365.25. A single bar, or bars that all
// share one date, span no days and return the fallback passed in.
TEST(SuperPositionBars, PeriodsPerYearCountBarsOverTheDaysSpanned)
{
    EXPECT_EQ(TasSuperPositionBars::PeriodsPerYear({ bar(day1, 1, 1, 1, 1), bar(day1, 1, 1, 1, 1) }, 252.0), 252.0);
    EXPECT_EQ(TasSuperPositionBars::PeriodsPerYear({ bar(day1, 1, 1, 1, 1) }, 52.0), 52.0);
    EXPECT_DOUBLE_EQ(TasSuperPositionBars::PeriodsPerYear(
                         { bar(day1, 1, 1, 1, 1), bar(day1, 1, 1, 1, 1), bar(day2, 1, 1, 1, 1) }, 252.0),
        730.5);
}

TEST(SuperPositionBars, TheComputationTradesTheSuperposedBarsOfTheFirstSeries)
{
    // The daily computation is the baseline; the superposed runs below must differ from it in bar
    // count, trade count and periods per year.
    const TasChartComputer computer(std::make_shared<TasPriceStore>(QString()));
    TasChartDefinition chart;
    TasDataSeries series;
    series.Symbol = QStringLiteral("SYN1");
    chart.Series = { series };
    TasIndicatorState system;
    ASSERT_TRUE(TasChartDefinition::MakeIndicator(QStringLiteral("MACross"), system));
    chart.Indicators = { system };

    const auto daily = computer.Compute(chart);
    ASSERT_TRUE(daily->Error.isEmpty()) << daily->Error.toStdString();
    ASSERT_NE(daily->System(0), nullptr);

    chart.Series[0].SuperPosition = QStringLiteral("**Renko,2,1,@2,0,0");
    const auto renko = computer.Compute(chart);
    ASSERT_TRUE(renko->Error.isEmpty()) << renko->Error.toStdString();
    ASSERT_NE(renko->System(0), nullptr);
    EXPECT_NE(renko->BarCount, daily->BarCount);
    EXPECT_NE(renko->System(0)->Result.Trades.size(), daily->System(0)->Result.Trades.size());
    EXPECT_GT(renko->System(0)->Result.PeriodsPerYear, 0.0);
    EXPECT_NE(renko->System(0)->Result.PeriodsPerYear, daily->System(0)->Result.PeriodsPerYear);
    // Superposition bars closing on one day share its date.
    EXPECT_LE(renko->System(0)->FirstDate, renko->System(0)->LastDate);

    // Ranges of 0.0001 cross the 6400 bar limit. The computation reports Build's message as its
    // Error and runs no system.
    chart.Series[0].SuperPosition = QStringLiteral("**PriceRange,2,1,@0.0001,0,1");
    const auto flooded = computer.Compute(chart);
    EXPECT_TRUE(flooded->Error.contains(QLatin1String("more than 6400 bars"))) << flooded->Error.toStdString();
    EXPECT_TRUE(flooded->Systems.isEmpty());
}
