/*
 * Hands out the cases of a run one at a time. Each case comes from the pending list first and
 * otherwise from the setup's strategy, and cases already in the results table are skipped.
 * nextCandidate is the single step; GetNextCase and the coroutine NextCase both loop over it until
 * a case is served or none is left. The generators keep their position in the generator node's
 * items (LastValue, FirstUse) and counters. give updates these as each value is written, and a
 * generator signals the end by setting LastIterationComplete in the run-wide state.
 * ComputeTotalCases sizes a run from the same sequences without touching any generator state.
 */
#include "engine/casesource.h"
#include "engine/casecount.h"

#include "engine/smartsearch.h"

#include <cmath>
#include <limits>

// The smart search receives this object while it is still being built; m_context is declared
// before m_smartSearch, so the context is already set when the smart search is created.
TasCaseSource::TasCaseSource(const TasCaseSourceContext& context)
    : m_context(context)
    , m_smartSearch(std::make_unique<TasSmartSearch>(*this))
{
}

TasCaseSource::~TasCaseSource() = default;

TOptimizationStateArray TasCaseSource::emptyCase() const
{
    // One empty string per setup rule: the values handed out when no case is served.
    TOptimizationStateArray values;
    for (int i = 0; i < m_context.Setup->ItemCount(); ++i)
        values.append(QString());
    return values;
}

void TasCaseSource::complete()
{
    m_context.Global->LastIterationComplete = true;
}

QString TasCaseSource::original(int rule) const
{
    const TOptimizationStateItem* item = m_context.Generator->Item(rule);
    return item ? item->OriginalValue : QString();
}

void TasCaseSource::give(TOptimizationStateArray& values, int rule, const QString& value)
{
    values[rule] = value;
    // The generator's item records the value as its position and leaves its first use. The next
    // generator call continues from here rather than starting at the first value again.
    if (TOptimizationStateItem* item = m_context.Generator->Item(rule)) {
        item->LastValue = value;
        item->FirstUse = false;
    }
}

QString TasCaseSource::randomValue(int rule)
{
    const qint64 count = m_context.Sequences->Rule(rule).ValueCount();
    // The draw takes a 32-bit range, so the count is clamped into 0 to 4294967295. A rule with
    // more values than that draws only among the first 4294967295.
    const quint32 range = quint32(qBound<qint64>(0, count, std::numeric_limits<quint32>::max()));
    return m_context.Sequences->Rule(rule).ValueAt(m_context.Random->Draw(range));
}

int TasCaseSource::pendingFor(const TOptimizationStateObject& node) const
{
    const TOptimizationGlobalStateObject& global = *m_context.Global;
    if (global.PendingCount() == 0)
        return NoPending;
    // Without a MayTake rule the node takes the oldest pending case.
    if (!m_context.MayTake)
        return 0;
    for (int i = 0; i < global.PendingCount(); ++i)
        if (m_context.MayTake(node, global.PendingAt(i)))
            return i;
    return NoneForThisNode;
}

TasCaseSource::Candidate TasCaseSource::nextCandidate(TOptimizationStateObject& node,
                                                      TOptimizationStateArray& values)
{
    TOptimizationGlobalStateObject& global = *m_context.Global;
    // The source is finished only when the strategy has run out and no handed-back case remains.
    if (global.LastIterationComplete && global.PendingCount() == 0)
        return Candidate::None;
    const int pending = pendingFor(node);
    // Nothing new is to come: what is left waits for a node that may take
    // it, and this node gets nothing now.
    if (pending == NoneForThisNode && (global.LastIterationComplete || m_context.Setup->InternalMode))
        return Candidate::None;
    if (m_context.Setup->InternalMode) {
        // A refinement run works through its prepared cases alone.
        if (pending < 0) {
            complete();
            return Candidate::None;
        }
        values = global.TakePendingAt(pending);
        for (int i = 0; i < m_context.Generator->ItemCount(); ++i) {
            TOptimizationStateItem* item = m_context.Generator->Item(i);
            // The items mirror the taken case so that their LastValue matches what was served.
            // values.value(i) gives an empty string past the end of a shorter case.
            item->LastValue = values.value(i);
            item->FirstUse = false;
        }
    } else if (pending >= 0) {
        values = global.TakePendingAt(pending);
    } else {
        values = fromStrategy();
        // The strategy may have run out on this very call; what it returned then is not a case.
        if (global.LastIterationComplete)
            return Candidate::None;
    }
    bool found = false;
    qint64 id = 0;
    // The case is served when there is no results table, when the lookup fails, or when the case
    // is not recorded. An all-empty case is never served.
    if (!m_context.Results || !m_context.Results->FindCase(values, found, id) || !found)
        return IsEmptyCase(values) ? Candidate::None : Candidate::Serve;
    // Already recorded: it counts as done.
    ++node.IterationCount;
    // When node is the generator itself, it was counted once already, so it is not counted twice.
    if (&node != m_context.Generator)
        ++m_context.Generator->IterationCount;
    return Candidate::Recorded;
}

