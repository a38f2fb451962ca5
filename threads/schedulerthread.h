#pragma once

#include "threads/schedule.h"
#include "threads/thread.h"

class TasEventQueue;

// The thread that turns the schedule into window messages: it runs a
// scheduling pass, sleeps the planned ticks (less the time the pass took) and
// counts them as elapsed in the next pass, so a late pass still fires a due
// entry once. It wakes at least once a second. The thread runs from
// construction (below normal priority) until destruction.
class TasSchedulerThread final : public TasThread {
public:
    // Fires through queue, which must outlive the scheduler.
    explicit TasSchedulerThread(TasEventQueue& queue, TasSchedule::Random random = {});
    // Fires through poster (tests).
    explicit TasSchedulerThread(TasSchedule::Poster poster, TasSchedule::Random random = {});
    ~TasSchedulerThread() override;

    TasSchedule& Schedule() { return m_schedule; }

    // See TasSchedule.
    void RegisterTimer(
        quint32 message, QObject* target, int interval, bool active, int retryMode = PmMessage::RetryKeepTrying)
    {
        m_schedule.RegisterTimer(message, target, interval, active, retryMode);
    }
    void AddTimer(
        quint32 message, QObject* target, int interval, bool active, int retryMode = PmMessage::RetryKeepTrying)
    {
        m_schedule.AddTimer(message, target, interval, active, retryMode);
    }
    // A timer switched on or given a new period is due within its period:
    // the thread, which sleeps up to MaxTicksBetweenPasses while nothing is
    // due, plans its next pass again.
    bool SetTimerInterval(quint32 message, QObject* target, int interval)
    {
        const bool set = m_schedule.SetTimerInterval(message, target, interval);
        WakeUp();
        return set;
    }
    void ActivateTimer(quint32 message, QObject* target)
    {
        m_schedule.ActivateTimer(message, target);
        WakeUp();
    }
    void DeactivateTimer(quint32 message, QObject* target) { m_schedule.DeactivateTimer(message, target); }
    void ClearTimers() { m_schedule.ClearTimers(); }
    void Forget(const QObject* target) { m_schedule.Forget(target); }

protected:
    void Execute() override;

private:
    void start();

    TasSchedule m_schedule;
};
