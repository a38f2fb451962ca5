#pragma once

#include "threads/schedulerobject.h"
#include "threads/windowmessages.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <mutex>
#include <random>
#include <vector>

// The scheduler's entry list and its arithmetic, without a thread
// (TasSchedulerThread drives it). Time is counted in ticks of 25 ms; a pass
// adds the planned ticks to every active entry and fires the entries that are
// due by handing their message to the poster. New and changed entries get a
// phase that keeps them from firing on the same tick as the others where
// that matters. Thread-safe: every operation takes the schedule's lock, and
// the poster is called under it (so the poster must never call back).
class TasSchedule final {
public:
    static constexpr int TickMs = 25;
    // A pass with no entry due sooner asks to be woken after this many ticks.
    static constexpr int MaxTicksBetweenPasses = 40;
    static constexpr int RandomPhaseBelowMs = 300;
    static constexpr int FixedPhaseAboveMs = 5000;
    static constexpr int ClashHorizonTicks = 2400;

    // Receives each firing: target, message, retry mode.
    using Poster = std::function<void(const QPointer<QObject>& target, quint32 message, int retryMode)>;
    // Returns a value from 0 to bound - 1.
    using Random = std::function<int(int bound)>;

    // random empty: a pseudo-random generator seeded from the system.
    explicit TasSchedule(Poster poster, Random random = {});

    // Updates the entry of (message, target), or adds it: a positive
    // interval that differs replaces the period; the phase is chosen anew when
    // the interval changed or the entry became active.
    void RegisterTimer(
        quint32 message, QObject* target, int interval, bool active, int retryMode = PmMessage::RetryKeepTrying);
    // Appends a new entry (even if one for message and target exists).
    void AddTimer(
        quint32 message, QObject* target, int interval, bool active, int retryMode = PmMessage::RetryKeepTrying);
    // False when there is no such entry.
    bool SetTimerInterval(quint32 message, QObject* target, int interval);
    // An entry that was inactive gets a new phase.
    void ActivateTimer(quint32 message, QObject* target);
    void DeactivateTimer(quint32 message, QObject* target);
    void ClearTimers();
    // Removes every entry of target (and of targets already destroyed).
    void Forget(const QObject* target);

    // One scheduling pass under the lock; returns the ticks until the next.
    int RunPass(int elapsedTicks);

    // A copy of the entries, in list order.
    std::vector<TasSchedulerObject> Entries() const;

    // interval / 25 rounded to the nearest integer, at least 1.
    static int Period(int intervalMs);
    // Adds elapsedTicks to every active entry, fires those due (resetting
    // them to 0), and returns the ticks until the next entry is due, at most
    // MaxTicksBetweenPasses.
    static int SchedulingPass(std::vector<TasSchedulerObject>& entries, int elapsedTicks, const Poster& poster);
    // The start value of the accumulated count for entries[index]. countSelf
    // makes the entry (with its current accumulated value) one of the
    // entries it is compared with, as when its own interval was changed.
    // Each other entry counts once for every start value it clashes with.
    static int ChoosePhase(
        const std::vector<TasSchedulerObject>& entries, std::size_t index, bool countSelf, const Random& random);

private:
    int find(quint32 message, const QObject* target) const;
    void addLocked(quint32 message, QObject* target, int interval, bool active, int retryMode);
    int randomBelow(int bound);

    mutable std::mutex m_lock;
    std::vector<TasSchedulerObject> m_entries;
    Poster m_poster;
    Random m_random;
    std::mt19937 m_generator;
};
