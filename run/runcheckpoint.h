#pragma once

#include <QtGlobal>

#include <functional>

// When a run's checkpoint is written (TasOptimizerProject::WriteCheckpoint):
// after a tick's results are committed, at most every interval, and at once
// at the first tick after Reset() and when the run comes to an end. Writing
// is left to the writer given, which serialises on the caller's thread and
// hands the bytes to a writer thread, so a tick waits for no disk.
class TasRunCheckpoint final {
public:
    static constexpr int DefaultIntervalMs = 2000;

    // write(optimizing) writes a checkpoint; tickCount gives a steady clock
    // in milliseconds.
    TasRunCheckpoint(std::function<void(bool optimizing)> write, std::function<quint64()> tickCount,
                     int intervalMs = DefaultIntervalMs);

    // Called after every tick's commit; optimizing: a run is on.
    void TickCommitted(bool optimizing);
    // Forgets the last checkpoint (another project, another run).
    void Reset();

    // What the checkpoints cost the caller's thread so far.
    qint64 WrittenCount() const { return m_written; }
    qint64 CallerNanoseconds() const { return m_nanoseconds; }

private:
    std::function<void(bool)> m_write;
    std::function<quint64()> m_tickCount;
    int m_intervalMs;
    bool m_any = false;
    bool m_lastOptimizing = false;
    quint64 m_lastWrite = 0;
    qint64 m_written = 0;
    qint64 m_nanoseconds = 0;
};
