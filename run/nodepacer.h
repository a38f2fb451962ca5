#pragma once

#include <QtGlobal>

#include <array>

// When to ask a node again whether its case is done. A case that ends waits
// for its statistics and the next case until the node is asked; asking on
// every run tick leaves a node idle for up to a tick per case, and asks a
// node that computes for seconds many times a second. The pacer follows the
// node's recent case times instead: the first look comes shortly before a
// typical one of them ends, further looks come often (a small share of
// that time) until the node reports idle. Times are milliseconds of
// one monotonic clock.
class TasNodePacer {
public:
    // The node was given a case.
    void CaseStarted(quint64 now);
    // The node was asked and is still computing.
    void Looked(quint64 now);
    // The node reported its case done (at the first look: some time before).
    void CaseDone(quint64 now);

    // How long to wait before asking again (0: ask now), at most tickMs.
    // Without a case time known yet, a tick after the last look.
    int WaitMs(quint64 now, int tickMs) const;
    // A case that runs far beyond its recent times (or a node with no case
    // under way) is left to the run tick.
    bool Following(quint64 now) const;

    int KnownCases() const { return m_count; }

private:
    static constexpr int Kept = 8;

    quint64 typical() const;

    std::array<quint64, Kept> m_recent {};
    int m_count = 0;
    int m_next = 0;
    quint64 m_started = 0;
    quint64 m_lastLook = 0;
    bool m_running = false;
    bool m_looked = false;
};
