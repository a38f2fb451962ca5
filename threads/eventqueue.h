#pragma once

#include "threads/eventqueuebuffer.h"
#include "threads/messageposter.h"
#include "threads/tickcount.h"
#include "threads/windowmessages.h"

#include <QObject>
#include <QPointer>

#include <deque>
#include <memory>
#include <mutex>

// The lists of the event queue and its delivery step, without a thread
// (TasEventQueueThread drives it). Events enter the incoming list from any
// thread; MoveIncoming() moves them to the pending list, which
// DeliveryStep() delivers in order: first in, first out, except that a
// delayed event waits for its delay and a target refusing for more than
// RetryBehindAfterMs lets the others pass.
//
// Locks: producers take only the incoming lock (and the pool's); the queue
// never holds both list locks at once, and delivery takes the pending lock,
// then the TasTargetGuard lock.
class TasEventQueue final {
public:
    static constexpr int MoveLimit = 100;
    static constexpr qint64 RetryBehindAfterMs = 1000;

    // poster null: TasQtMessagePoster; clock empty: TasTickCount. The pool
    // must outlive the queue.
    explicit TasEventQueue(
        TasEventQueueBuffer& pool, std::unique_ptr<TasMessagePoster> poster = nullptr, TasTickSource clock = {});
    // Releases every queued event.
    ~TasEventQueue();

    TasEventQueue(const TasEventQueue&) = delete;
    TasEventQueue& operator=(const TasEventQueue&) = delete;

    // Queues a message; callable from any thread while target is alive.
    // Never blocks on delivery; failures are swallowed. A null target
    // queues nothing.
    void PostEvent(QObject* target, quint32 message, quint32 wParam = 0, quint32 lParam = 0,
        int retryMode = PmMessage::RetryKeepTrying, quint32 delay = 0);
    // The same for a target held weakly, which may be dying meanwhile; it
    // must have been passed to TasTargetGuard::Watch() before, or its
    // messages are dropped.
    void PostEvent(const QPointer<QObject>& target, quint32 message, quint32 wParam = 0, quint32 lParam = 0,
        int retryMode = PmMessage::RetryKeepTrying, quint32 delay = 0);

    // Moves up to limit events from the front of the incoming list to the
    // back of the pending list; returns how many moved.
    int MoveIncoming(int limit = MoveLimit);
    // One delivery attempt; true (idle) when there is nothing to do now.
    // Exceptions of the poster propagate.
    bool DeliveryStep();

    // Drops every queued event for target (or for targets already gone).
    void Forget(const QObject* target);
    // Releases every event of both lists to the pool.
    void DiscardAll();

    int IncomingCount() const;
    int PendingCount() const;

private:
    void append(TasEventObject* event);

    TasEventQueueBuffer& m_pool;
    std::unique_ptr<TasMessagePoster> m_poster;
    TasTickSource m_clock;
    mutable std::mutex m_incomingLock;
    std::deque<TasEventObject*> m_incoming;
    mutable std::mutex m_pendingLock;
    std::deque<TasEventObject*> m_pending;
};
