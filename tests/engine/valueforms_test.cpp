/*
 * Tests TasValueFormat, which converts rule values between a storage text and a display text that
 * follows the format's QLocale, and also reads texts into numbers and TDateTime values. Real
 * storage texts start with '@'; date, time and date-time storage texts start with '@D', '@T' and
 * '@M'. Integers, strings and colors are stored as plain texts. Each case is checked in the C
 * locale and in German. The time-zone tests change the TZ variable and restore it afterwards,
 * unsetting it if it was empty before.
 */
#include "engine/valueforms.h"

#include "engine/datetime.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <thread>

namespace {

// These formats are shared by the whole file; their locale decides the decimal separator and the
// date layout of the display texts.
const TasValueFormat C{QLocale::c()};
const TasValueFormat German{QLocale(QLocale::German, QLocale::Germany)};

} // namespace

TEST(ValueForms, RealStorageForm)
{
    // In this table, tiny magnitudes such as 1e-20 and -1e-17, as well as negative zero, all store
    // as "@0", and 0.1 + 0.2 stores as "@0.3". By contrast, 2.675 and 1.1 are written with the
    // digits of their nearest double.
    const struct {
        double value;
        const char* storage;
    } cases[] = {{2.5, "@2.5"}, {10, "@10"}, {-0.125, "@-0.125"}, {0, "@0"}, {-0.0, "@0"},
                 {2.675, "@2.6749999999999998"}, {1.1, "@1.1000000000000001"}, {1e-20, "@0"}, {-1e-17, "@0"},
                 {0.1 + 0.2, "@0.3"}, {123456789.125, "@123456789.125"}};
    // Each failure prints the input value, so the failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(TasValueFormat::RealToStorage(c.value), QLatin1String(c.storage)) << c.value;
}

