/*
 * Tests the worker thread base. A started thread parks at a gate and runs its body only after
 * OpenGate. Stop ends a long SleepFor at once and also works while the thread is at the gate.
 * WakeUp ends only the sleep under way, and an exception thrown by the body does not escape.
 * GateProbe counts runs and wakes in atomics that the test thread reads.
 */
#include "threads/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

class GateProbe final : public TasThread {
public:
    explicit GateProbe(bool throwInBody = false)
        : m_throw(throwInBody)
    {
    }
    // Stopped in the derived destructor, so the thread ends while GateProbe's members and Execute
    // still exist.
    ~GateProbe() override { Stop(); }

    std::atomic<int> runs { 0 };
    std::atomic<int> wakes { 0 };
    void Wake() { WakeUp(); }

protected:
    void Execute() override
    {
        ++runs;
        if (m_throw)
            throw std::runtime_error("body failed");
        // Each true return counts as a wake; a false return ends the body, and Stop brings that
        // about without waiting out the 10 s.
        while (SleepFor(10000))
            ++wakes;
    }

private:
    bool m_throw;
};

bool waitFor(const std::function<bool()>& done)
{
    // Polls up to 400 times at 5 ms, about 2 s, then checks once more so a late success still
    // counts.
    for (int i = 0; i < 400 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace

TEST(Thread, BodyRunsOnlyAfterTheGateOpensAndStopInterruptsItsSleep)
{
    GateProbe thread;
    thread.WaitUntilParked(1);
    EXPECT_TRUE(thread.IsParked());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(thread.runs.load(), 0);

    thread.OpenGate();
    ASSERT_TRUE(waitFor([&] { return thread.runs.load() == 1; }));
    EXPECT_FALSE(thread.IsParked());

    const auto started = std::chrono::steady_clock::now();
    thread.Stop();
    // The body sleeps 10 s at a time; Stop must not wait for that.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(Thread, AWakeUpEndsTheSleepUnderWayOnly)
{
    GateProbe thread;
    thread.OpenGate();
    ASSERT_TRUE(waitFor([&] { return thread.runs.load() == 1; }));
    // The body sleeps 10 s at a time: only the wake-up ends a sleep within
    // the wait of waitFor (2 s).
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return thread.wakes.load() == 1; }));
    // The 50 ms pause shows that one wake-up ends one sleep and the next sleep is not cut short.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(thread.wakes.load(), 1);
    thread.Wake();
    ASSERT_TRUE(waitFor([&] { return thread.wakes.load() == 2; }));
}

TEST(Thread, StoppedAtTheGateNeverRunsTheBody)
{
    GateProbe thread;
    thread.WaitUntilParked(1);
    thread.Stop();
    EXPECT_EQ(thread.runs.load(), 0);
    thread.OpenGate(); // too late: nothing happens
    EXPECT_EQ(thread.runs.load(), 0);
}

TEST(Thread, AnExceptionEndsTheBodyQuietly)
{
    GateProbe thread(true);
    thread.WaitUntilParked(1);
    thread.OpenGate();
    ASSERT_TRUE(waitFor([&] { return thread.runs.load() == 1; }));
    // Stop must still return after the body has already ended by throwing.
    thread.Stop();
}
