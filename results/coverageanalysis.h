#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QString>
#include <QVector>

class TasResultsDatabase;

// How much of each rule's values the results already hold: for rule k the
// share of the values it expands to that appear in the column Op_<k> of
// the results table. Shows where a run has been and where not (a Monte
// Carlo run leaves gaps, an interrupted Brute Force run covers the first
// values of the last rules only).
//
// A rule with more than MaxValues values is not measured: listing them
// would take longer than the answer is worth.
class TasCoverageAnalysis final {
public:
    static constexpr qint64 MaxValues = 1000000;

    struct Coverage {
        bool Measured = false; // false: disabled, no values, too many values, no column
        qint64 Present = 0;
        qint64 Values = 0;
        // The share in per cent, 0 ... 100.
        double Percent() const { return Values > 0 ? 100.0 * double(Present) / double(Values) : 0.0; }
    };

    // rules in rule order (the results table's Op_1, Op_2, ...). Returns
    // false and sets error when the results cannot be read; a rule beyond
    // the table's rule columns is left unmeasured.
    static bool Analyze(TasResultsDatabase& database, const QVector<TOptimizationSetupItem>& rules,
                        const TasValueFormat& format, QVector<Coverage>& coverage, QString* error = nullptr);

    // "75.0 % (3 of 4)" in the locale; empty when not measured, "N/A" when
    // the rule has too many values to measure.
    static QString Text(const Coverage& coverage, const QLocale& locale);
};
