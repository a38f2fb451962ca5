/*
 * Turns a region marked on the 3D graph into a refined optimization run. GridSpan and ValueSpan
 * map each axis's marked coordinates to a Span of vector positions. AdjustRules copies the setup
 * with the X and Y rules narrowed to those spans and the other rules fixed where the view pins
 * them. QueueCases then walks every combination of the adjusted rules' value sequences and appends
 * the ones not already stored to the state's pending list. The size check in combinationsOf runs
 * before any lookup.
 */
#include "results/refinementplan.h"

#include "engine/optimizationstate.h"
#include "engine/rulesequence.h"
#include "results/graph3ddata.h"

#include <QLocale>

#include <cmath>
#include <limits>

bool TasRefinementPlan::GridSpan(double from, double to, int count, Span& span)
{
    if (count <= 0)
        return false;
    // The swap lets the region be marked in either direction.
    if (from > to)
        std::swap(from, to);
    // Rounds to the nearest cell. With count 10, 2.4..7.6 gives 2..8, and -3..0.4 gives 0..0,
    // while 10.6..12 misses because low 11 > 9.
    const int low = int(std::lround(from));
    const int high = int(std::lround(to));
    if (high < 0 || low > count - 1)
        return false;
    span.Low = std::max(low, 0);
    span.High = std::min(high, count - 1);
    return true;
}

bool TasRefinementPlan::ValueSpan(double from, double to, const TasOptimizationVector& vector, int kind,
                                  const TasValueFormat& format, Span& span)
{
    if (from > to)
        std::swap(from, to);
    int low = -1, high = -1;
    // Every value is checked. Low and High are the smallest and largest indexes whose position
    // lies in [from, to], so indexes between them join the span even if their own positions lie
    // outside.
    for (int i = 0; i < vector.Count(); ++i) {
        const double at = TasGraph3DData::Position(vector, kind, vector.ValueAt(i), format);
        if (at < from || at > to)
            continue;
        if (low < 0 || i < low)
            low = i;
        if (i > high)
            high = i;
    }
    if (low < 0)
        return false;
    span.Low = low;
    span.High = high;
    return true;
}

namespace {

void fixAt(TOptimizationSetupItem& rule, const QString& displayValue, const TasValueFormat& format)
{
    // The display text is turned into storage form by the rule's OpType before it becomes the
    // fixed value.
    rule.OpBy = obFixed;
    rule.Fixed = format.DisplayToStorage(displayValue, rule.OpType);
}

void narrow(TOptimizationSetupItem& rule, const TasOptimizationVector& vector, TasRefinementPlan::Span span,
            const TasValueFormat& format)
{
    // A one-value span fixes the rule rather than making a one-element list or range.
    if (span.Low == span.High) {
        fixAt(rule, vector.ValueAt(span.Low), format);
        return;
    }
    // List rules stay lists and get exactly the marked values in index order.
    if (rule.OpBy == obList) {
        rule.OpList.clear();
        for (int i = span.Low; i <= span.High; ++i)
            rule.OpList << format.DisplayToStorage(vector.ValueAt(i), rule.OpType);
        return;
    }
    // Other rules become a Range. OpInc takes MinInc only when MinInc reads as a real above 0;
    // otherwise the existing OpInc stays.
    double minInc = 0;
    const bool finer = format.ReadReal(rule.MinInc, minInc) && minInc > 0;
    rule.OpBy = obRange;
    rule.OpStart = format.DisplayToStorage(vector.ValueAt(span.Low), rule.OpType);
    rule.OpLast = format.DisplayToStorage(vector.ValueAt(span.High), rule.OpType);
    if (finer)
        rule.OpInc = rule.MinInc;
}

} // namespace

