/*
 * Holds a two-stage queue of pooled events. PostEvent fills a pool event and appends it to the
 * incoming list under the incoming lock. MoveIncoming later shifts events to the pending list,
 * where DeliveryStep tries to post the first ready one. An event goes back to the pool when it is
 * delivered, when its target is gone, or when it is forgotten or discarded. Ticks come from
 * m_clock, so a test can supply its own time.
 */
#include "threads/eventqueue.h"

#include "threads/targetguard.h"

#include <algorithm>
#include <cstdlib>

TasEventQueue::TasEventQueue(TasEventQueueBuffer& pool, std::unique_ptr<TasMessagePoster> poster, TasTickSource clock)
    : m_pool(pool)
    , m_poster(poster ? std::move(poster) : std::make_unique<TasQtMessagePoster>())
    , m_clock(clock ? std::move(clock) : TasTickSource(&TasTickCount))
{
}

TasEventQueue::~TasEventQueue()
{
    DiscardAll();
}

void TasEventQueue::PostEvent(
    QObject* target, quint32 message, quint32 wParam, quint32 lParam, int retryMode, quint32 delay)
{
    if (target == nullptr)
        return;
    try {
        // Registering the target lets delivery later check that it is still alive; if registering
        // throws, the message is dropped rather than queued.
        TasTargetGuard::Watch(target);
    } catch (...) {
        return;
    }
    PostEvent(QPointer<QObject>(target), message, wParam, lParam, retryMode, delay);
}

void TasEventQueue::PostEvent(
    const QPointer<QObject>& target, quint32 message, quint32 wParam, quint32 lParam, int retryMode, quint32 delay)
{
    if (target.isNull())
        return;
    try {
        std::lock_guard guard(m_incomingLock);
        // The pool lock is taken while the incoming lock is held, which matches producers taking
        // only these two.
        TasEventObject* event = m_pool.AcquireEvent();
        event->Target = target;
        event->Message = message;
        event->WParam = wParam;
        event->LParam = lParam;
        event->RetryMode = retryMode;
        event->Delay = delay;
        event->QueuedAt = m_clock();
        m_incoming.push_back(event);
    } catch (...) {
        // A message that cannot be queued is lost, as any failed post is.
    }
}

int TasEventQueue::MoveIncoming(int limit)
{
    int moved = 0;
    while (moved < limit) {
        TasEventObject* event = nullptr;
        {
            std::lock_guard guard(m_incomingLock);
            if (m_incoming.empty())
                break;
            event = m_incoming.front();
            m_incoming.pop_front();
        }
        append(event);
        ++moved;
    }
    return moved;
}

void TasEventQueue::append(TasEventObject* event)
{
    std::lock_guard guard(m_pendingLock);
    m_pending.push_back(event);
}

bool TasEventQueue::DeliveryStep()
{
    std::lock_guard guard(m_pendingLock);
    if (m_pending.empty())
        return true;

    const qint64 now = m_clock();
    // Picks the first event with no delay or whose delay has passed; llabs counts a backwards
    // clock step by its size. Example: queued at 1000 with delay 50, the event waits until 1050,
    // and an undelayed event behind it goes first.
    const auto ready = std::find_if(m_pending.begin(), m_pending.end(),
        [now](const TasEventObject* e) { return e->Delay == 0 || std::llabs(now - e->QueuedAt) >= qint64(e->Delay); });
    if (ready == m_pending.end())
        return true;
    TasEventObject* event = *ready;
    // Moving the chosen event to the head lets the pops below and the retry logic work on the
    // front only.
    if (ready != m_pending.begin()) {
        m_pending.erase(ready);
        m_pending.push_front(event);
    }
    if (event->FirstAttemptAt < 0)
        event->FirstAttemptAt = now;

    TasMessagePoster::Outcome outcome;
    {
        // The guard lock is held across the liveness check and the post, so the target cannot be
        // destroyed between the two.
        TasTargetGuard::Lock targets;
        QObject* target = targets.Live(event->Target);
        // A target that is gone counts as delivered: nobody is left to get it.
        outcome = target == nullptr ? TasMessagePoster::Outcome::TargetGone
                                    : m_poster->Post(target, event->Message, event->WParam, event->LParam);
    }

    if (outcome != TasMessagePoster::Outcome::Refused) {
        m_pending.pop_front();
        m_pool.ReleaseEvent(event);
        // Reports idle only once the list is empty, so the thread keeps stepping while events
        // remain.
        return m_pending.empty();
    }

    // Every retry mode is treated as mode 4: keep the event and retry it, and
    // after a second of refusals let the other events pass it.
    ++event->Failures;
    // Example: first attempt at tick 5000 and still refused at 6001, the event goes to the back.
    // Its reset FirstAttemptAt restarts the one-second window when it reaches the head again. At
    // exactly 6000 it stays.
    if (now - event->FirstAttemptAt > RetryBehindAfterMs) {
        m_pending.pop_front();
        event->FirstAttemptAt = -1;
        m_pending.push_back(event);
        return m_pending.empty();
    }
    // A refused event still at the head reports idle, so the thread sleeps before retrying.
    return true;
}

void TasEventQueue::Forget(const QObject* target)
{
    // Events whose target has already died match too, so they are dropped in the same sweep.
    const auto matches = [target](const TasEventObject* e) {
        const QObject* t = e->Target.data();
        return t == nullptr || t == target;
    };
    const auto drop = [this, &matches](std::deque<TasEventObject*>& list) {
        for (auto it = list.begin(); it != list.end();) {
            if (matches(*it)) {
                TasEventObject* event = *it;
                it = list.erase(it);
                m_pool.ReleaseEvent(event);
            } else {
                ++it;
            }
        }
    };
    {
        std::lock_guard guard(m_incomingLock);
        drop(m_incoming);
    }
    std::lock_guard guard(m_pendingLock);
    drop(m_pending);
}

void TasEventQueue::DiscardAll()
{
    {
        std::lock_guard guard(m_incomingLock);
        for (TasEventObject* event : m_incoming)
            m_pool.ReleaseEvent(event);
        m_incoming.clear();
    }
    std::lock_guard guard(m_pendingLock);
    for (TasEventObject* event : m_pending)
        m_pool.ReleaseEvent(event);
    m_pending.clear();
}

int TasEventQueue::IncomingCount() const
{
    std::lock_guard guard(m_incomingLock);
    return int(m_incoming.size());
}

int TasEventQueue::PendingCount() const
{
    std::lock_guard guard(m_pendingLock);
    return int(m_pending.size());
}
