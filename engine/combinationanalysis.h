#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QString>
#include <QVector>

#include <optional>

// How large the search space of the rules is: per row of the rules grid the
// number of values of its rule with the first and the last value, and the
// number of combinations, which is the number of cases a Brute Force run
// produces. The product is counted in 64 bits; a product that leaves that
// range, or that is not above 1, is shown as "N/A". A product above what a
// 32-bit counter holds is marked, because older tools and spreadsheets
// count cases in 32 bits.
class TasCombinationAnalysis final {
public:
    static constexpr qint64 MarkAbove = 2147483647;

    struct Row {
        QString Rule;       // "Op_<k>", "N/A" (no rule), "Total"
        QString TotalCases; // value count, "Disabled", or the product / "N/A"
        QString Min;
        QString Max;
        // Rule rows: the rule of this row (1-based among the rows that are
        // rules, the results table's Op_<k>) and its value count; 0 when
        // the row is no rule or its rule is switched off.
        int RuleNumber = 0;
        qint64 ValueCount = 0;
    };

    struct Result {
        QVector<Row> Rows; // one per grid row, then the "Total" row
        qint64 Product = 1;
        bool Overflow = false;
        // The "Total" row is marked (the product is above MarkAbove).
        bool Marked = false;
    };

    // rules: one entry per row of the rules grid, empty for a row that makes
    // no rule. Rows are named Op_<k> by their place in the grid.
    static Result Analyze(const QVector<std::optional<TOptimizationSetupItem>>& rules, const TasValueFormat& format);
};