TOptimizationSetupObject TasRefinementPlan::AdjustRules(const TOptimizationSetupObject& setup,
                                                        const TasOptimizationVectorList& vectors, int kx, Span x,
                                                        int ky, Span y, const TasValueFormat& format)
{
    // Works on a copy. Rules and vectors are paired by index k, so the vectors must follow the
    // setup's rule order.
    TOptimizationSetupObject adjusted = setup;
    for (int k = 0; k < adjusted.ItemCount(); ++k) {
        TOptimizationSetupItem& rule = *adjusted.Item(k);
        // Every rule is enabled. Rules without a vector are otherwise left as they are.
        rule.Enable = true;
        const TasOptimizationVector* vector = vectors.Item(k);
        if (!vector)
            continue;
        // X is tested before Y, so when kx equals ky the Y span is ignored.
        if (k == kx)
            narrow(rule, *vector, x, format);
        else if (k == ky)
            narrow(rule, *vector, y, format);
        else if (vector->Enabled && vector->Selected() >= 0)
            fixAt(rule, vector->SelectedValue(), format);
        else if (vector->Count() == 1)
            fixAt(rule, vector->ValueAt(0), format);
    }
    return adjusted;
}

namespace {

// The product of the rules' value counts, held at the largest qint64.
qint64 combinationsOf(const TasSetupSequences& sequences)
{
    // No rules yields 0, not the empty product 1.
    if (sequences.Count() == 0)
        return 0;
    qint64 count = 1;
    for (int k = 0; k < sequences.Count(); ++k) {
        const qint64 values = sequences.Rule(k).ValueCount();
        // A single rule with no values means there are no combinations at all.
        if (values <= 0)
            return 0;
        // Saturates instead of overflowing. Once count * values would pass the qint64 maximum, the
        // result clamps there and stays there.
        count = count > std::numeric_limits<qint64>::max() / values ? std::numeric_limits<qint64>::max()
                                                                    : count * values;
    }
    return count;
}

} // namespace

qint64 TasRefinementPlan::CombinationCount(const TOptimizationSetupObject& adjusted, const TasValueFormat& format)
{
    return combinationsOf(TasSetupSequences(adjusted, format));
}

bool TasRefinementPlan::QueueCases(const TOptimizationSetupObject& adjusted, const TasValueFormat& format,
                                   const StoredCheck& isStored, TOptimizationGlobalStateObject& state, qint64& queued,
                                   QString* error)
{
    // The pending list is cleared even when the call then refuses, so a refused refinement leaves
    // nothing queued.
    state.ClearPending();
    queued = 0;
    const TasSetupSequences sequences(adjusted, format);
    // Counted before anything is looked up: each lookup is a query.
    const qint64 combinations = combinationsOf(sequences);
    // For example, rules of 50, 40 and 60 values give 120000 combinations, which is refused.
    if (combinations > MaxCombinations) {
        if (error)
            *error = QStringLiteral("The marked region holds %1 combinations; a refinement takes at most %2. "
                                    "Mark a smaller region or fix more rules in the filter.")
                         .arg(QLocale::system().toString(combinations), QLocale::system().toString(MaxCombinations));
        return false;
    }
    const int n = sequences.Count();
    // No rules means nothing to queue, and that counts as success.
    if (n == 0)
        return true;
    QStringList values;
    for (int k = 0; k < n; ++k) {
        // Each rule starts at its first value. An empty first value ends the call with success and
        // zero queued.
        values << sequences.Rule(k).FirstValue();
        if (values.last().isEmpty())
            return true; // a rule without values has no combination
    }
    for (;;) {
        // With no isStored function, every combination is queued.
        if (!isStored || !isStored(values)) {
            state.AppendPending(values);
            ++queued;
        }
        // Odometer step: rule 0 advances first, and an empty NextValue resets that rule to its
        // first value and carries into the next. Rules [a,b] and [x,y] give ax, bx, ay, by. When
        // the last rule wraps too, k reaches n and every combination has been visited.
        int k = 0;
        for (; k < n; ++k) {
            const QString next = sequences.Rule(k).NextValue(values[k]);
            if (!next.isEmpty()) {
                values[k] = next;
                break;
            }
            values[k] = sequences.Rule(k).FirstValue();
        }
        if (k == n)
            return true;
    }
}
