// Price data: the CSV reader and its faults, the price store's symbol
// mapping, synthetic symbols, resampling and the selection of a chart's bars.
#include "node/barresampler.h"
#include "node/barselection.h"
#include "node/csvpricereader.h"
#include "node/pricestore.h"
#include "node/syntheticprices.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

using namespace QuorvantaNode;

namespace {

// Builds the given number of weekday bars from first, skipping weekends. Prices rise by 1 per bar
// and every volume is 100.
TasPriceBars dailyBars(const QDate& first, int weekdays)
{
    TasPriceBars bars;
    double price = 10.0;
    for (QDate d = first; bars.size() < weekdays; d = d.addDays(1)) {
        if (d.dayOfWeek() > 5)
            continue;
        bars.append({ d, price, price + 2, price - 1, price + 1, 100.0 });
        price += 1.0;
    }
    return bars;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    // On a failed open the assertion ends only this helper, not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

TEST(CsvPriceReader, ReadsTheDownloadFormatWithoutFinalNewline)
{
    // CR LF line ends, an extra adjclose column and a last line with no newline are all accepted.
    const QByteArray text = "date,open,high,low,close,adjclose,volume\r\n"
                            "2000-01-03,1469.25,1478,1438.359985,1455.219971,1455.219971,931800000\r\n"
                            "2000-01-04,1455.219971,1455.219971,1397.430054,1399.420044,1399.420044,1009000000";
    TasPriceBars bars;
    QString error;
    ASSERT_TRUE(TasCsvPriceReader::Read(text, bars, error)) << error.toStdString();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(bars[1].Date, QDate(2000, 1, 4));
    EXPECT_DOUBLE_EQ(bars[1].Open, 1455.219971);
    EXPECT_DOUBLE_EQ(bars[1].Low, 1397.430054);
    EXPECT_DOUBLE_EQ(bars[1].Close, 1399.420044);
    EXPECT_DOUBLE_EQ(bars[1].Volume, 1009000000.0);
}

TEST(CsvPriceReader, ColumnsAreFoundByName)
{
    TasPriceBars bars;
    QString error;
    // Columns are found by header name whatever their order or case.
    ASSERT_TRUE(TasCsvPriceReader::Read("Volume,Close,Low,High,Open,Date\n5,2,1,3,1.5,2001-02-03\n", bars, error));
    ASSERT_EQ(bars.size(), 1);
    EXPECT_DOUBLE_EQ(bars[0].Open, 1.5);
    EXPECT_DOUBLE_EQ(bars[0].High, 3.0);
    EXPECT_DOUBLE_EQ(bars[0].Volume, 5.0);
}

TEST(CsvPriceReader, FaultsAreReportedWithTheirLine)
{
    const QByteArray header = "date,open,high,low,close,volume\n";
    struct Case {
        const char* Name;
        QByteArray Text;
        const char* Error;
    };
    const Case cases[] = {
        { "empty", "", "no header" },
        { "header only", header, "no data lines" },
        { "missing column", "date,open,high,low,volume\n2000-01-03,1,1,1,1\n", "no column \"close\"" },
        { "truncated last line", header + "2000-01-03,1,2,1,1.5,10\n2000-01-04,1.5,2", "line 3: expected 6 fields" },
        { "bad number", header + "2000-01-03,1,2,x1,1.5,10\n", "line 2: bad number \"x1\"" },
        { "bad date", header + "2000-13-03,1,2,1,1.5,10\n", "line 2: bad date" },
        { "short date", header + "2000-1-3,1,2,1,1.5,10\n", "line 2: bad date" },
        { "zero price", header + "2000-01-03,0,2,1,1.5,10\n", "line 2: prices must be above 0" },
        { "negative volume", header + "2000-01-03,1,2,1,1.5,-1\n", "line 2: volume must not be negative" },
        { "dates going back", header + "2000-01-04,1,2,1,1.5,1\n2000-01-03,1,2,1,1.5,1\n",
            "line 3: dates must increase" },
        { "not a number at all", header + "2000-01-03,1,2,1,nan,1\n", "line 2: bad number" },
    };
    for (const Case& c : cases) {
        // The output already holds one bar, so the test can show that a failed read leaves it as
        // it was.
        TasPriceBars bars = dailyBars(QDate(2020, 1, 6), 1);
        const TasPriceBars before = bars;
        QString error;
        EXPECT_FALSE(TasCsvPriceReader::Read(c.Text, bars, error)) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << c.Name << ": " << error.toStdString();
        EXPECT_EQ(bars, before) << c.Name;
    }
}

TEST(CsvPriceReader, InconsistentHighAndLowAreWidened)
{
    TasPriceBars bars;
    QString error;
    // High 4 is below open 5 and low 4.5 is above close 3, so they widen to 5 and 3.
    ASSERT_TRUE(TasCsvPriceReader::Read("date,open,high,low,close,volume\n2000-01-03,5,4,4.5,3,1\n", bars, error));
    EXPECT_DOUBLE_EQ(bars[0].High, 5.0);
    EXPECT_DOUBLE_EQ(bars[0].Low, 3.0);
}

TEST(PriceStore, MapsSymbolsToFilesWithoutRegardToCase)
{
    QTemporaryDir dir;
    const QByteArray content = "date,open,high,low,close,volume\n2000-01-03,1,2,1,1.5,10\n";
    writeFile(dir.filePath(QStringLiteral("sp500-2000.csv")), content);
    writeFile(dir.filePath(QStringLiteral("Msft.csv")), content);
    writeFile(dir.filePath(QStringLiteral("broken.csv")), "date,open\n");
    const TasPriceStore store(dir.path());
    // SPX is served by sp500-2000.csv, and lookup ignores case. SYN42 needs no file.
    EXPECT_TRUE(store.HasSymbol(QStringLiteral("SPX")));
    EXPECT_TRUE(store.HasSymbol(QStringLiteral("spx")));
    EXPECT_TRUE(store.HasSymbol(QStringLiteral("MSFT")));
    EXPECT_TRUE(store.HasSymbol(QStringLiteral("SYN42")));
    EXPECT_FALSE(store.HasSymbol(QStringLiteral("IBM")));
    // A path outside the directory is refused even though Msft.csv exists.
    EXPECT_FALSE(store.HasSymbol(QStringLiteral("../Msft")));
    QString error;
    const auto bars = store.Load(QStringLiteral("msft"), error);
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->size(), 1);
    // The second load returns the same shared pointer, not a fresh read.
    EXPECT_EQ(store.Load(QStringLiteral("MSFT"), error), bars); // read once, shared
    // A broken file fails to load, and the error names the file.
    EXPECT_FALSE(store.Load(QStringLiteral("broken"), error));
    EXPECT_TRUE(error.contains(QLatin1String("broken.csv"))) << error.toStdString();
    EXPECT_FALSE(store.Load(QStringLiteral("IBM"), error));
    // Without a data directory only synthetic symbols exist.
    EXPECT_FALSE(TasPriceStore(QString()).HasSymbol(QStringLiteral("SPX")));
}

TEST(SyntheticPrices, SameSeedSameBarsEverywhere)
{
    quint64 seed = 0;
    // The seed is the number after SYN, and the prefix may be lower case.
    EXPECT_TRUE(TasSyntheticPrices::IsSynthetic(QStringLiteral("syn42"), seed));
    EXPECT_EQ(seed, 42u);
    for (const char* notSynthetic : { "SYN", "SYNX", "SYN-1", "XSYN1", "SYN1234567890123456789" })
        EXPECT_FALSE(TasSyntheticPrices::IsSynthetic(QLatin1String(notSynthetic), seed)) << notSynthetic;

    const TasPriceBars a = TasSyntheticPrices::Generate(1);
    EXPECT_EQ(a, TasSyntheticPrices::Generate(1));
    EXPECT_NE(a, TasSyntheticPrices::Generate(2));
    // 5479 weekdays from 2000-01-03 to 2020-12-31.
    ASSERT_EQ(a.size(), 5479);
    EXPECT_EQ(a.first().Date, QDate(2000, 1, 3));
    EXPECT_EQ(a.last().Date, QDate(2020, 12, 31));
    // Fixed values: a change of the generator changes every synthetic test
    // and every result recorded on synthetic charts.
    EXPECT_DOUBLE_EQ(a.first().Close, 50.64);
    EXPECT_DOUBLE_EQ(a[2500].Close, 115.42);
    // Every generated bar is positive and consistent: low at or below and high at or above both
    // open and close.
    for (const TasPriceBar& bar : a) {
        ASSERT_GT(bar.Low, 0.0);
        ASSERT_LE(bar.Low, std::min(bar.Open, bar.Close));
        ASSERT_GE(bar.High, std::max(bar.Open, bar.Close));
    }
}

TEST(BarResampler, WeeklyMonthlyAndMultiples)
{
    // Monday 2024-01-01 to Friday 2024-02-09: 30 weekdays, prices rising by 1.
    const TasPriceBars daily = dailyBars(QDate(2024, 1, 1), 30);

    // Weekly bars are dated by the week's last bar, Friday 01-05. Prices rise, so high comes from
    // the last day and low from the first; volume is 5 × 100.
    TasPriceBars weekly = TasBarResampler::Resample(daily, TasBarType { TasBarType::Unit::Weekly, 1 });
    ASSERT_EQ(weekly.size(), 6);
    EXPECT_EQ(weekly[0].Date, QDate(2024, 1, 5));
    EXPECT_DOUBLE_EQ(weekly[0].Open, daily[0].Open);
    EXPECT_DOUBLE_EQ(weekly[0].Close, daily[4].Close);
    EXPECT_DOUBLE_EQ(weekly[0].High, daily[4].High);
    EXPECT_DOUBLE_EQ(weekly[0].Low, daily[0].Low);
    EXPECT_DOUBLE_EQ(weekly[0].Volume, 500.0);

    // Thirty weekdays make three two-week bars; the first ends 01-12 with 10 × 100 volume.
    TasPriceBars twoWeeks = TasBarResampler::Resample(daily, TasBarType { TasBarType::Unit::Weekly, 2 });
    ASSERT_EQ(twoWeeks.size(), 3);
    EXPECT_EQ(twoWeeks[0].Date, QDate(2024, 1, 12));
    EXPECT_DOUBLE_EQ(twoWeeks[0].Volume, 1000.0);

    // January 2024 has 23 weekdays, so the February bar opens with daily[23] and ends at the last
    // bar, 02-09.
    TasPriceBars monthly = TasBarResampler::Resample(daily, TasBarType { TasBarType::Unit::Monthly, 1 });
    ASSERT_EQ(monthly.size(), 2);
    EXPECT_EQ(monthly[0].Date, QDate(2024, 1, 31));
    EXPECT_EQ(monthly[1].Date, QDate(2024, 2, 9)); // the last bar may be incomplete
    EXPECT_DOUBLE_EQ(monthly[1].Open, daily[23].Open);

    // Groups of three: the second bar spans daily[3] to daily[5] and takes its date from the last
    // of them.
    TasPriceBars threeDays = TasBarResampler::Resample(daily, TasBarType { TasBarType::Unit::Daily, 3 });
    ASSERT_EQ(threeDays.size(), 10);
    EXPECT_EQ(threeDays[1].Date, daily[5].Date);
    EXPECT_DOUBLE_EQ(threeDays[1].Open, daily[3].Open);
}

TEST(BarType, ParsesDailyWeeklyMonthlyAndRefusesIntraday)
{
    struct Case {
        const char* Text;
        bool Ok;
        TasBarType::Unit Unit;
        int Multiple;
    };
    const Case cases[] = {
        { "**BarTypeDaily,1,0,2", true, TasBarType::Unit::Daily, 2 },
        { "**BarTypeWeekly,1,0,1", true, TasBarType::Unit::Weekly, 1 },
        { "**BarTypeMonthly,1,1,@3", true, TasBarType::Unit::Monthly, 3 },
        { "Weekly", true, TasBarType::Unit::Weekly, 1 },
        { "**BarTypeMin,1,0,5", false, {}, 0 },
        { "**BarTypeTick,1,0,5", false, {}, 0 },
        { "**BarTypeHour,1,0,1", false, {}, 0 },
        { "**BarTypeSec,1,0,3", false, {}, 0 },
        { "**BarTypeDaily,1,0,0", false, {}, 0 },
        { "**BarTypeDaily,1,0,2.5", false, {}, 0 },
        { "**BarTypeDaily,2,0,1,0,1", false, {}, 0 },
        { "**BarTypeDaily,1,0", false, {}, 0 },
    };
    for (const Case& c : cases) {
        // Starts from Monthly 7 so the test can show that a refused text leaves the type
        // unchanged.
        TasBarType type { TasBarType::Unit::Monthly, 7 };
        EXPECT_EQ(TasBarType::Parse(QLatin1String(c.Text), type), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(type.BarUnit, c.Unit) << c.Text;
            EXPECT_EQ(type.Multiple, c.Multiple) << c.Text;
            TasBarType again;
            // Every accepted type must read back equal from its own ToText.
            EXPECT_TRUE(TasBarType::Parse(type.ToText(), again));
            EXPECT_EQ(again, type);
        } else {
            EXPECT_EQ(type, (TasBarType { TasBarType::Unit::Monthly, 7 })) << c.Text;
        }
    }
}

TEST(BarSelection, TimeFrameLastDateAndDaysToLoad)
{
    // Monday 2024-01-01 to Friday 2024-02-09.
    const TasPriceBars daily = dailyBars(QDate(2024, 1, 1), 30); // to 2024-02-09
    TasChartSettings s;
    s.Holidays = { QDate(2024, 1, 2) };
    s.Weekdays[3] = false; // Wednesday
    TasPriceBars bars = TasBarSelection::Select(daily, s, TasBarType());
    // 30 weekdays minus 6 Wednesdays (01-03 to 02-07) minus the holiday on Tuesday 01-02 leaves
    // 23.
    EXPECT_EQ(bars.size(), 30 - 6 - 1);
    for (const TasPriceBar& bar : bars) {
        EXPECT_NE(bar.Date.dayOfWeek(), 3);
        EXPECT_NE(bar.Date, QDate(2024, 1, 2));
    }

    TasChartSettings range;
    range.LastDate = QDate(2024, 1, 31);
    // Five trading bars ending at LastDate: 01-25, 01-26, 01-29, 01-30, 01-31.
    range.DaysToLoad = 5;
    bars = TasBarSelection::Select(daily, range, TasBarType());
    ASSERT_EQ(bars.size(), 5);
    EXPECT_EQ(bars.first().Date, QDate(2024, 1, 25));
    EXPECT_EQ(bars.last().Date, QDate(2024, 1, 31));

    // Calendar days count back from LastDate, that day included: 7 calendar
    // days to Wednesday 01-31 reach back to Thursday 01-25.
    range.CalendarDays = true;
    range.DaysToLoad = 7;
    bars = TasBarSelection::Select(daily, range, TasBarType());
    ASSERT_EQ(bars.size(), 5);
    EXPECT_EQ(bars.first().Date, QDate(2024, 1, 25));

    int first = 0;
    int last = 0;
    // Indexes into 01-25, 01-26, 01-29, 01-30, 01-31: Saturday 01-27 starts at the next bar and
    // 01-30 ends at its own.
    TasBarSelection::TradingPeriod(bars, QDate(2024, 1, 27), QDate(2024, 1, 30), first, last);
    EXPECT_EQ(first, 2); // Monday 01-29
    EXPECT_EQ(last, 3);
    // A start after every bar gives first > last, an empty period.
    TasBarSelection::TradingPeriod(bars, QDate(2025, 1, 1), QDate(), first, last);
    EXPECT_GT(first, last);
}
