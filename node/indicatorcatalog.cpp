/*
 * Keeps one instance of each built-in indicator kind and finds a kind by its identifier.
 */
#include "node/indicatorcatalog.h"

#include "node/channelbreakoutkind.h"
#include "node/macrosskind.h"
#include "node/movingaveragekind.h"
#include "node/rsireversalkind.h"

namespace QuorvantaNode {

QVector<const TasIndicatorKind*> TasIndicatorCatalog::All()
{
    // Function-local statics are built once, on the first call, and live until the program ends,
    // so the pointers handed out never dangle.
    static const TasMovingAverageKind movingAverage;
    static const TasMaCrossKind maCross;
    static const TasRsiReversalKind rsiReversal;
    static const TasChannelBreakoutKind channelBreakout;
    return { &movingAverage, &maCross, &rsiReversal, &channelBreakout };
}

const TasIndicatorKind* TasIndicatorCatalog::Find(const QString& id)
{
    // A linear search in All's order; the first identifier equal without regard to case wins.
    for (const TasIndicatorKind* kind : All())
        if (kind->Id().compare(id, Qt::CaseInsensitive) == 0)
            return kind;
    return nullptr;
}

} // namespace QuorvantaNode
