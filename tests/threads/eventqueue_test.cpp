/*
 * Tests the event queue by stepping it by hand. Posts land in an incoming list, MoveIncoming
 * shifts up to a hundred of them into the pending queue, and each DeliveryStep hands the front
 * event to a poster whose answers the test scripts. The fixture's clock is a plain field, so
 * delays and the one-second hold on refusing targets can be checked to the millisecond. Later
 * tests run the real queue thread against receivers on the main thread, including receivers
 * destroyed mid-delivery. Events come from a shared pool, and the tests check that every event
 * returns to it.
 */
#include "tests/threads/receiver.h"
#include "threads/eventqueue.h"
#include "threads/eventqueuethread.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace {

// A poster whose targets can refuse or be reported gone; it records what it
// delivered as (message, wParam).
class ScriptedPoster final : public TasMessagePoster {
public:
    // Shared with the test through a shared_ptr because the queue takes ownership of the poster;
    // the mutex guards it against concurrent Post calls.
    struct Script {
        std::mutex lock;
        std::set<const QObject*> refusing;
        std::set<const QObject*> invalid;
        std::vector<std::pair<quint32, quint32>> delivered;
        int attempts = 0;
    };

    explicit ScriptedPoster(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }

    // Refusal is checked before gone, so a target in both sets counts as refused; attempts counts
    // every call, which lets a test prove that a destroyed target was never passed in.
    Outcome Post(QObject* target, quint32 message, quint32 wParam, quint32) override
    {
        std::lock_guard guard(m_script->lock);
        ++m_script->attempts;
        if (m_script->refusing.count(target) != 0)
            return Outcome::Refused;
        if (m_script->invalid.count(target) != 0)
            return Outcome::TargetGone;
        m_script->delivered.emplace_back(message, wParam);
        return Outcome::Delivered;
    }

private:
    std::shared_ptr<Script> m_script;
};

// A queue stepped by hand, with a clock the test sets.
class EventQueueTest : public ::testing::Test {
protected:
    // The clock lambda reads now through this, so a test that changes now moves the queue's time
    // at once; queue is declared after script and pool, so both are built before its constructor
    // uses them.
    EventQueueTest()
        : pool(10)
        , queue(pool, std::make_unique<ScriptedPoster>(script), [this] { return now; })
    {
    }

    // Moves and delivers until the queue is idle; returns the steps taken.
    int drain(int maxSteps = 100000)
    {
        int steps = 0;
        // A true step means nothing more to do this pass, and the loop stops only when nothing is
        // incoming as well; maxSteps bounds a queue that never settles.
        while (steps < maxSteps) {
            queue.MoveIncoming();
            ++steps;
            if (queue.DeliveryStep() && queue.IncomingCount() == 0)
                break;
        }
        return steps;
    }

    using Delivered = std::vector<std::pair<quint32, quint32>>;

    std::shared_ptr<ScriptedPoster::Script> script = std::make_shared<ScriptedPoster::Script>();
    qint64 now = 1000;
    TasEventQueueBuffer pool;
    TasEventQueue queue;
    QObject a;
    QObject b;
};

} // namespace

TEST_F(EventQueueTest, RefusingTargetHoldsTheFrontForASecondThenGoesBehind)
{
    script->refusing.insert(&a);
    queue.PostEvent(&a, 1);
    queue.PostEvent(&b, 2);
    queue.MoveIncoming();

    EXPECT_TRUE(queue.DeliveryStep()); // refused: wait for the next pass
    now += 1000;
    EXPECT_TRUE(queue.DeliveryStep()); // a second is not yet more than a second
    EXPECT_TRUE(script->delivered.empty());

    // One millisecond past the full second tips the hold: at 1000 ms waited a stays in front, at
    // 1001 ms it goes behind b.
    now += 1;
    EXPECT_FALSE(queue.DeliveryStep()); // moved behind b, more to do
    EXPECT_FALSE(queue.DeliveryStep()); // b delivered, a still pending
    EXPECT_EQ(script->delivered, (Delivered { { 2, 0 } }));

    EXPECT_TRUE(queue.DeliveryStep()); // a refused again at the front
    now += 5000;
    EXPECT_EQ(queue.PendingCount(), 1); // never dropped for refusing
    script->refusing.clear();
    EXPECT_TRUE(queue.DeliveryStep());
    EXPECT_EQ(script->delivered, (Delivered { { 2, 0 }, { 1, 0 } }));
    // Both delivered events are back in the pool of ten.
    EXPECT_EQ(pool.FreeCount(), 10);
}

TEST_F(EventQueueTest, DelayedEventsWaitWhileLaterOnesPass)
{
    // The final argument is a delay on the fixture clock: at 499 ms the event still waits, and at
    // 500 ms it goes.
    queue.PostEvent(&a, 1, 0, 0, 4, 500);
    queue.PostEvent(&a, 2);
    queue.MoveIncoming();
    EXPECT_FALSE(queue.DeliveryStep()); // the later event passes; the delayed one is left
    EXPECT_EQ(script->delivered, (Delivered { { 2, 0 } }));
    now += 499;
    EXPECT_TRUE(queue.DeliveryStep());
    EXPECT_EQ(script->delivered.size(), 1u);
    now += 1;
    EXPECT_TRUE(queue.DeliveryStep());
    EXPECT_EQ(script->delivered, (Delivered { { 2, 0 }, { 1, 0 } }));
}

