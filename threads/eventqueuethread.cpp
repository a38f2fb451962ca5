/*
 * Drives the queue on its own thread. Each pass makes one delivery attempt and sleeps when idle or
 * after a run of busy passes. It then moves newly posted events in. Exceptions from either step
 * are swallowed so the loop continues.
 */
#include "threads/eventqueuethread.h"

TasEventQueueThread::TasEventQueueThread(
    TasEventQueueBuffer& pool, std::unique_ptr<TasMessagePoster> poster, TasTickSource clock)
    : m_queue(pool, std::move(poster), std::move(clock))
{
    SetPriorityBelowNormal();
    WaitUntilParked(5);
    OpenGate();
}

TasEventQueueThread::~TasEventQueueThread()
{
    Stop();
    m_queue.DiscardAll();
}

void TasEventQueueThread::Execute()
{
    int busyPasses = 0;
    bool idle = true;
    while (!TerminateRequested()) {
        try {
            idle = m_queue.DeliveryStep();
        } catch (...) {
            // The previous step's result stands; the queue goes on.
        }
        if (idle) {
            // A false return from SleepFor ends the loop at once.
            if (!SleepFor(IdleSleepMs))
                break;
            busyPasses = 0;
        } else if (++busyPasses > BusyPassesBeforePause) {
            if (!SleepFor(BusyPauseMs))
                break;
            busyPasses = 0;
        }
        try {
            m_queue.MoveIncoming(TasEventQueue::MoveLimit);
        } catch (...) {
        }
    }
}
