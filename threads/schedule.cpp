/*
 * Keeps periodic timer entries under one lock. RunPass drops entries whose target died and adds
 * elapsed ticks to active entries. It posts each entry whose period is reached and returns the
 * ticks until the next is due. Adding, activating or re-timing an entry runs ChoosePhase to pick
 * its starting Accumulated value. Entries above FixedPhaseAboveMs keep their value; entries below
 * RandomPhaseBelowMs get a random one; the rest get the phase that meets the fewest other entries'
 * firings.
 */
#include "threads/schedule.h"

#include "threads/targetguard.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

int positiveMod(long long value, int modulus)
{
    // C++ % keeps the sign of the dividend: -3 % 5 is -3, raised here to 2.
    const long long r = value % modulus;
    return int(r < 0 ? r + modulus : r);
}

int gcd(int a, int b)
{
    while (b != 0) {
        const int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

} // namespace

TasSchedule::TasSchedule(Poster poster, Random random)
    : m_poster(std::move(poster))
    , m_random(std::move(random))
    , m_generator(std::random_device {}())
{
}

int TasSchedule::Period(int intervalMs)
{
    // Rounds to the nearest whole tick, halves up; zero, negative or very short intervals become
    // 1, so a period is never zero.
    const int ticks = (intervalMs + TickMs / 2) / TickMs;
    return ticks < 1 ? 1 : ticks;
}

int TasSchedule::SchedulingPass(std::vector<TasSchedulerObject>& entries, int elapsedTicks, const Poster& poster)
{
    // With no active entry, the caller waits the longest allowed gap.
    int result = MaxTicksBetweenPasses;
    for (TasSchedulerObject& entry : entries) {
        if (!entry.Active)
            continue;
        entry.Accumulated += elapsedTicks;
        const int remaining = entry.Period - entry.Accumulated;
        if (remaining <= 0) {
            // The overshoot is not carried over. Example: period 5, accumulated 3, elapsed 4 gives
            // remaining -2; it fires, restarts at 0, and is next due in 5.
            entry.Accumulated = 0;
            result = std::min(result, entry.Period);
            if (poster)
                poster(entry.Target, entry.Message, entry.RetryMode);
        } else {
            result = std::min(result, remaining);
        }
    }
    return result;
}

int TasSchedule::ChoosePhase(
    const std::vector<TasSchedulerObject>& entries, std::size_t index, bool countSelf, const Random& random)
{
    const TasSchedulerObject& entry = entries[index];
    const int p = entry.Period;
    if (entry.Interval > FixedPhaseAboveMs)
        return entry.Accumulated;
    if (entry.Interval < RandomPhaseBelowMs) {
        const int value = random ? random(p) : 0;
        // A random value outside 0 .. p - 1 falls back to 0.
        return value < 0 || value >= p ? 0 : value;
    }

    std::vector<int> clashes(std::size_t(p), 0);
    std::vector<char> hit(std::size_t(p), 0);
    const auto mark = [&hit, p](long long s) {
        if (s >= 0 && s < p)
            hit[std::size_t(s)] = 1;
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TasSchedulerObject& other = entries[i];
        if ((i == index && !countSelf) || !other.Active || other.Interval > FixedPhaseAboveMs)
            continue;
        const int q = other.Period;
        const int a = other.Accumulated;
        std::fill(hit.begin(), hit.end(), 0);
        // A phase s means the entry first fires after p - s ticks. With equal periods, the two
        // fire together exactly when s equals the other's accumulated value.
        if (q == p) {
            mark(a);
        } else if (q < p) {
            const int g = gcd(p, q);
            const long long lcm = (long long)(p / g) * q;
            // With coprime periods the two meet whatever the phase, so no phase is marked; pairs
            // meeting beyond the horizon are also ignored.
            if (g > 1 && lcm <= ClashHorizonTicks) {
                // This phase makes the first firings coincide. Example: p 6, q 4, a 1 gives lcm
                // 12, and first 3, then 1, 5, 3 are marked. The new entry with phase 3 fires at 3;
                // phase 1 fires at 5 and 11, phase 5 at 1 and 7, each meeting the other at 3, 7 or
                // 11. Phase 0 fires only at even ticks and never meets it.
                const long long first = (long long)p + a - q;
                mark(first);
                // The positions repeat after lcm / q steps, so that many cover
                // every tick on which the two entries meet.
                for (long long k = 1; k * q <= lcm; ++k)
                    mark(positiveMod(first + k * q, p));
            }
        } else if (gcd(p, q) > 1) {
            // Marks the phase at which the new entry fires together with the other's first firing.
            // Example: p 4, q 6, a 1 gives 3; the new entry fires at 1 and 5, and the other first
            // fires at 5.
            mark((long long)p - ((q - a) % p));
        }
        for (int s = 0; s < p; ++s)
            clashes[std::size_t(s)] += hit[std::size_t(s)];
    }

    // The first phase with no clash wins at once; otherwise the lowest count wins, and the
    // earliest phase wins ties.
    int best = 0;
    for (int s = 0; s < p; ++s) {
        if (clashes[std::size_t(s)] == 0)
            return s;
        if (clashes[std::size_t(s)] < clashes[std::size_t(best)])
            best = s;
    }
    return best;
}

int TasSchedule::find(quint32 message, const QObject* target) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        // A null target never matches, not even entries whose target has died.
        if (m_entries[i].Message == message && m_entries[i].Target.data() == target && target != nullptr)
            return int(i);
    }
    return -1;
}