TEST_F(EventQueueTest, EventsForGoneTargetsAreDroppedWithoutAPost)
{
    auto doomed = std::make_unique<QObject>();
    queue.PostEvent(doomed.get(), 1);
    script->invalid.insert(&b);
    queue.PostEvent(&b, 2);
    queue.PostEvent(&a, 3);
    // Destroyed before any move, so the queue itself must notice the object is gone; only b and a
    // reach the poster.
    doomed.reset();

    drain();
    EXPECT_EQ(script->delivered, (Delivered { { 3, 0 } }));
    EXPECT_EQ(script->attempts, 2); // the destroyed object was never touched
    EXPECT_EQ(queue.PendingCount(), 0);
    EXPECT_EQ(pool.FreeCount(), 10);
}

TEST_F(EventQueueTest, ForgetDropsATargetsQueuedEvents)
{
    queue.PostEvent(&a, 1);
    queue.PostEvent(&b, 2);
    // Moves only a's first event, so Forget must drop one pending event and one still incoming.
    queue.MoveIncoming(1);
    queue.PostEvent(&a, 3);
    queue.Forget(&a);
    drain();
    EXPECT_EQ(script->delivered, (Delivered { { 2, 0 } }));
    EXPECT_EQ(pool.FreeCount(), 10);
}

TEST_F(EventQueueTest, MovesAtMostOneHundredPerPass)
{
    for (int i = 0; i < 150; ++i)
        queue.PostEvent(&a, 1, quint32(i));
    EXPECT_EQ(queue.MoveIncoming(), 100);
    EXPECT_EQ(queue.MoveIncoming(), 50);
    drain();
    ASSERT_EQ(script->delivered.size(), 150u);
    for (quint32 i = 0; i < 150; ++i)
        EXPECT_EQ(script->delivered[i].second, i);
}

TEST(EventQueuePool, TheEventBeyondTheCapacityIsCreatedAndNotKept)
{
    auto script = std::make_shared<ScriptedPoster::Script>();
    TasEventQueueBuffer pool;
    TasEventQueue queue(pool, std::make_unique<ScriptedPoster>(script));
    QObject target;
    // One more than the pool holds, so the last post needs an event made outside the pool;
    // FreeCount returning to exactly DefaultCapacity shows that extra event is not kept.
    const int total = TasEventQueueBuffer::DefaultCapacity + 1;
    for (int i = 0; i < total; ++i)
        queue.PostEvent(&target, 1, quint32(i));
    EXPECT_EQ(pool.FreeCount(), 0);
    EXPECT_EQ(queue.IncomingCount(), total);

    // Bounded loop that steps until both lists are empty.
    for (int pass = 0; pass < 100000 && (queue.IncomingCount() > 0 || queue.PendingCount() > 0); ++pass) {
        queue.MoveIncoming();
        queue.DeliveryStep();
    }
    ASSERT_EQ(int(script->delivered.size()), total);
    EXPECT_EQ(script->delivered.back().second, quint32(total - 1));
    EXPECT_EQ(pool.FreeCount(), TasEventQueueBuffer::DefaultCapacity);
}

TEST(EventQueueThread, DelayedEventArrivesAfterTheImmediateOnesAndNotBeforeItsDelay)
{
    TasEventQueueBuffer pool;
    TasEventQueueThread thread(pool);
    MessageReceiver receiver;
    receiver.clock.restart();
    thread.PostEvent(&receiver, 1);
    // Posted between two immediate events, it must arrive last and no sooner than 500 ms after the
    // receiver's clock restarted.
    thread.PostEvent(&receiver, 2, 0, 0, 4, 500);
    thread.PostEvent(&receiver, 3);

    ASSERT_TRUE(processEventsUntil([&] { return receiver.received.size() == 3; }));
    EXPECT_EQ(receiver.received[0].message, 1u);
    EXPECT_EQ(receiver.received[1].message, 3u);
    EXPECT_EQ(receiver.received[2].message, 2u);
    EXPECT_GE(receiver.received[2].atMs, 500);
}

TEST(EventQueueThread, ObjectsDestroyedWhileTheirEventsAreDeliveredAreNeverTouched)
{
    TasEventQueueBuffer pool;
    TasEventQueueThread thread(pool);
    MessageReceiver survivor;
    // Objects die on the main thread while the queue thread posts to them;
    // every event must be delivered or dropped, never sent to freed memory.
    for (int round = 0; round < 200; ++round) {
        auto doomed = std::make_unique<MessageReceiver>();
        thread.PostEvent(doomed.get(), 1);
        // On alternate rounds the queue thread gets time to post before the object dies, so both
        // orders of delivery and destruction occur.
        if (round % 2 == 0)
            QThread::usleep(500);
        QCoreApplication::processEvents();
        doomed.reset();
    }
    thread.PostEvent(&survivor, 2);
    ASSERT_TRUE(processEventsUntil([&] { return !survivor.received.empty(); }));
    EXPECT_EQ(survivor.received[0].message, 2u);
}
