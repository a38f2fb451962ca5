#pragma once

#include "threads/eventqueue.h"
#include "threads/thread.h"

// The thread that delivers queued window messages: it moves up to 100 new
// events a pass into the pending list and delivers them, sleeping 20 ms when
// there is nothing to do and 5 ms after every four busy passes. The thread
// runs from construction (below normal priority) until destruction; the
// destructor stops it and releases every queued event to the pool.
class TasEventQueueThread final : public TasThread {
public:
    static constexpr int IdleSleepMs = 20;
    static constexpr int BusyPauseMs = 5;
    static constexpr int BusyPassesBeforePause = 3;

    // The pool must outlive the thread; poster null: TasQtMessagePoster.
    explicit TasEventQueueThread(
        TasEventQueueBuffer& pool, std::unique_ptr<TasMessagePoster> poster = nullptr, TasTickSource clock = {});
    ~TasEventQueueThread() override;

    TasEventQueue& Queue() { return m_queue; }

    // See TasEventQueue::PostEvent.
    void PostEvent(QObject* target, quint32 message, quint32 wParam = 0, quint32 lParam = 0,
        int retryMode = PmMessage::RetryKeepTrying, quint32 delay = 0)
    {
        m_queue.PostEvent(target, message, wParam, lParam, retryMode, delay);
    }
    void DiscardAll() { m_queue.DiscardAll(); }

protected:
    void Execute() override;

private:
    TasEventQueue m_queue;
};
