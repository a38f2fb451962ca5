/*
 * Owns the pool, the queue thread and the scheduler, built in that order because each takes a
 * reference to the one before it. The first live instance is published through an atomic pointer,
 * which the static helpers read.
 */
#include "threads/workerthreads.h"

#include <atomic>

namespace {

std::atomic<TasWorkerThreads*> g_instance { nullptr };

} // namespace

TasWorkerThreads::TasWorkerThreads()
    : m_pool(std::make_unique<TasEventQueueBuffer>(TasEventQueueBuffer::DefaultCapacity))
    , m_queue(std::make_unique<TasEventQueueThread>(*m_pool))
    , m_scheduler(std::make_unique<TasSchedulerThread>(m_queue->Queue()))
{
    TasWorkerThreads* expected = nullptr;
    // The exchange succeeds only while the pointer is null, so a second instance leaves it as it
    // is.
    g_instance.compare_exchange_strong(expected, this);
}

TasWorkerThreads::~TasWorkerThreads()
{
    TasWorkerThreads* self = this;
    // Clears the pointer only if it still names this instance.
    g_instance.compare_exchange_strong(self, nullptr);
    m_scheduler.reset();
    m_queue.reset();
    m_pool.reset();
}

TasWorkerThreads* TasWorkerThreads::Instance()
{
    return g_instance.load();
}

bool TasWorkerThreads::PostEvent(QObject* target, quint32 message, quint32 wParam, quint32 lParam, quint32 delay)
{
    TasWorkerThreads* instance = Instance();
    if (instance == nullptr)
        return false;
    instance->EventQueue().PostEvent(target, message, wParam, lParam, PmMessage::RetryKeepTrying, delay);
    return true;
}

void TasWorkerThreads::Forget(const QObject* target)
{
    TasWorkerThreads* instance = Instance();
    if (instance == nullptr)
        return;
    instance->Scheduler().Forget(target);
    // The schedule's Forget() holds the lock under which passes post, so once it returns no new
    // firing for target is queued, and the queue's Forget() then drops what is already waiting.
    instance->EventQueue().Queue().Forget(target);
}
