#pragma once

#include <QtGlobal>

// Lets the result views refresh during a run at most once per period: the
// run tick asks on every tick, and only a tick at least a period after the
// last refresh is told yes. Times are milliseconds of a steady clock.
class TasViewRefreshThrottle final {
public:
    static constexpr qint64 DefaultPeriodMs = 2500;

    explicit TasViewRefreshThrottle(qint64 periodMs = DefaultPeriodMs) : m_periodMs(periodMs) {}

    // Whether to refresh now; a yes starts the next period.
    bool Due(qint64 nowMs)
    {
        if (m_started && nowMs - m_lastMs < m_periodMs)
            return false;
        m_started = true;
        m_lastMs = nowMs;
        return true;
    }
    // The next tick refreshes (a run starts).
    void Reset() { m_started = false; }

private:
    qint64 m_periodMs;
    qint64 m_lastMs = 0;
    bool m_started = false;
};
