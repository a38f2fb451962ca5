/*
 * Drives the progress display and the range check with fixed inputs and compares the texts and bar
 * values they return. A fixture holds a display, a generator state and a global state; each call
 * to At overwrites the count, the run's start and the planned total, then asks the display for
 * figures at a time given in minutes after the start. The display keeps a pace measure from one
 * call to the next, so the estimate tests depend on the order and spacing of their calls. The last
 * test runs a table of ranges through CheckRange and checks its verdict, failed step, message and
 * focus.
 */
#include "engine/optimizationstate.h"
#include "engine/progressdisplay.h"
#include "engine/rangecheck.h"

#include <gtest/gtest.h>

namespace {

struct ProgressFixture {
    TasProgressDisplay display{QLocale::c()};
    TOptimizationStateObject generator;
    TOptimizationGlobalStateObject global;
    TDateTime start = 41000.0;

    // Times are TDateTime days, so At divides minutes by 1440: two minutes after the start is
    // start + 0.00139.
    TasProgressFigures At(qint64 done, qint64 total, double minutes, quint64 tick = 0)
    {
        generator.IterationCount = done;
        generator.CurrentStart = start;
        global.TotalCases = total;
        return display.Update(generator, global, start + minutes / 1440.0, tick);
    }
};

} // namespace

TEST(Progress, FiguresAndTexts)
{
    ProgressFixture p;
    // 10 cases in 2 minutes is 5.0 cases a minute and a speed bar of 5; 10 of 2,500,000 is
    // 0.0004%, shown rounded as 0.00%.
    const TasProgressFigures f = p.At(10, 2500000, 2);
    EXPECT_EQ(f.Progress, QStringLiteral("10 / 2.50 mil"));
    EXPECT_EQ(f.Speed, QStringLiteral("5.0 cpm"));
    EXPECT_EQ(f.SpeedBar, 5);
    EXPECT_EQ(f.Percent, QStringLiteral("0.00%"));
    EXPECT_TRUE(f.Completion.isEmpty()); // no estimate up to 10 cases
    EXPECT_EQ(p.display.TotalText(999999), QStringLiteral("999999"));
    EXPECT_EQ(p.display.TotalText(3000000000LL), QStringLiteral("3.00 bil"));
    // A planned total of zero still gives a percentage text, 0.00%.
    EXPECT_EQ(p.At(0, 0, 1).Percent, QStringLiteral("0.00%"));
    // More cases counted than planned keeps the bar at its end.
    EXPECT_EQ(p.At(30, 25, 1).TotalBar, 10000);
    // The total bar runs from 0 to 10000: 1 case of 3 gives 3333.
    EXPECT_EQ(p.At(1, 3, 1).TotalBar, 3333);
}

TEST(Progress, DurationTexts)
{
    TasProgressDisplay display{QLocale::c()};
    // DurationText takes days: 1.5 days is one day and twelve hours, and 730 days is written in
    // years with two decimals in the display's locale.
    EXPECT_EQ(display.DurationText(1.5), QStringLiteral("1 day 12:00:00"));
    EXPECT_EQ(display.DurationText(2.25), QStringLiteral("2 days 06:00:00"));
    EXPECT_EQ(display.DurationText(0.5 / 24), QStringLiteral("00:30:00"));
    EXPECT_EQ(display.DurationText(730), QStringLiteral("2.00 years "));
    EXPECT_EQ(TasProgressDisplay(QLocale(QLocale::German)).DurationText(730), QStringLiteral("2,00 years "));
}

