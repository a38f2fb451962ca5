/*
 * For each rule, expands the values it stands for through a rule sequence, reads the distinct
 * values its results column holds, and counts how many of the expanded values appear there; Text
 * then turns that count into a display string. Analyze writes one entry per rule, so a skipped
 * rule keeps its default, unmeasured entry.
 */
#include "results/coverageanalysis.h"

#include "engine/rulesequence.h"
#include "results/resultsdatabase.h"
#include "results/resultschema.h"

#include <QSet>

bool TasCoverageAnalysis::Analyze(TasResultsDatabase& database, const QVector<TOptimizationSetupItem>& rules,
                                  const TasValueFormat& format, QVector<Coverage>& coverage, QString* error)
{
    // Sized before any check, so even a failed call leaves one default entry per rule.
    coverage = QVector<Coverage>(rules.size());
    if (!database.IsOpen()) {
        if (error)
            *error = QStringLiteral("There are no results to compare the rules with.");
        return false;
    }
    const int columns = database.Schema().RuleCount();
    for (int k = 0; k < rules.size(); ++k) {
        Coverage& entry = coverage[k];
        const TasRuleSequence sequence(rules[k], format);
        entry.Values = sequence.ValueCount();
        // Rule k is stored in column Op_<k+1>, so with 3 rule columns the rule at k = 3 lies past
        // the table and stays unmeasured.
        if (!rules[k].Enable || entry.Values <= 0 || k + 1 > columns)
            continue;
        if (entry.Values > MaxValues) {
            entry.Measured = false;
            continue;
        }
        QStringList names;
        QVector<QStringList> present;
        const QString column = TasResultSchema::RuleColumnName(k + 1);
        if (!database.Query(QStringLiteral("Select Distinct ") + column + QStringLiteral(" From OpResult"), names,
                            present, error))
            return false;
        QSet<QString> recorded;
        recorded.reserve(present.size());
        for (const QStringList& row : std::as_const(present))
            if (!row.isEmpty())
                recorded.insert(row[0]);
        // Each match is removed from the set, so a value the sequence yields twice is counted
        // once, and the loop stops early once every recorded value has been found.
        for (qint64 i = 0; i < entry.Values && !recorded.isEmpty(); ++i)
            if (recorded.remove(sequence.ValueAt(i)))
                ++entry.Present;
        entry.Measured = true;
    }
    return true;
}

QString TasCoverageAnalysis::Text(const Coverage& coverage, const QLocale& locale)
{
    if (!coverage.Measured)
        return coverage.Values > MaxValues ? QStringLiteral("N/A") : QString();
    return locale.toString(coverage.Percent(), 'f', 1) + QStringLiteral(" % (") + QString::number(coverage.Present)
        + QStringLiteral(" of ") + QString::number(coverage.Values) + QStringLiteral(")");
}