TOptimizationStateArray TasCaseSource::GetNextCase(TOptimizationStateObject& node, bool& dispatch)
{
    dispatch = false;
    TOptimizationStateArray values;
    // A recorded case is skipped by asking again; only Serve and None leave the loop.
    for (;;) {
        switch (nextCandidate(node, values)) {
        case Candidate::Serve:
            dispatch = true;
            return values;
        case Candidate::None:
            return emptyCase();
        case Candidate::Recorded:
            break;
        }
    }
}

QCoro::Task<TasServedCase> TasCaseSource::NextCase(TOptimizationStateObject& node)
{
    constexpr quint64 YieldEveryMs = 150;
    // Without a clock, lastYield stays 0, and the yield test below needs both Yield and TickCount
    // anyway.
    quint64 lastYield = m_context.TickCount ? m_context.TickCount() : 0;
    TasServedCase served;
    for (;;) {
        switch (nextCandidate(node, served.Values)) {
        case Candidate::Serve:
            served.Dispatch = true;
            co_return served;
        case Candidate::None:
            served.Values = emptyCase();
            co_return served;
        case Candidate::Recorded:
            break;
        }
        // The yield comes only after a recorded case, never while a case to serve is held, and the
        // run may have stopped while the loop was suspended.
        if (m_context.Yield && m_context.TickCount && m_context.TickCount() - lastYield >= YieldEveryMs) {
            co_await m_context.Yield();
            lastYield = m_context.TickCount();
            if (m_context.RunActive && !m_context.RunActive()) {
                served.Values = emptyCase();
                co_return served;
            }
        }
    }
}

TOptimizationStateArray TasCaseSource::fromStrategy()
{
    switch (m_context.Setup->Strategy) {
    case stMonteCarlo:
        return MonteCarlo();
    case stHybrid:
        return Hybrid();
    case stSmartSearch:
        return m_smartSearch->NextCase();
    default:
        return BruteForce();
    }
}

void TasCaseSource::stepOdometer(TOptimizationStateArray& values, const std::function<bool(int)>& wheel)
{
    int last = -1;
    for (int i = 0; i < m_context.Setup->ItemCount(); ++i)
        if (wheel(i))
            last = i;
    // With no selected rule there is nothing to step, so the one case already produced is the
    // whole run.
    if (last < 0) {
        complete();
        return;
    }
    // Rules below last step in turn: a rule that has a next value takes it and stops the carry, a
    // rule at its end goes back to its first value and carries to the next selected rule, and the
    // last selected rule reaching its end completes the run. With rules 0 and 2 selected at values
    // 2 of {1,2} and a of {a,b}, the result is 1 and b. From 2 and b, the run completes.
    for (int i = 0; i <= last; ++i) {
        if (!wheel(i))
            continue;
        const TasRuleSequence& rule = m_context.Sequences->Rule(i);
        const QString next = rule.NextValue(m_context.Generator->Item(i)->LastValue);
        if (!next.isEmpty()) {
            give(values, i, next);
            return;
        }
        if (i == last) {
            complete();
            return;
        }
        give(values, i, rule.FirstValue());
    }
}

TOptimizationStateArray TasCaseSource::BruteForce()
{
    const TOptimizationSetupObject& setup = *m_context.Setup;
    TOptimizationStateArray values = emptyCase();
    bool firstUse = false;
    for (int i = 0; i < setup.ItemCount(); ++i) {
        TOptimizationStateItem* item = m_context.Generator->Item(i);
        firstUse = firstUse || item->FirstUse;
        if (!setup.Item(i)->Enable)
            give(values, i, original(i));
        else if (item->FirstUse)
            give(values, i, m_context.Sequences->Rule(i).FirstValue());
        else
            give(values, i, item->LastValue);
    }
    // On the first call, the first values of all enabled rules form the first case and are not
    // stepped past.
    if (firstUse)
        return values;
    stepOdometer(values, [&](int i) { return setup.Item(i)->Enable; });
    return values;
}

TOptimizationStateArray TasCaseSource::MonteCarloDraw()
{
    TOptimizationStateArray values = emptyCase();
    for (int i = 0; i < m_context.Setup->ItemCount(); ++i)
        give(values, i, m_context.Setup->Item(i)->Enable ? randomValue(i) : original(i));
    return values;
}

