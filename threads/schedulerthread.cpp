/*
 * Runs the scheduler thread. Both constructors hand the schedule a poster (an event queue's
 * PostEvent, or a given function) and then release the thread. The thread's loop runs one pass
 * under the schedule's lock, sleeps for the planned ticks and measures the ticks that really
 * passed before the next pass. The destructor stops the thread before it clears the entries.
 */
#include "threads/schedulerthread.h"

#include "threads/eventqueue.h"
#include "threads/tickcount.h"

#include <algorithm>

TasSchedulerThread::TasSchedulerThread(TasEventQueue& queue, TasSchedule::Random random)
    : m_schedule([&queue](const QPointer<QObject>& target, quint32 message,
                     int retryMode) { queue.PostEvent(target, message, 0, 0, retryMode, 0); },
        std::move(random))
{
    start();
}

TasSchedulerThread::TasSchedulerThread(TasSchedule::Poster poster, TasSchedule::Random random)
    : m_schedule(std::move(poster), std::move(random))
{
    start();
}

TasSchedulerThread::~TasSchedulerThread()
{
    Stop();
    m_schedule.ClearTimers();
}

void TasSchedulerThread::start()
{
    SetPriorityBelowNormal();
    WaitUntilParked(5);
    OpenGate();
}

void TasSchedulerThread::Execute()
{
    // The first pass counts one tick as elapsed.
    int elapsed = 1;
    while (!TerminateRequested()) {
        const qint64 started = TasTickCount();
        int ticks = 1;
        try {
            ticks = m_schedule.RunPass(elapsed);
        } catch (...) {
            // A failed pass plans another pass after one tick instead of ending the thread.
            ticks = 1;
        }
        const qint64 spent = TasTickCount() - started;
        // For example, 40 planned ticks and a pass that took 7 ms give a sleep of 40 * 25 - 7 =
        // 993 ms.
        const qint64 sleepMs = qint64(ticks) * TasSchedule::TickMs - spent;
        if (!SleepFor(sleepMs > 0 ? int(sleepMs) : 0))
            break;
        // Woken early (a timer switched on), the pass counts the ticks that
        // really passed.
        elapsed = int(std::min<qint64>(ticks, (TasTickCount() - started) / TasSchedule::TickMs));
    }
}
