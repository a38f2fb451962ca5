#pragma once

#include <QtGlobal>

// The linear congruential generator of the case generators. Each draw sets
// seed = seed * 134775813 + 1 (mod 2^32) and returns the upper 32 bits of
// seed * n, a value from 0 to n - 1 (0 for n = 0).
class TasRandomGenerator final {
public:
    explicit TasRandomGenerator(quint32 seed = ClockSeed()) : m_seed(seed) {}

    quint32 Draw(quint32 n)
    {
        m_seed = m_seed * 134775813u + 1u;
        return quint32((quint64(m_seed) * n) >> 32);
    }

    quint32 Seed() const { return m_seed; }
    void SetSeed(quint32 seed) { m_seed = seed; }
    void SeedFromClock() { m_seed = ClockSeed(); }

    // ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds of the
    // current UTC time.
    static quint32 ClockSeed();

private:
    quint32 m_seed;
};
