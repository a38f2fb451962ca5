/*
 * Tests the timer scheduler, which counts time in ticks. An interval in milliseconds becomes a
 * period of ticks, and an entry fires when its Accumulated count reaches that period. A pass
 * returns the number of ticks until the next entry is due. ChoosePhase picks a starting count that
 * keeps an entry off the ticks on which other entries fire. The fixture feeds the scheduler a
 * fixed random value and records every post it makes.
 */
#include "threads/schedule.h"

#include <QObject>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Fired {
    QObject* target;
    quint32 message;
};

// Period is derived the way the scheduler does it, so Accumulated is relative to it; entry(250,
// 8), for example, has period 10 and fires after 2 more ticks.
TasSchedulerObject entry(int interval, int accumulated, bool active = true)
{
    TasSchedulerObject e;
    e.Interval = interval;
    e.Period = TasSchedule::Period(interval);
    e.Accumulated = accumulated;
    e.Active = active;
    return e;
}

// The phase of a new entry with this interval, appended behind others.
int phaseAmong(std::vector<TasSchedulerObject> others, int interval)
{
    // The new entry goes last with count 0; its own count is left out, and the random source
    // returns 0, so intervals below 300 ms always get phase 0.
    others.push_back(entry(interval, 0));
    return TasSchedule::ChoosePhase(others, others.size() - 1, false, [](int) { return 0; });
}

class ScheduleTest : public ::testing::Test {
protected:
    // The random lambda returns randomValue clamped to bound - 1, letting a test pick the phase;
    // randomValue 4 against bound 4 yields 3.
    ScheduleTest()
        : schedule(
            [this](const QPointer<QObject>& target, quint32 message, int) {
                // data() is null for a destroyed target; the tests expect such entries not to
                // fire.
                fired.push_back({ target.data(), message });
            },
            [this](int bound) { return randomValue < bound ? randomValue : bound - 1; })
    {
    }

    const TasSchedulerObject* find(quint32 message) const
    {
        for (const TasSchedulerObject& e : entries) {
            if (e.Message == message)
                return &e;
        }
        return nullptr;
    }
    void refresh() { entries = schedule.Entries(); }

    std::vector<Fired> fired;
    int randomValue = 0;
    TasSchedule schedule;
    std::vector<TasSchedulerObject> entries;
    QObject window;
};

} // namespace

TEST(SchedulePeriod, IntervalToTicksRoundsToNearestAndIsAtLeastOne)
{
    // One tick is 25 ms, rounded to the nearest tick: 37/25 = 1.48 gives 1, 38/25 = 1.52 gives 2,
    // and 550/25 gives 22; zero and negative intervals clamp to 1.
    const struct {
        int interval;
        int period;
    } cases[] = { { 10, 1 }, { 37, 1 }, { 38, 2 }, { 30000, 1200 }, { 250, 10 }, { 550, 22 }, { 0, 1 }, { -100, 1 } };
    for (const auto& c : cases)
        EXPECT_EQ(TasSchedule::Period(c.interval), c.period) << c.interval << " ms";
}

TEST(SchedulingPass, WithoutActiveEntriesWakesAfterFortyTicksAndPostsNothing)
{
    std::vector<TasSchedulerObject> entries { entry(100, 0, false) };
    int posts = 0;
    const TasSchedule::Poster poster = [&posts](const QPointer<QObject>&, quint32, int) { ++posts; };
    // The idle wait is 40 ticks whatever number of elapsed ticks is passed in.
    EXPECT_EQ(TasSchedule::SchedulingPass(entries, 1, poster), 40);
    EXPECT_EQ(TasSchedule::SchedulingPass(entries, 40, poster), 40);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(entries[0].Accumulated, 0); // inactive entries do not count
}

