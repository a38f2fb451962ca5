#pragma once

#include "engine/optimizationsetupobject.h"
#include "engine/valueforms.h"
#include "results/optimizationvector.h"

#include <QStringList>

#include <functional>

class TOptimizationGlobalStateObject;

// A refinement: the rules of the region a user marked on the 3D graph, and
// the cases inside it queued for the optimizer.
class TasRefinementPlan final {
public:
    // The marked span of one axis as positions in its vector (low <= high).
    struct Span {
        int Low = 0;
        int High = 0;
    };

    // The positions whose cells lie under [from, to] on a grid axis (cell i
    // centred on i), kept inside the vector; none when the span misses
    // every cell.
    static bool GridSpan(double from, double to, int count, Span& span);
    // The positions whose values lie within [from, to] on a value axis (a
    // category's value is its position); none when no value does.
    static bool ValueSpan(double from, double to, const TasOptimizationVector& vector, int kind,
                          const TasValueFormat& format, Span& span);

    // Copies of every rule, enabled and adjusted: a rule the filter fixes
    // becomes Fixed at the selected value, a rule with a single value in the
    // view Fixed at it; the X rule becomes Fixed at its low value when the
    // span holds one value, a List of the marked values when it is a List
    // rule, else a Range from the low to the high value stepping by the
    // rule's minimum increment (its own increment when that is not above 0);
    // the Y rule likewise. Other rules stay as they are.
    static TOptimizationSetupObject AdjustRules(const TOptimizationSetupObject& setup,
                                                const TasOptimizationVectorList& vectors, int kx, Span x, int ky,
                                                Span y, const TasValueFormat& format);

    // The most combinations a refinement enumerates: each is looked up among
    // the stored cases on the main thread.
    static constexpr qint64 MaxCombinations = 100000;

    // The number of combinations of the adjusted rules (the product of
    // their value counts, held at the largest qint64 rather than
    // overflowing); 0 when a rule has no value.
    static qint64 CombinationCount(const TOptimizationSetupObject& adjusted, const TasValueFormat& format);

    // Empties the pending list, then appends every combination of the
    // adjusted rules that isStored does not know, the first rule turning
    // fastest (an odometer), and sets queued to their number. Refuses
    // (false with *error, nothing queued) when there are more than
    // MaxCombinations combinations.
    using StoredCheck = std::function<bool(const QStringList& values)>;
    static bool QueueCases(const TOptimizationSetupObject& adjusted, const TasValueFormat& format,
                           const StoredCheck& isStored, TOptimizationGlobalStateObject& state, qint64& queued,
                           QString* error = nullptr);
};
