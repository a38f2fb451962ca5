#include "tests/threads/receiver.h"
#include "threads/workerthreads.h"

#include <gtest/gtest.h>

TEST(WorkerThreads, SchedulerFiresThroughTheEventQueueToTheMainThread)
{
    EXPECT_EQ(TasWorkerThreads::Instance(), nullptr);
    MessageReceiver receiver;
    EXPECT_FALSE(TasWorkerThreads::PostEvent(&receiver, 1));
    {
        TasWorkerThreads threads;
        EXPECT_EQ(TasWorkerThreads::Instance(), &threads);
        EXPECT_TRUE(TasWorkerThreads::PostEvent(&receiver, PmMessage::RunLogChanged));
        threads.Scheduler().RegisterTimer(PmMessage::RunTick, &receiver, 25, true);

        // The scheduler may be in its one-second idle sleep when the entry
        // arrives; it fires on the pass after.
        ASSERT_TRUE(processEventsUntil([&] { return receiver.received.size() >= 3; }));
        EXPECT_EQ(receiver.received[0].message, PmMessage::RunLogChanged);
        EXPECT_EQ(receiver.received[1].message, PmMessage::RunTick);
        EXPECT_EQ(receiver.received[2].message, PmMessage::RunTick);

        TasWorkerThreads::Forget(&receiver);
        EXPECT_TRUE(threads.Scheduler().Schedule().Entries().empty());
    }
    EXPECT_EQ(TasWorkerThreads::Instance(), nullptr);
    // Stopped threads post nothing more; whatever was already posted to
    // Qt may still arrive.
    QCoreApplication::processEvents();
    const std::size_t count = receiver.received.size();
    QThread::msleep(60);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.received.size(), count);
}