TEST(SchedulingPass, FiresDueEntriesOnceAndPlansTheNextPass)
{
    std::vector<TasSchedulerObject> entries { entry(100, 0), entry(250, 8) }; // periods 4 and 10
    entries[0].Message = 1;
    entries[1].Message = 2;
    std::vector<quint32> posted;
    const TasSchedule::Poster poster = [&posted](const QPointer<QObject>&, quint32 m, int) { posted.push_back(m); };

    // Two ticks bring the period-10 entry from 8 to 10, so it fires and resets to 0; the period-4
    // entry stands at 2 of 4, so the next pass is 2 ticks away.
    EXPECT_EQ(TasSchedule::SchedulingPass(entries, 2, poster), 2);
    EXPECT_EQ(posted, std::vector<quint32> { 2 });
    EXPECT_EQ(entries[1].Accumulated, 0);

    // The period-4 entry reaches 4 and fires; the period-10 entry, at 2, needs 8 more, so the wait
    // is min(4, 8) = 4.
    EXPECT_EQ(TasSchedule::SchedulingPass(entries, 2, poster), 4);
    EXPECT_EQ(posted, (std::vector<quint32> { 2, 1 }));

    // A late pass fires a due entry once, however many periods it missed.
    posted.clear();
    // Both counts reset to 0 rather than keeping the excess, so the wait is again the shorter
    // period; posts follow list order.
    EXPECT_EQ(TasSchedule::SchedulingPass(entries, 40, poster), 4);
    EXPECT_EQ(posted, (std::vector<quint32> { 1, 2 }));
}

TEST(ChoosePhase, FollowsTheIntervalRules)
{
    // A single entry with its own count left out, so only the interval rules decide.
    const auto withRandom = [](int interval, int accumulated, int random) {
        std::vector<TasSchedulerObject> list { entry(interval, accumulated) };
        return TasSchedule::ChoosePhase(list, 0, false, [random](int) { return random; });
    };
    EXPECT_EQ(withRandom(250, 0, 7), 7); // below 300 ms: random
    EXPECT_EQ(withRandom(10, 0, 0), 0); // period 1 has only phase 0
    EXPECT_EQ(withRandom(30000, 17, 3), 17); // above 5000 ms: unchanged
    EXPECT_EQ(withRandom(500, 9, 3), 0); // alone: the first start value
}