TOptimizationStateArray TasCaseSource::MonteCarlo()
{
    TOptimizationStateObject& generator = *m_context.Generator;
    const qint64 total = m_context.Global->TotalCases;
    // The run also stops after 1.5 times the total number of draws, since a draw that repeats a
    // recorded case adds no new case; with a total of 1000, that is at most 1500 draws.
    if (generator.IterationCount >= total || double(generator.GeneratedCombinations) >= 1.5 * double(total)) {
        complete();
        return emptyCase();
    }
    TOptimizationStateArray values = MonteCarloDraw();
    ++generator.GeneratedCombinations;
    return values;
}

TOptimizationStateArray TasCaseSource::Hybrid()
{
    const TOptimizationSetupObject& setup = *m_context.Setup;
    TOptimizationStateObject& generator = *m_context.Generator;
    TOptimizationStateArray values = emptyCase();
    bool firstUse = false;
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        TOptimizationStateItem* item = generator.Item(i);
        if (!rule.Enable) {
            give(values, i, original(i));
            continue;
        }
        // Rules flagged Hybrid are stepped exhaustively; the others take a new random value on
        // every call.
        const bool exhaustive = rule.Hybrid;
        if (item->FirstUse) {
            firstUse = true;
            give(values, i, exhaustive ? m_context.Sequences->Rule(i).FirstValue() : randomValue(i));
        } else {
            give(values, i, exhaustive ? item->LastValue : randomValue(i));
        }
    }
    ++generator.GeneratedCombinations;
    if (firstUse)
        return values;
    // Each odometer position is kept for HybridSize cases. With HybridSize 3, the first call
    // counts 1, calls 2 and 3 count 2 and 3 with fresh random values, and call 4 counts 4, resets
    // the count to 1 and steps. Without exhaustive rules, the run ends at that point, after
    // HybridSize cases.
    if (generator.GeneratedCombinations > setup.HybridSize) {
        auto exhaustive = [&](int i) { return setup.Item(i)->Enable && setup.Item(i)->Hybrid; };
        bool any = false;
        for (int i = 0; i < setup.ItemCount() && !any; ++i)
            any = exhaustive(i);
        if (!any) {
            complete();
            return values;
        }
        generator.GeneratedCombinations = 1;
        stepOdometer(values, exhaustive);
    }
    return values;
}

namespace {

// Multiplies the factors of the selected rules (a count below 1 counts 1);
// false on overflow.
bool productOf(const TOptimizationSetupObject& setup, const TasSetupSequences& sequences,
               const std::function<bool(const TOptimizationSetupItem&)>& selected, qint64& product)
{
    product = 1;
    for (int i = 0; i < setup.ItemCount(); ++i) {
        if (!selected(*setup.Item(i)))
            continue;
        // product is both a factor and the result; Multiply writes it only on success. A rule with
        // no values counts as 1, so it cannot zero the total.
        if (!CaseCount::Multiply(product, qMax<qint64>(1, sequences.Rule(i).ValueCount()), product))
            return false;
    }
    return true;
}

} // namespace

bool TasCaseSource::ComputeTotalCases(const TOptimizationSetupObject& setup, const TasSetupSequences& sequences,
                                      TOptimizationGlobalStateObject& global)
{
    auto enabled = [](const TOptimizationSetupItem& rule) { return rule.Enable; };
    qint64 product = 0;
    if (setup.InternalMode) {
        // A refinement run computes exactly the cases already pending.
        global.TotalCases = global.PendingCount();
        return true;
    }
    switch (setup.Strategy) {
    case stMonteCarlo:
        global.TotalCases = setup.MCSize;
        return true;
    case stHybrid: {
        auto exhaustive = [](const TOptimizationSetupItem& rule) { return rule.Enable && rule.Hybrid; };
        qint64 total = 0;
        if (!productOf(setup, sequences, exhaustive, product) || !CaseCount::Multiply(product, setup.HybridSize, total))
            return false;
        global.TotalCases = total;
        return true;
    }
    case stSmartSearch: {
        if (!productOf(setup, sequences, enabled, product))
            return false;
        // Rounded to the nearest integer, halves to the even neighbour.
        const double perIteration = std::nearbyint(double(product) / 100.0 * setup.SmartCoverage);
        // The bound keeps the conversion to a 64-bit integer in range.
        if (!std::isfinite(perIteration) || perIteration < 0 || perIteration >= 9.2e18)
            return false;
        qint64 total = 0;
        if (!CaseCount::Multiply(qint64(perIteration), setup.SmartDepth, total))
            return false;
        global.SmartSearchIteration = qint64(perIteration);
        global.TotalCases = total;
        return true;
    }
    default:
        if (!productOf(setup, sequences, enabled, product))
            return false;
        global.TotalCases = product;
        return true;
    }
}
