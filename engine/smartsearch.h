#pragma once

#include "engine/optimizationstate.h"

#include <QString>

class TasCaseSource;

// The Smart Search strategy: a random phase of C cases, then search
// iterations that rank the recorded results with an SQL strategy and put
// neighbours of the best new results into the pending list.
class TasSmartSearch final {
public:
    explicit TasSmartSearch(TasCaseSource& source);

    // The next case of the strategy (the case source asks when its pending
    // list is empty).
    TOptimizationStateArray NextCase();

    // A neighbour of a picked case: every enabled rule moves by up to
    // SmartNeighbour positions up or down, wrapping around.
    TOptimizationStateArray Neighbour(const TOptimizationStateArray& picked);

    // The ranking text: the strategy file's text, or the default ranking by
    // combined net profit when the setup names no file. A named file that
    // cannot be read (it was checked before the start) is logged and the
    // default is used.
    QString RankingText() const;
    // Reads the strategy file name in folder into text: the default ranking
    // when name is empty. False with *error naming the file when the name is
    // not a plain file name, or the file does not exist or cannot be read.
    static bool ReadRanking(const QString& folder, const QString& name, QString& text, QString* error);

    static QString DefaultRanking() { return QStringLiteral("Select cb.* From OpResult cb Order By ClosedNetProfit DESC"); }

private:
    TOptimizationStateArray searchIteration(int iteration);
    void log(const QString& line) const;

    TasCaseSource& m_source;
};
