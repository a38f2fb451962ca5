/*
 * Implements the worker thread base. The constructor starts a platform thread, which waits at a
 * gate under m_lock until OpenGate() or termination, lowers its priority if asked, and then calls
 * Execute() once. A single condition variable serves the gate, SleepFor() and termination. Every
 * flag is set under the lock before the notify, so no wakeup is lost.
 */
#include "threads/thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace {

constexpr auto GateSlice = std::chrono::milliseconds(500);
constexpr int BelowNormalNiceStep = 5;

void lowerCurrentThreadPriority()
{
    // On Linux the nice value of a thread id applies to that thread only.
    const id_t tid = static_cast<id_t>(::gettid());
    // getpriority() can legitimately return -1, so errno is cleared before the call and checked
    // after it to tell a failure from that value.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, tid);
    if (errno != 0)
        return;
    // Nice values stop at 19: a current value of 17 plus 5 would be 22, so 19 is used.
    const int lowered = current + BelowNormalNiceStep > 19 ? 19 : current + BelowNormalNiceStep;
    ::setpriority(PRIO_PROCESS, tid, lowered);
}

} // namespace

TasThread::TasThread()
{
    m_thread = std::thread([this] { Run(); });
}

TasThread::~TasThread()
{
    Stop();
}

void TasThread::Run()
{
    ParkAtGate();
    // A termination requested before the gate opened skips Execute(), because the derived object
    // may not be complete.
    if (m_terminate.load())
        return;
    bool belowNormal = false;
    {
        std::lock_guard guard(m_lock);
        belowNormal = m_belowNormal;
    }
    if (belowNormal)
        lowerCurrentThreadPriority();
    try {
        Execute();
    } catch (...) {
        // A worker's failure must not take the program down; the thread ends.
    }
}

void TasThread::ParkAtGate()
{
    std::unique_lock lock(m_lock);
    m_parked = true;
    while (!m_gateOpen && !m_terminate.load()) {
        // The wait returns false when a 500 ms slice ends with the gate still shut; the thread
        // then lets go of the lock briefly and waits again.
        if (!m_wake.wait_for(lock, GateSlice, [this] { return m_gateOpen || m_terminate.load(); })) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
    }
    m_gateOpen = false;
    m_parked = false;
    // Lets WaitUntilParked() return even when the thread already left the gate before the caller's
    // first check.
    m_passedGate = true;
}

bool TasThread::IsParked() const
{
    std::lock_guard guard(m_lock);
    return m_parked;
}

void TasThread::WaitUntilParked(int pollMs)
{
    const auto poll = std::chrono::milliseconds(pollMs > 0 ? pollMs : 1);
    for (;;) {
        {
            std::lock_guard guard(m_lock);
            if (m_parked || m_passedGate || m_terminate.load())
                return;
        }
        std::this_thread::sleep_for(poll);
    }
}

void TasThread::OpenGate()
{
    {
        std::lock_guard guard(m_lock);
        m_gateOpen = true;
    }
    m_wake.notify_all();
}

void TasThread::SetPriorityBelowNormal()
{
    std::lock_guard guard(m_lock);
    m_belowNormal = true;
}

void TasThread::RequestTerminate()
{
    {
        std::lock_guard guard(m_lock);
        m_terminate.store(true);
    }
    m_wake.notify_all();
}

bool TasThread::TerminateRequested() const
{
    return m_terminate.load();
}

void TasThread::Stop()
{
    RequestTerminate();
    // A thread cannot join itself, so called from the worker it only requests termination.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

bool TasThread::SleepFor(int ms)
{
    std::unique_lock lock(m_lock);
    if (ms > 0)
        m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_wakeUp || m_terminate.load(); });
    // A WakeUp() that came before this call ends the sleep at once; clearing the flag makes the
    // next sleep wait its full time.
    m_wakeUp = false;
    return !m_terminate.load();
}

void TasThread::WakeUp()
{
    {
        std::lock_guard guard(m_lock);
        m_wakeUp = true;
    }
    m_wake.notify_all();
}