TEST(ValueForms, RealReading)
{
    double v = 0;
    // The storage form reads with a point in both formats. "@2,5" fails even in German, while
    // German reads the unmarked "2,5" as a display text.
    EXPECT_TRUE(C.ReadReal(QStringLiteral("@2.50"), v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_FALSE(C.ReadReal(QStringLiteral("@2,5"), v));
    EXPECT_FALSE(German.ReadReal(QStringLiteral("@2,5"), v));
    EXPECT_TRUE(German.ReadReal(QStringLiteral("@2.5"), v));
    EXPECT_TRUE(German.ReadReal(QStringLiteral("2,5"), v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    // A bare '@', a blank after '@', and "nan" all fail to read.
    EXPECT_FALSE(C.ReadReal(QStringLiteral("@"), v));
    EXPECT_FALSE(C.ReadReal(QStringLiteral("@ 2"), v));
    EXPECT_FALSE(C.ReadReal(QStringLiteral("nan"), v));
}

// Each row is converted from storage to display and back in both locales, so for every kind the
// two conversions have to undo each other.
TEST(ValueForms, ConversionsBothWaysPerKindAndLocale)
{
    const struct {
        int kind;
        const char* storage;
        const char* cDisplay;
        const char* germanDisplay;
    } cases[] = {
        {otInteger, "42", "42", "42"},
        {otReal, "@2.5", "2.5", "2,5"},
        {otReal, "@1234567.25", "1234567.25", "1234567,25"},
        {otDate, "@D20070315", "15 Mar 2007", "15.03.2007"},
        {otTime, "@T093005", "09:30:05", "09:30:05"},
        {otDateTime, "@M20070315093005", "15 Mar 2007 09:30:05", "15.03.2007 09:30:05"},
        {otString, "abc", "abc", "abc"},
        {otColor, "255", "255", "255"},
    };
    for (const auto& c : cases) {
        const QString storage = QLatin1String(c.storage);
        EXPECT_EQ(C.StorageToDisplay(storage, c.kind), QLatin1String(c.cDisplay)) << c.storage;
        EXPECT_EQ(German.StorageToDisplay(storage, c.kind), QString::fromUtf8(c.germanDisplay)) << c.storage;
        EXPECT_EQ(C.DisplayToStorage(QLatin1String(c.cDisplay), c.kind), storage) << c.storage;
        EXPECT_EQ(German.DisplayToStorage(QString::fromUtf8(c.germanDisplay), c.kind), storage) << c.storage;
    }
}

// Bad input is handled differently by kind. Empty text stays empty, and an unreadable integer
// becomes "0". "7.9" as an integer becomes "7". An unreadable real is passed through unchanged,
// and an impossible date such as 30 February is shown as its storage text.
TEST(ValueForms, UnreadableAndEmptyTexts)
{
    EXPECT_EQ(C.DisplayToStorage(QString(), otReal), QString());
    EXPECT_EQ(C.StorageToDisplay(QString(), otInteger), QString());
    EXPECT_EQ(C.DisplayToStorage(QStringLiteral("abc"), otInteger), QStringLiteral("0"));
    EXPECT_EQ(C.DisplayToStorage(QStringLiteral("7.9"), otInteger), QStringLiteral("7"));
    EXPECT_EQ(C.StorageToDisplay(QStringLiteral("abc"), otInteger), QStringLiteral("0"));
    EXPECT_EQ(C.DisplayToStorage(QStringLiteral("abc"), otReal), QStringLiteral("abc"));
    EXPECT_EQ(C.StorageToDisplay(QStringLiteral("@D20070230"), otDate), QStringLiteral("@D20070230"));
    TDateTime t = 0;
    // Hour 24 with minute 60, and the unknown letter in "@X", both fail. A date-time storage text
    // is accepted, and only its time of day is displayed.
    EXPECT_FALSE(C.ReadTime(QStringLiteral("@T246000"), t));
    EXPECT_FALSE(C.ReadTime(QStringLiteral("@X"), t));
    EXPECT_TRUE(C.ReadTime(QStringLiteral("@M20070315093005"), t));
    EXPECT_EQ(C.TimeToDisplay(t), QStringLiteral("09:30:05"));
}

// These comparisons allow a tolerance. 0.1 + 0.2 differs from 0.3 by about 5.6e-17, so it counts
// as equal and not above. 0.30000002 exceeds 0.3 by 2e-8, so it counts as above.
TEST(ValueForms, RealTolerance)
{
    EXPECT_TRUE(TasValueFormat::RealEqual(0.3, 0.1 + 0.2));
    EXPECT_FALSE(TasValueFormat::RealAbove(0.1 + 0.2, 0.3));
    EXPECT_TRUE(TasValueFormat::RealAbove(0.30000002, 0.3));
}

TEST(ValueForms, WallClockTimesInADaylightSavingGapRead)
{
    // 2007-03-25 02:30 does not exist in Central Europe; a rule value is a
    // wall-clock time all the same.
    const QByteArray saved = qgetenv("TZ");
    // TZ is set before reading, so the conversion runs under that zone's rules.
    qputenv("TZ", "Europe/Berlin");
    TDateTime value = 0;
    EXPECT_TRUE(German.ReadDateTime(QStringLiteral("25.03.2007 02:30:00"), value));
    // The stored text keeps 02:30 exactly as entered.
    EXPECT_EQ(TasValueFormat::DateTimeToStorage(value), QStringLiteral("@M20070325023000"));
    EXPECT_EQ(German.StorageToDisplay(QStringLiteral("@M20070325023000"), otDateTime), QStringLiteral("25.03.2007 02:30:00"));
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}

TEST(ValueForms, NowIsTheLocalWallClockTime)
{
    // Run in a fresh thread, whose look-up of the offset comes after the
    // zone is set.
    const QByteArray saved = qgetenv("TZ");
    // The three zones have different offsets, so an offset taken from the wrong zone shows up as a
    // mismatch.
    for (const char* zone : {"Asia/Kolkata", "America/New_York", "UTC"}) {
        qputenv("TZ", zone);
        TDateTime now = 0;
        // Now runs in a new thread for each zone, and join waits for it before the comparison.
        std::thread([&now] { now = DateTime::Now(); }).join();
        const TDateTime expected = DateTime::FromDateTime(QDateTime::currentDateTime());
        // 2.0 / 86400 is two seconds as a fraction of a day, which is the unit this tolerance
        // assumes for TDateTime.
        EXPECT_NEAR(now, expected, 2.0 / 86400) << zone;
    }
    if (saved.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", saved);
}
