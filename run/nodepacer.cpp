#include "run/nodepacer.h"

#include <algorithm>

namespace {

// The first look comes at this share of the typical recent case time:
// cases of one run differ in length, and one looked at too early costs a
// few exchanges, one looked at too late the wait up to the next look.
constexpr quint64 FirstLookPercent = 90;
// Further looks come every typical time / LooksPerCase, but not more often
// than the tick's period / LooksPerCase (the CPU level keeps its say over how
// eagerly nodes are asked).
constexpr quint64 LooksPerCase = 50;
// Nor does the first look come sooner after the case started than a tick
// less this: the CPU level is the user's throttle, and a lower level keeps
// its slower pace (at the top level, a 50 ms tick, there is no floor).
constexpr quint64 TickMargin = 50;
// A case still running after this many typical times (and this long), is
// no longer followed closely: a stuck chart is asked on the tick.
constexpr quint64 OverdueFactor = 4;
constexpr quint64 OverdueMinMs = 1000;

} // namespace

void TasNodePacer::CaseStarted(quint64 now)
{
    m_started = now;
    m_running = true;
    m_looked = false;
}

void TasNodePacer::Looked(quint64 now)
{
    m_lastLook = now;
    m_looked = true;
}

void TasNodePacer::CaseDone(quint64 now)
{
    if (!m_running)
        return;
    m_running = false;
    const quint64 took = now >= m_started ? now - m_started : 0;
    // Done at the first look, the case may have ended any time before it:
    // half the time keeps a first look that came late from fixing itself
    // as the pace, and it comes earlier for the next case.
    m_recent[size_t(m_next)] = m_looked ? took : took / 2;
    m_next = (m_next + 1) % Kept;
    m_count = std::min(m_count + 1, Kept);
}

quint64 TasNodePacer::typical() const
{
    std::array<quint64, Kept> sorted = m_recent;
    std::sort(sorted.begin(), sorted.begin() + m_count);
    // The lower median: one long case (a reload) does not hold the pace
    // back, cases that got shorter set it within a few cases.
    return sorted[size_t((m_count - 1) / 2)];
}

int TasNodePacer::WaitMs(quint64 now, int tickMs) const
{
    const quint64 tick = quint64(std::max(1, tickMs));
    if (!m_running)
        return int(tick);
    quint64 due = 0;
    if (m_count == 0) {
        due = (m_looked ? m_lastLook : m_started) + tick;
    } else if (!m_looked) {
        due = m_started + std::max(typical() * FirstLookPercent / 100, tick > TickMargin ? tick - TickMargin : 0);
    } else {
        const quint64 every = std::clamp(typical() / LooksPerCase, std::max<quint64>(1, tick / LooksPerCase), tick);
        due = m_lastLook + every;
    }
    return due <= now ? 0 : int(std::min(due - now, tick));
}

bool TasNodePacer::Following(quint64 now) const
{
    if (!m_running)
        return false;
    // A node's first case (its chart perhaps loading) is asked at the
    // tick's pace.
    if (m_count == 0)
        return true;
    const quint64 since = now >= m_started ? now - m_started : 0;
    return since <= std::max(OverdueMinMs, OverdueFactor * *std::max_element(m_recent.begin(), m_recent.begin() + m_count));
}