TEST(Progress, EstimateFollowsTheCurrentPace)
{
    ProgressFixture p;
    // 1 case a minute for 20 minutes: 80 minutes left.
    for (int minute = 1; minute <= 20; ++minute)
        p.At(minute, 100, minute);
    // After 20 minutes at one case a minute, 80 of the 100 cases remain, so 80 minutes are left.
    EXPECT_EQ(p.At(20, 100, 20).Completion, QStringLiteral("01:20:00"));
    // A node drops out: half the pace. Once the pace window has passed at
    // the new pace, the estimate has doubled, although the average since
    // the start is still far higher.
    TasProgressFigures slower;
    // Each step adds one case in two minutes, ending at 28 cases at minute 36.
    for (int half = 1; half <= 8; ++half)
        slower = p.At(20 + half, 100, 20 + 2 * half);
    EXPECT_EQ(slower.Completion, QStringLiteral("02:24:00")); // 72 cases at 0.5 a minute
    // The average since the start is 28 cases over 36 minutes, about 0.78, shown as 0.8.
    EXPECT_EQ(slower.Speed, QStringLiteral("0.8 cpm")) << "the speed stays the average since the start";
    // Nothing done for the whole window: no estimate rather than a stale one.
    TasProgressFigures stalled;
    // The count stays at 28 from minute 37 to minute 41.
    for (int minute = 37; minute <= 41; ++minute)
        stalled = p.At(28, 100, minute);
    EXPECT_TRUE(stalled.Completion.isEmpty());
    // With no estimate, the node completion text is N/A.
    EXPECT_EQ(p.display.NodeCompletionText(41000.0), QStringLiteral("N/A"));
    // The CPU slider moved: the pace is measured afresh, from the start's
    // average until enough time has passed.
    p.display.DiscardEstimate();
    // With the pace discarded, the average since the start sets it: 21 cases in 42 minutes is 0.5
    // a minute, and the 79 left take 158 minutes.
    EXPECT_EQ(p.At(21, 100, 42).Completion, QStringLiteral("02:38:00"));
    // The completion time is the time passed in plus those 158 minutes, as days.
    EXPECT_EQ(p.display.NodeCompletionText(41000.0),
              QStringLiteral("Completion Time - ") + DateTime::ToDateTime(41000.0 + 158.0 / 1440).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

TEST(Progress, LostCasesAreCountedApartFromDoneOnes)
{
    ProgressFixture p;
    p.generator.IterationCount = 14; // 12 with a result, 2 given up
    p.generator.CurrentStart = p.start;
    p.global.TotalCases = 192;
    // The last argument is the number of lost cases: Progress subtracts it (14 − 2 = 12), while
    // Percent uses all 14 of 192, which is 7.29%.
    const TasProgressFigures f = p.display.Update(p.generator, p.global, p.start + 7.0 / 1440, 0, 2);
    EXPECT_EQ(f.Progress, QStringLiteral("12 / 192"));
    EXPECT_EQ(f.Lost, QStringLiteral("2 lost"));
    EXPECT_EQ(f.Percent, QStringLiteral("7.29%")) << "how far the run is counts the lost cases too";
    // With zero lost cases the Lost text is empty.
    EXPECT_TRUE(p.display.Update(p.generator, p.global, p.start + 8.0 / 1440, 0, 0).Lost.isEmpty());
}

TEST(Progress, StoppedRunShowsItsCountsWithoutPaceOrEstimate)
{
    ProgressFixture p;
    TOptimizationStateObject& local = p.global.AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), true, 0);
    TOptimizationStateObject& gone = p.global.AddNode(QStringLiteral("N2_9124"), QStringLiteral("x"), QStringLiteral("PC1"), false, 9124);
    local.IterationCount = 30;
    local.TimeConsumed = 10.0 / 1440;
    local.FailureCount = 2;
    gone.BadNode = true;
    for (int minute = 1; minute <= 30; ++minute)
        p.At(minute, 120, minute);
    // A running estimate exists first, so the test can see Stopped empty it.
    ASSERT_FALSE(p.At(30, 120, 30).Completion.isEmpty());

    // Stopped with 3 lost shows 30 − 3 = 27 cases, while 30 of 120 gives 25% and a bar of 2500.
    const TasProgressFigures f = p.display.Stopped(p.generator, p.global, 3);
    EXPECT_EQ(f.Progress, QStringLiteral("27 / 120"));
    EXPECT_EQ(f.Percent, QStringLiteral("25.00%"));
    EXPECT_EQ(f.TotalBar, 2500);
    EXPECT_EQ(f.Lost, QStringLiteral("3 lost"));
    EXPECT_TRUE(f.Speed.isEmpty());
    EXPECT_EQ(f.SpeedBar, 0);
    EXPECT_TRUE(f.Completion.isEmpty());
    EXPECT_TRUE(f.CompletionShown) << "the shown estimate is emptied, not kept";
    EXPECT_EQ(p.display.NodeCompletionText(41000.0), QStringLiteral("N/A"));
    ASSERT_EQ(f.Nodes.size(), 2);
    // The local node counted 30 cases in 10 minutes of working time, so its speed is 3.0 a minute.
    EXPECT_EQ(f.Nodes[0].TotalCases, QStringLiteral("30"));
    EXPECT_EQ(f.Nodes[0].Speed, QStringLiteral("3.0 cpm")) << "a node's average over its working time";
    EXPECT_EQ(f.Nodes[0].Status, TasNodeStatus::None) << "no failure seconds counting while stopped";
    EXPECT_TRUE(f.Nodes[0].StatusText.isEmpty());
    EXPECT_EQ(f.Nodes[1].Status, TasNodeStatus::Red);

    TOptimizationStateObject idle;
    TOptimizationGlobalStateObject none;
    // Default states with nothing planned give no progress text.
    const TasProgressFigures empty = p.display.Stopped(idle, none);
    EXPECT_TRUE(empty.Progress.isEmpty()) << "a run with nothing planned shows nothing";
}

