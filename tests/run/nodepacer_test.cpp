#include "run/nodepacer.h"

#include <gtest/gtest.h>

namespace {

constexpr int Tick = 50;

// Runs cases of the given lengths on a pacer, asking the node whenever the
// pacer says; returns how late each case was seen done and how many times
// the node was asked in all.
struct Followed {
    std::vector<quint64> Late;
    int Asks = 0;
};

Followed follow(TasNodePacer& pacer, const std::vector<quint64>& lengths, quint64 start = 1000)
{
    Followed result;
    quint64 now = start;
    for (const quint64 length : lengths) {
        pacer.CaseStarted(now);
        const quint64 end = now + length;
        for (int step = 0; step < 10000; ++step) {
            // Without a known case time the tick asks; otherwise the waits,
            // each at most a tick long, run until the pacer says to ask.
            if (pacer.KnownCases() == 0) {
                now += Tick;
            } else {
                for (int wait = 0; wait < 1000 && pacer.WaitMs(now, Tick) > 0; ++wait)
                    now += quint64(pacer.WaitMs(now, Tick));
            }
            ++result.Asks;
            if (now >= end) {
                pacer.CaseDone(now);
                result.Late.push_back(now - end);
                break;
            }
            pacer.Looked(now);
        }
    }
    return result;
}

} // namespace

TEST(NodePacer, FollowsTheNodesCaseTimes)
{
    struct Case {
        const char* name;
        quint64 length;
        quint64 maxLate;  // after the first few cases
        double maxAsks;   // per case, after the first few
    };
    const Case cases[] = {
        { "no delay", 0, 1, 1.0 },
        { "200 ms", 200, 8, 8.0 },
        { "3 s (looks no more often than the tick)", 3000, Tick, 14.0 },
    };
    for (const Case& c : cases) {
        TasNodePacer pacer;
        follow(pacer, std::vector<quint64>(8, c.length));
        const Followed steady = follow(pacer, std::vector<quint64>(20, c.length), 100000);
        EXPECT_LE(*std::max_element(steady.Late.begin(), steady.Late.end()), c.maxLate) << c.name;
        EXPECT_LE(double(steady.Asks) / 20, c.maxAsks) << c.name;
    }
}

TEST(NodePacer, ACaseShorterThanTheLastOnesIsSeenSoonAndSetsThePace)
{
    TasNodePacer pacer;
    follow(pacer, std::vector<quint64>(8, 200));
    const Followed shorter = follow(pacer, std::vector<quint64>(6, 100));
    // The first look comes at 90% of the typical time; within a few cases
    // the shorter ones set the pace.
    EXPECT_EQ(shorter.Late.front(), 80u);
    EXPECT_LT(shorter.Late.back(), 10u);
}

TEST(NodePacer, WaitsAreAtMostATickAndAStuckCaseIsLeftToTheTick)
{
    TasNodePacer pacer;
    EXPECT_FALSE(pacer.Following(0));
    EXPECT_EQ(pacer.WaitMs(0, Tick), Tick);
    // The first case is asked a tick after it started, then every tick.
    pacer.CaseStarted(1000);
    EXPECT_TRUE(pacer.Following(1000));
    EXPECT_EQ(pacer.WaitMs(1020, Tick), 30);
    EXPECT_EQ(pacer.WaitMs(1050, Tick), 0);
    pacer.Looked(1050);
    EXPECT_EQ(pacer.WaitMs(1060, Tick), 40);
    pacer.CaseDone(1100);
    pacer = TasNodePacer();
    follow(pacer, std::vector<quint64>(8, 3000));
    pacer.CaseStarted(50000);
    EXPECT_TRUE(pacer.Following(50000));
    EXPECT_EQ(pacer.WaitMs(50000, Tick), Tick);
    EXPECT_TRUE(pacer.Following(50000 + 4 * 3000));
    EXPECT_FALSE(pacer.Following(50000 + 4 * 3000 + 500));
    pacer.CaseDone(70000);
    EXPECT_FALSE(pacer.Following(70000));
}

TEST(NodePacer, ALowerCpuLevelKeepsItsSlowerPace)
{
    // Cases without delay: at the top level (50 ms tick) the next look is
    // at once; at the default level (550 ms) not before 500 ms, as a tick
    // would have asked.
    for (const int tick : {50, 550, 1050}) {
        TasNodePacer pacer;
        for (int i = 0; i < 8; ++i) {
            pacer.CaseStarted(quint64(1000 * i));
            pacer.CaseDone(quint64(1000 * i));
        }
        pacer.CaseStarted(10000);
        EXPECT_EQ(pacer.WaitMs(10000, tick), tick - 50) << tick;
    }
}
