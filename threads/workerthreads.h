#pragma once

#include "threads/eventqueuebuffer.h"
#include "threads/eventqueuethread.h"
#include "threads/schedulerthread.h"

#include <memory>

// The program's two worker threads and the event pool, created once in
// main() before any window: the pool (5000 events), the event queue thread,
// then the scheduler. The destructor stops them in reverse order (the
// scheduler first, so nothing posts into a stopped queue) and frees the pool
// last. Only the first instance alive becomes Instance(); it must outlive
// every object that posts through it.
//
// A target object need not unregister: messages for a destroyed object are
// dropped. Forget() removes its timer entries and queued messages at once.
class TasWorkerThreads final {
public:
    TasWorkerThreads();
    ~TasWorkerThreads();

    TasWorkerThreads(const TasWorkerThreads&) = delete;
    TasWorkerThreads& operator=(const TasWorkerThreads&) = delete;

    // The running instance, or null.
    static TasWorkerThreads* Instance();

    TasEventQueueBuffer& Pool() { return *m_pool; }
    TasEventQueueThread& EventQueue() { return *m_queue; }
    TasSchedulerThread& Scheduler() { return *m_scheduler; }

    // Posts through the running instance's event queue; false (nothing
    // posted) when no instance runs.
    static bool PostEvent(QObject* target, quint32 message, quint32 wParam = 0, quint32 lParam = 0, quint32 delay = 0);
    // Drops target's timer entries and queued messages, if an instance runs.
    static void Forget(const QObject* target);

private:
    std::unique_ptr<TasEventQueueBuffer> m_pool;
    std::unique_ptr<TasEventQueueThread> m_queue;
    std::unique_ptr<TasSchedulerThread> m_scheduler;
};
