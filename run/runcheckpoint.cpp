/*
 * Rate-limits checkpoint writes from a caller-supplied clock and records their count and cost on
 * the caller's thread.
 */
#include "run/runcheckpoint.h"

#include <QElapsedTimer>

TasRunCheckpoint::TasRunCheckpoint(std::function<void(bool)> write, std::function<quint64()> tickCount,
                                   int intervalMs)
    : m_write(std::move(write))
    , m_tickCount(std::move(tickCount))
    , m_intervalMs(intervalMs)
{
}

void TasRunCheckpoint::TickCommitted(bool optimizing)
{
    const quint64 now = m_tickCount ? m_tickCount() : 0;
    // With interval 2000 and the last write at 10000, 11999 is not due but 12000 is. Without a
    // clock, now stays 0, so only the first commit and a change of optimizing write.
    const bool due = !m_any || optimizing != m_lastOptimizing || now - m_lastWrite >= quint64(m_intervalMs);
    if (!due || !m_write)
        return;
    QElapsedTimer timer;
    timer.start();
    m_write(optimizing);
    m_nanoseconds += timer.nsecsElapsed();
    ++m_written;
    m_any = true;
    m_lastOptimizing = optimizing;
    m_lastWrite = now;
}

void TasRunCheckpoint::Reset()
{
    m_any = false;
    m_lastOptimizing = false;
    m_lastWrite = 0;
}
