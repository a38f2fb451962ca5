/*
 * Table-driven tests of pure helpers that take no window. TasMainWindowState::Of maps four project
 * and run flags to control states, and Caption builds the window title. SetupFields parses counts,
 * coverage and picker dates with their fallbacks. TasSetupEnabling::Of takes a strategy and three
 * radio-group choices and says which fields are enabled.
 */
#include "gui/main/mainwindowstate.h"
#include "gui/main/setupfields.h"

#include "engine/optimizationsetupobject.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowState, ControlsInEachProjectAndRunState)
{
    // open, running, suspended and unlocked are the inputs to Of, and every field after them is an
    // expected result.
    struct Case {
        const char* name;
        bool open, running, suspended, unlocked;
        bool pages, start;
        const char* startCaption;
        bool resume;
        const char* resumeCaption;
        bool cpu, menus, save;
    };
    // In the first and last rows only unlocked differs: menus follow unlocked, while the pages,
    // Start and Save follow whether a project is open.
    const Case cases[] = {
        {"no project at start", false, false, false, false, false, false, "Start", false, "Suspend", false, false, false},
        {"project open, no run", true, false, false, true, true, true, "Start", false, "Suspend", true, true, true},
        {"run in progress", true, true, false, true, true, true, "Abort", true, "Suspend", true, true, true},
        {"run suspended", true, true, true, true, true, true, "Abort", true, "Resume", true, true, true},
        {"no project after one was open: menus stay enabled", false, false, false, true, false, false, "Start", false,
         "Suspend", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TasMainWindowState s = TasMainWindowState::Of(c.open, c.running, c.suspended, c.unlocked);
        EXPECT_EQ(s.PageControlVisible, c.pages);
        EXPECT_EQ(s.StartEnabled, c.start);
        EXPECT_EQ(s.StartCaption, c.startCaption);
        EXPECT_EQ(s.ResumeEnabled, c.resume);
        EXPECT_EQ(s.ResumeCaption, c.resumeCaption);
        EXPECT_EQ(s.CpuSliderEnabled, c.cpu);
        EXPECT_EQ(s.ProjectMenusEnabled, c.menus);
        EXPECT_EQ(s.SaveEnabled, c.save);
    }
}

TEST(MainWindowState, CaptionNamesTheProjectFile)
{
    // An empty file name gives the placeholder. Otherwise the title holds only the file name with
    // whatever extension it has, and the folders are dropped.
    EXPECT_EQ(TasMainWindowState::Caption(QString()), "Paramora [No open project]");
    EXPECT_EQ(TasMainWindowState::Caption("/data/Optimizer Project/Alpha.opj"), "Paramora [Alpha.opj]");
    EXPECT_EQ(TasMainWindowState::Caption("/data/Alpha.txt"), "Paramora [Alpha.txt]");
}

TEST(SetupFields, NumberFieldsFallBackToTheirDefaults)
{
    struct Case {
        const char* name;
        QString text;
        qint64 expected;
    };
    // Whole numbers are trimmed and may be negative or beyond 32 bits. Empty text, trailing
    // letters and decimals all fall back to the default of 100.
    const Case cases[] = {
        {"plain", "250", 250},
        {"blanks around", " 7 ", 7},
        {"negative", "-3", -3},
        {"int64", "5000000000", 5000000000LL},
        {"empty", "", 100},
        {"letters", "12abc", 100},
        {"real", "1.5", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SetupFields::Count(c.text, 100), c.expected);
    }
    const QLocale german(QLocale::German, QLocale::Germany);
    // Coverage parses with the given locale, so a German "2,5" reads as 2.5. Unparsable "2.5x" and
    // empty text both fall back to 5.0.
    EXPECT_DOUBLE_EQ(SetupFields::Coverage("2,5", german), 2.5);
    EXPECT_DOUBLE_EQ(SetupFields::Coverage("2.5x", german), 5.0);
    EXPECT_DOUBLE_EQ(SetupFields::Coverage("", QLocale::c()), 5.0);
    // CoverageText uses the locale's decimal separator with no grouping, so 1234.5 stays "1234.5"
    // and not "1,234.5".
    EXPECT_EQ(SetupFields::CoverageText(12.5, german), "12,5");
    EXPECT_EQ(SetupFields::CoverageText(1234.5, QLocale(QLocale::English, QLocale::UnitedStates)), "1234.5");
    const QDate today(2024, 3, 15);
    // A date value of 0 shows as today, and the time-of-day part (.75 here) is dropped from other
    // values.
    EXPECT_EQ(SetupFields::PickerDate(0, today), today);
    EXPECT_EQ(SetupFields::PickerDate(DateTime::FromDate(QDate(2020, 1, 2)) + 0.75, today), QDate(2020, 1, 2));
}

TEST(SetupEnabling, FieldsFollowTheirRadioButtons)
{
    // Of takes the strategy, then the walk-forward choice (1 = last days, 2 = from a date), then
    // the time-range choice (1 = range fields), then the tick-precise choice (1 = all data, 2 =
    // last days, 3 = from a date). With every choice at 0, no field is enabled.
    const TasSetupEnabling none = TasSetupEnabling::Of(stBruteForce, 0, 0, 0);
    EXPECT_FALSE(none.MonteCarloSamples || none.HybridSamples || none.SmartSearch || none.WalkForwardDays
                 || none.WalkForwardDate || none.TimeRangeFields || none.TickPreciseDays || none.TickPreciseDate);
    EXPECT_TRUE(TasSetupEnabling::Of(stMonteCarlo, 0, 0, 0).MonteCarloSamples);
    EXPECT_FALSE(TasSetupEnabling::Of(stMonteCarlo, 0, 0, 0).HybridSamples);
    EXPECT_TRUE(TasSetupEnabling::Of(stHybrid, 0, 0, 0).HybridSamples);
    EXPECT_TRUE(TasSetupEnabling::Of(stSmartSearch, 0, 0, 0).SmartSearch);
    // Walk-forward choice 1 enables the day count but not the date, and tick-precise choice 2 does
    // the same for its own pair.
    const TasSetupEnabling last = TasSetupEnabling::Of(stBruteForce, 1, 0, 2);
    EXPECT_TRUE(last.WalkForwardDays);
    EXPECT_FALSE(last.WalkForwardDate);
    EXPECT_TRUE(last.TickPreciseDays);
    EXPECT_FALSE(last.TickPreciseDate);
    const TasSetupEnabling from = TasSetupEnabling::Of(stBruteForce, 2, 1, 3);
    EXPECT_FALSE(from.WalkForwardDays);
    EXPECT_TRUE(from.WalkForwardDate);
    EXPECT_TRUE(from.TimeRangeFields);
    EXPECT_TRUE(from.TickPreciseDate);
    // Tick-precise choice 1 enables neither its day count nor its date.
    EXPECT_FALSE(TasSetupEnabling::Of(stBruteForce, 0, 0, 1).TickPreciseDays) << "\"All Data\" has no fields";
}

} // namespace
