/*
 * Tests the object pool. Acquire hands out pooled objects from the top of the free range downward.
 * Release swaps the released object into the free range and gives the moved object the released
 * object's old index. Objects acquired past the capacity are created on demand and destroyed on
 * release. The event pool clears fields before reuse, and a counted object type tracks live
 * instances so the tests can check creation and destruction.
 */
#include "threads/abstractbuffer.h"
#include "threads/eventqueuebuffer.h"

#include <gtest/gtest.h>

namespace {

struct Counted final : TasAbstractBufferObject {
    // Inline static, so every pool in every test shares it; each test must bring it back to where
    // it started, which is why the second test can expect exactly 2 at construction.
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

TasAbstractBuffer::Factory countedFactory()
{
    return [] { return std::make_unique<Counted>(); };
}

} // namespace

TEST(AbstractBuffer, ReleaseSwapsTheObjectIntoTheFreeRange)
{
    TasAbstractBuffer pool(3, countedFactory());
    TasAbstractBufferObject* first = pool.Acquire();
    TasAbstractBufferObject* second = pool.Acquire();
    // With capacity 3 the first acquisition takes slot 2 and the next takes slot 1, so slots go
    // out from the top down.
    EXPECT_EQ(first->PoolIndex(), 2);
    EXPECT_EQ(second->PoolIndex(), 1);
    EXPECT_EQ(pool.FreeCount(), 1);

    // Kept because Release sets the pointer it is given to null.
    TasAbstractBufferObject* firstAgain = first;
    pool.Release(first);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(pool.FreeCount(), 2);
    // second moved into first's old slot and carries that slot now.
    EXPECT_EQ(second->PoolIndex(), 2);

    pool.Release(firstAgain); // a second release must not corrupt the pool
    EXPECT_EQ(pool.FreeCount(), 2);

    pool.Release(second);
    EXPECT_EQ(pool.FreeCount(), 3);
    // Every object comes out once before any comes out twice.
    TasAbstractBufferObject* a = pool.Acquire();
    TasAbstractBufferObject* b = pool.Acquire();
    TasAbstractBufferObject* c = pool.Acquire();
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_NE(a, c);
    pool.Release(a);
    pool.Release(b);
    pool.Release(c);
}

TEST(AbstractBuffer, ObjectsBeyondTheCapacityAreCreatedAndFreedAgain)
{
    {
        TasAbstractBuffer pool(2, countedFactory());
        EXPECT_EQ(Counted::alive, 2);
        TasAbstractBufferObject* a = pool.Acquire();
        TasAbstractBufferObject* b = pool.Acquire();
        TasAbstractBufferObject* extra = pool.Acquire();
        EXPECT_EQ(Counted::alive, 3);
        // Index -1 marks an object made past the capacity; releasing it destroys it instead of
        // keeping it, so alive drops from 3 back to 2.
        EXPECT_EQ(extra->PoolIndex(), -1);
        EXPECT_EQ(pool.FreeCount(), 0);

        pool.Release(extra);
        EXPECT_EQ(Counted::alive, 2);
        pool.Release(a);
        pool.Release(b);
        EXPECT_EQ(pool.FreeCount(), 2);
    }
    EXPECT_EQ(Counted::alive, 0);
}

TEST(AbstractBuffer, EventPoolHandsOutClearedEvents)
{
    TasEventQueueBuffer pool(1);
    TasEventObject* event = pool.AcquireEvent();
    // Fields are dirtied before release so that the next acquisition shows they were reset.
    event->Message = 3041;
    event->Failures = 7;
    pool.ReleaseEvent(event);
    EXPECT_EQ(event, nullptr);
    TasEventObject* again = pool.AcquireEvent();
    EXPECT_EQ(again->Message, 0u);
    EXPECT_EQ(again->Failures, 0);
    pool.ReleaseEvent(again);
}
