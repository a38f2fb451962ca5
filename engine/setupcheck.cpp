/*
 * Finds the first reason a setup may not run: the chosen strategy's sizing values first, then each
 * enabled rule in row order through TasRuleCheck, giving its message or an empty string.
 */
#include "engine/setupcheck.h"

#include "engine/rulecheck.h"
#include "engine/rulesequence.h"

namespace {

// Empty when value reaches minimum; otherwise a message with the field, the minimum and the actual
// value.
QString atLeast(const char* field, qint64 value, qint64 minimum)
{
    if (value >= minimum)
        return {};
    return QStringLiteral("%1 must be at least %2 (it is %3)").arg(QLatin1String(field)).arg(minimum).arg(value);
}

} // namespace

QString TasSetupCheck::StrategyProblem(const TOptimizationSetupObject& setup, const QLocale& locale)
{
    switch (setup.Strategy) {
    case stMonteCarlo:
        return atLeast("Monte Carlo \"Samples\"", setup.MCSize, 1);
    case stHybrid:
        return atLeast("Hybrid \"Samples\"", setup.HybridSize, 1);
    case stSmartSearch: {
        // Written as the negation of the range test so a coverage that compares false both ways,
        // such as NaN, is refused too; it is shown with 15 significant digits in the locale.
        if (!(setup.SmartCoverage > 0 && setup.SmartCoverage <= 100))
            return QStringLiteral("Smart Search \"Coverage\" must be above 0 and at most 100 % (it is %1)")
                .arg(locale.toString(setup.SmartCoverage, 'g', 15));
        // Depth, neighbour and picks are checked in that order and the first failure is reported.
        for (QString problem : {atLeast("Smart Search \"Depth\"", setup.SmartDepth, 1),
                                atLeast("Smart Search \"Neighbour\"", setup.SmartNeighbour, 1),
                                atLeast("Smart Search \"Picks\"", setup.SmartPicks, 1)}) {
            if (!problem.isEmpty())
                return problem;
        }
        return {};
    }
    default:
        return {};
    }
}

QString TasSetupCheck::Problem(const TOptimizationSetupObject& setup, const TasValueFormat& format)
{
    if (QString problem = StrategyProblem(setup, format.Locale()); !problem.isEmpty())
        return problem;
    const TasRuleCheck check(format);
    for (int i = 0; i < setup.ItemCount(); ++i) {
        const TOptimizationSetupItem& rule = *setup.Item(i);
        if (!rule.Enable)
            continue;
        // The same text serves as the rule name and as the range label the check falls back on.
        const QString name = QStringLiteral("Rule %1 (%2)").arg(i + 1).arg(rule.Signature());
        const TasRuleCheck::Result r = check.Check(rule, name, name);
        if (r.Passed)
            continue;
        // A range that yields no value is told as the verification tells it.
        if (!r.Unreadable && TasRuleSequence(rule, format).ValueCount() <= 0)
            return QStringLiteral("Rule %1 has zero combination.").arg(i + 1);
        return r.Message;
    }
    return {};
}
