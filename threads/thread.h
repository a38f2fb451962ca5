#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

// Base of every worker thread. The platform thread starts in the constructor
// and waits at a start gate until OpenGate(), so that the derived object is
// complete before Execute() runs; Execute() is never called when the thread
// is asked to terminate before the gate opens. An exception escaping
// Execute() ends the thread quietly.
//
// A derived class ends its constructor with SetPriorityBelowNormal() (if
// wanted), WaitUntilParked(5) and OpenGate(), and must call Stop() first in
// its own destructor: the thread still runs the derived Execute() until then,
// and the base destructor cannot stop it safely any more. Execute() loops
// until TerminateRequested() and sleeps with SleepFor(), so that Stop()
// returns at once.
class TasThread {
public:
    virtual ~TasThread();

    TasThread(const TasThread&) = delete;
    TasThread& operator=(const TasThread&) = delete;

    // True while the thread waits at the gate.
    bool IsParked() const;
    // Sleeps pollMs at a time until the thread is parked, has passed the
    // gate already, or is asked to terminate.
    void WaitUntilParked(int pollMs);
    // Lets the parked thread run its body once.
    void OpenGate();

    // Runs the body at a lower scheduling priority (a higher nice value); takes
    // effect when the gate opens. Failures are ignored.
    void SetPriorityBelowNormal();

    // Asks the body to end and wakes any SleepFor(). Returns at once.
    void RequestTerminate();
    bool TerminateRequested() const;
    // RequestTerminate() and wait for the thread to end. Safe to call more
    // than once; never from the thread itself.
    void Stop();

protected:
    TasThread();

    // The thread's body, called once after the gate opened.
    virtual void Execute() = 0;

    // Sleeps ms milliseconds or until termination is requested or WakeUp()
    // is called. Returns false when termination is requested.
    bool SleepFor(int ms);
    // Ends the current or the next SleepFor() early.
    void WakeUp();

private:
    void Run();
    void ParkAtGate();

    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_gateOpen = false;
    bool m_parked = false;
    bool m_passedGate = false;
    bool m_belowNormal = false;
    bool m_wakeUp = false;
    std::atomic<bool> m_terminate { false };
    std::thread m_thread; // last: starts after every other member exists
};