int TasSchedule::randomBelow(int bound)
{
    if (m_random)
        return m_random(bound);
    // Period() is at least 1, so the range 0 .. bound - 1 is never empty.
    return std::uniform_int_distribution<int>(0, bound - 1)(m_generator);
}

void TasSchedule::addLocked(quint32 message, QObject* target, int interval, bool active, int retryMode)
{
    TasTargetGuard::Watch(target);
    TasSchedulerObject entry;
    entry.Message = message;
    entry.Target = target;
    entry.Interval = interval;
    entry.Active = active;
    entry.RetryMode = retryMode;
    entry.Period = Period(interval);
    entry.Accumulated = 0;
    // The entry is pushed first so ChoosePhase can index it; passing false for countSelf keeps it
    // out of its own clash count.
    m_entries.push_back(entry);
    m_entries.back().Accumulated
        = ChoosePhase(m_entries, m_entries.size() - 1, false, [this](int bound) { return randomBelow(bound); });
}

void TasSchedule::RegisterTimer(quint32 message, QObject* target, int interval, bool active, int retryMode)
{
    if (target == nullptr)
        return;
    std::lock_guard guard(m_lock);
    const int i = find(message, target);
    if (i < 0) {
        addLocked(message, target, interval, active, retryMode);
        return;
    }
    TasSchedulerObject& entry = m_entries[std::size_t(i)];
    bool intervalChanged = false;
    // An interval of zero or less keeps the old one. The phase is re-chosen only on a new interval
    // or activation, so re-registering a running timer keeps its rhythm.
    if (interval > 0 && interval != entry.Interval) {
        entry.Interval = interval;
        entry.Period = Period(interval);
        intervalChanged = true;
    }
    const bool becameActive = active && !entry.Active;
    entry.Active = active;
    entry.RetryMode = retryMode;
    if (intervalChanged || becameActive)
        entry.Accumulated
            = ChoosePhase(m_entries, std::size_t(i), false, [this](int bound) { return randomBelow(bound); });
}

void TasSchedule::AddTimer(quint32 message, QObject* target, int interval, bool active, int retryMode)
{
    if (target == nullptr)
        return;
    std::lock_guard guard(m_lock);
    // No lookup happens here, so one message and target can hold several entries; find and the
    // other calls act only on the first.
    addLocked(message, target, interval, active, retryMode);
}

bool TasSchedule::SetTimerInterval(quint32 message, QObject* target, int interval)
{
    std::lock_guard guard(m_lock);
    const int i = find(message, target);
    if (i < 0)
        return false;
    TasSchedulerObject& entry = m_entries[std::size_t(i)];
    entry.Interval = interval;
    entry.Period = Period(interval);
    // countSelf is true here, so the entry's current phase counts as a clash, and a free phase
    // elsewhere is preferred to staying put.
    entry.Accumulated = ChoosePhase(m_entries, std::size_t(i), true, [this](int bound) { return randomBelow(bound); });
    return true;
}

void TasSchedule::ActivateTimer(quint32 message, QObject* target)
{
    std::lock_guard guard(m_lock);
    const int i = find(message, target);
    if (i < 0)
        return;
    TasSchedulerObject& entry = m_entries[std::size_t(i)];
    if (entry.Active)
        return;
    entry.Active = true;
    entry.Accumulated = ChoosePhase(m_entries, std::size_t(i), false, [this](int bound) { return randomBelow(bound); });
}

void TasSchedule::DeactivateTimer(quint32 message, QObject* target)
{
    std::lock_guard guard(m_lock);
    const int i = find(message, target);
    // Accumulated is kept, but ActivateTimer chooses a new phase anyway.
    if (i >= 0)
        m_entries[std::size_t(i)].Active = false;
}

void TasSchedule::ClearTimers()
{
    std::lock_guard guard(m_lock);
    m_entries.clear();
}

void TasSchedule::Forget(const QObject* target)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_entries, [target](const TasSchedulerObject& e) {
        const QObject* t = e.Target.data();
        return t == nullptr || t == target;
    });
}

int TasSchedule::RunPass(int elapsedTicks)
{
    std::lock_guard guard(m_lock);
    // An entry whose target is gone can never fire again.
    std::erase_if(m_entries, [](const TasSchedulerObject& e) { return e.Target.isNull(); });
    // The poster is called while m_lock is held.
    return SchedulingPass(m_entries, elapsedTicks, m_poster);
}

std::vector<TasSchedulerObject> TasSchedule::Entries() const
{
    std::lock_guard guard(m_lock);
    return m_entries;
}