TEST(Progress, NodeRows)
{
    ProgressFixture p;
    TOptimizationStateObject& local = p.global.AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), true, 0);
    TOptimizationStateObject& failing = p.global.AddNode(QStringLiteral("N2_9124"), QStringLiteral("x"), QStringLiteral("PC1"), false, 9124);
    TOptimizationStateObject& bad = p.global.AddNode(QStringLiteral("N3_9125"), QStringLiteral("x"), QStringLiteral("PC1"), false, 9125);
    TOptimizationStateObject& fresh = p.global.AddNode(QStringLiteral("N4_9126"), QStringLiteral("x"), QStringLiteral("PC1"), false, 9126);
    local.IterationCount = 6;
    local.TimeConsumed = 2.0 / 1440; // 3 cases a minute
    failing.IterationCount = 2;
    failing.TimeConsumed = 1.0 / 1440;
    failing.FailureCount = 4;
    // FailureStart and the tick given to At are milliseconds: 22500 − 10000 = 12500 shows as 12
    // sec.
    failing.FailureStart = 10000;
    bad.BadNode = true;
    const TasProgressFigures f = p.At(8, 100, 4, 22500);
    ASSERT_EQ(f.Nodes.size(), 4);
    // The local node's row is named LOCAL, not by the name it was added with.
    EXPECT_EQ(f.Nodes[0].Node, QStringLiteral("LOCAL"));
    EXPECT_EQ(f.Nodes[0].Status, TasNodeStatus::Green);
    EXPECT_EQ(f.Nodes[0].Speed, QStringLiteral("3.0 cpm"));
    EXPECT_EQ(f.Nodes[1].Status, TasNodeStatus::Yellow);
    EXPECT_EQ(f.Nodes[1].StatusText, QStringLiteral("12 sec"));
    EXPECT_EQ(f.Nodes[2].Status, TasNodeStatus::Red);
    // A node with no cases and no working time shows yellow and no speed.
    EXPECT_EQ(f.Nodes[3].Status, TasNodeStatus::Yellow);
    EXPECT_EQ(f.Nodes[3].Speed, QStringLiteral("N/A"));
    EXPECT_EQ(f.Nodes[3].Node, QStringLiteral("N4_9126"));
    Q_UNUSED(fresh);
}

TEST(RangeCheck, StepsAndMessages)
{
    const QLocale c = QLocale::c();
    // Each row gives minimum, maximum, step, the integers-only flag, the sign rule, the step
    // expected to fail (0 when the check passes), its message and the field to focus.
    const struct {
        const char *min, *max, *step;
        bool integers;
        int sign;
        int failedStep;
        const char* message;
        TasRangeCheckResult::Entry focus;
    } cases[] = {
        {"1", "10", "20", true, srAboveZero, 5, "Lbl Sum of Minimum Value and StepSize greater than Maximum Value",
         TasRangeCheckResult::Step},
        {"10", "10", "20", true, srAboveZero, 0, "", TasRangeCheckResult::None},
        {"-1", "10", "1", false, srAtLeastZero, 1, "Lbl Value less than 0", TasRangeCheckResult::Minimum},
        {"0", "10", "1", true, srAboveZero, 1, "Lbl Value less than 0", TasRangeCheckResult::Minimum},
        {"1", "x", "1", true, srAboveZero, 2, "Lbl Maximum Value less than 0", TasRangeCheckResult::Maximum},
        {"1", "10", "0", true, srAboveZero, 3, "Lbl Step Size Value less than or equal to 0", TasRangeCheckResult::Step},
        {"5", "1", "1", true, srAboveZero, 4, "Lbl Minimum Value greater than Maximum Value",
         TasRangeCheckResult::Minimum},
        {"1.5", "2.5", "0.5", false, srAboveZero, 0, "", TasRangeCheckResult::None},
        {"1.5", "2", "1", true, srAboveZero, 1, "Lbl Value less than 0", TasRangeCheckResult::Minimum},
        {"-5", "-1", "1", true, srBelowZero, 0, "", TasRangeCheckResult::None},
    };
    for (const auto& t : cases) {
        const TasRangeCheckResult r = CheckRange(QLatin1String(t.min), QLatin1String(t.max), QLatin1String(t.step),
                                                 t.integers, t.sign, QStringLiteral("Lbl"), c);
        // Passed must agree with a failed step of zero.
        EXPECT_EQ(r.Passed, t.failedStep == 0) << t.min << " " << t.max << " " << t.step;
        EXPECT_EQ(r.FailedStep, t.failedStep) << t.min << " " << t.max << " " << t.step;
        EXPECT_EQ(r.Message, QLatin1String(t.message)) << t.min << " " << t.max << " " << t.step;
        EXPECT_EQ(r.Focus, t.focus) << t.min << " " << t.max << " " << t.step;
    }
}