TEST(ChoosePhase, AvoidsTicksOnWhichOtherEntriesFire)
{
    const struct {
        const char* name;
        std::vector<TasSchedulerObject> others;
        int interval;
        int phase;
    } cases[] = {
        { "same period clashes at its count", { entry(500, 0) }, 500, 1 },
        { "two entries of the same period", { entry(500, 0), entry(500, 1) }, 500, 2 },
        // Period 10 at count 0 fires on ticks 10, 20, ...; period 20 started at
        // 0 or 10 would meet it.
        { "shorter period sharing a divisor", { entry(250 + 0, 0), entry(500, 1) }, 500, 2 },
        { "shorter coprime period is ignored", { entry(250, 0) }, 325, 0 },
        // Period 24 at count 13 fires in 11 ticks, as period 12 started at 1.
        { "longer period sharing a divisor", { entry(300, 0), entry(600, 13) }, 300, 2 },
        { "inactive entries are ignored", { entry(500, 0, false) }, 500, 0 },
        { "entries above 5000 ms are ignored", { entry(6000, 0) }, 500, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(phaseAmong(c.others, c.interval), c.phase) << c.name;
}

TEST(ChoosePhase, TakesTheFirstStartWithFewestClashesWhenAllClash)
{
    std::vector<TasSchedulerObject> others;
    for (int a = 0; a < 12; ++a)
        others.push_back(entry(300, a)); // every start value of period 12 taken once
    others.push_back(entry(300, 0));
    others.push_back(entry(300, 1));
    // Start values 0 and 1 each clash with two entries and every other value with one, so 2, the
    // first with the fewest clashes, is chosen.
    EXPECT_EQ(phaseAmong(others, 300), 2);
}

TEST(ChoosePhase, CountsTheEntryItselfOnlyWhenAsked)
{
    std::vector<TasSchedulerObject> list { entry(500, 0) };
    // An empty random function is passed; the test passing shows it is never called for a 500 ms
    // interval.
    EXPECT_EQ(TasSchedule::ChoosePhase(list, 0, false, {}), 0);
    // Counting itself, the entry's own count 0 clashes, so the next start value, 1, is chosen.
    EXPECT_EQ(TasSchedule::ChoosePhase(list, 0, true, {}), 1);
}

TEST_F(ScheduleTest, ReRegisteringWithTheSameValuesChangesNothing)
{
    QObject other;
    schedule.RegisterTimer(10, &other, 500, true);
    schedule.RegisterTimer(3070, &window, 500, true, 4);
    refresh();
    ASSERT_EQ(entries.size(), 2u);
    // Start value 1 avoids the other period-20 entry at 0; after RunPass(5) the count stands at 6.
    EXPECT_EQ(find(3070)->Accumulated, 1);
    schedule.RunPass(5);

    // Same interval and activation, so the count is kept and no new phase is chosen.
    schedule.RegisterTimer(3070, &window, 500, true, 4);
    schedule.RegisterTimer(3070, &window, 0, true, 4); // no interval: keeps it
    refresh();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(find(3070)->Interval, 500);
    EXPECT_EQ(find(3070)->Accumulated, 6);
}

TEST_F(ScheduleTest, ChangedIntervalOrActivationChoosesANewPhase)
{
    schedule.RegisterTimer(3041, &window, 250, false);
    refresh();
    // 250 ms is 10 ticks.
    EXPECT_EQ(find(3041)->Period, 10);

    randomValue = 4;
    // Below 300 ms the phase is random, and an inactive entry still gets one when its interval
    // changes.
    schedule.RegisterTimer(3041, &window, 100, false);
    refresh();
    EXPECT_EQ(find(3041)->Period, 4);
    EXPECT_EQ(find(3041)->Accumulated, 3); // bounded by the new period

    randomValue = 2;
    // Activating an inactive entry chooses a new phase, here the random value 2.
    schedule.ActivateTimer(3041, &window);
    refresh();
    EXPECT_EQ(find(3041)->Accumulated, 2);

    randomValue = 0;
    // The now-active entry advances from 2 to 3.
    schedule.RunPass(1);
    schedule.ActivateTimer(3041, &window); // already active: keeps its phase
    refresh();
    EXPECT_EQ(find(3041)->Accumulated, 3);
}

TEST_F(ScheduleTest, SetTimerIntervalCountsTheEntryItself)
{
    schedule.RegisterTimer(3041, &window, 500, true);
    EXPECT_TRUE(schedule.SetTimerInterval(3041, &window, 500));
    refresh();
    // Its own old count (0) clashes, so it moves on.
    EXPECT_EQ(find(3041)->Accumulated, 1);
    EXPECT_FALSE(schedule.SetTimerInterval(9999, &window, 500));
}

TEST_F(ScheduleTest, OnlyActiveEntriesFireAndForgottenTargetsStop)
{
    // 25 ms is period 1, so an active entry fires on every pass and RunPass reports 1 tick to the
    // next.
    schedule.RegisterTimer(3041, &window, 25, true);
    schedule.RegisterTimer(3070, &window, 25, false);
    auto gone = std::make_unique<QObject>();
    schedule.RegisterTimer(3042, gone.get(), 25, true);
    gone.reset();

    // Only 3041 fires: 3070 is inactive and 3042's target was destroyed.
    EXPECT_EQ(schedule.RunPass(1), 1);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].message, 3041u);
    EXPECT_EQ(fired[0].target, &window);

    schedule.DeactivateTimer(3041, &window);
    fired.clear();
    // With nothing active, the idle wait of 40 ticks returns.
    EXPECT_EQ(schedule.RunPass(1), 40);
    EXPECT_TRUE(fired.empty());

    // Removes every entry for the target, active or not.
    schedule.Forget(&window);
    refresh();
    EXPECT_TRUE(entries.empty());
}
