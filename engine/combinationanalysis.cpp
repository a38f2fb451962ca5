/*
 * Builds the search-space table of the rules grid in a single pass. Each row is filled in, and the
 * value counts of enabled rules are folded into a checked 64-bit product, which is shown in the
 * appended Total row.
 */
#include "engine/combinationanalysis.h"

#include "engine/casecount.h"
#include "engine/rulesequence.h"

TasCombinationAnalysis::Result TasCombinationAnalysis::Analyze(
    const QVector<std::optional<TOptimizationSetupItem>>& rules, const TasValueFormat& format)
{
    Result result;
    result.Rows.reserve(rules.size() + 1);
    int ruleNumber = 0;
    for (qsizetype k = 0; k < rules.size(); ++k) {
        Row row;
        const std::optional<TOptimizationSetupItem>& rule = rules[k];
        if (!rule) {
            row.Rule = QStringLiteral("N/A");
            result.Rows.append(row);
            continue;
        }
        // Disabled rules are numbered too. The row name follows the grid place: the rows rule,
        // none, rule become Op_1, N/A and Op_3, with RuleNumber 1 and 2.
        ++ruleNumber;
        row.Rule = QStringLiteral("Op_") + QString::number(k + 1);
        if (!rule->Enable) {
            row.TotalCases = QStringLiteral("Disabled");
            result.Rows.append(row);
            continue;
        }
        const TasRuleSequence sequence(*rule, format);
        const qint64 n = sequence.ValueCount();
        row.RuleNumber = ruleNumber;
        row.ValueCount = n;
        row.TotalCases = QString::number(n);
        row.Min = sequence.FirstValue();
        row.Max = sequence.ValueAt(n - 1);
        // A count of 1 or less does not change the product. Once the product has overflowed, it is
        // left as it stands and no further rule is multiplied in.
        if (n > 1 && !result.Overflow)
            result.Overflow = !CaseCount::Multiply(result.Product, n, result.Product);
        result.Rows.append(row);
    }
    Row total;
    total.Rule = QStringLiteral("Total");
    const bool shown = !result.Overflow && result.Product > 1;
    total.TotalCases = shown ? QString::number(result.Product) : QStringLiteral("N/A");
    result.Marked = shown && result.Product > MarkAbove;
    result.Rows.append(total);
    return result;
}
