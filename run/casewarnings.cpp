/*
 * Turns each collected case's warning texts into run log lines: each distinct text is told once
 * with that case's values, up to MaxReasons texts, and Clear starts a new run.
 */
#include "run/casewarnings.h"

#include "run/lostcases.h"

QStringList TasCaseWarnings::Note(const QStringList& warnings, const TOptimizationStateArray& values)
{
    QStringList lines;
    for (const QString& warning : warnings) {
        if (m_full || m_told.contains(warning))
            continue;
        // The cap line is told once; m_full then skips every later warning.
        if (m_told.size() >= MaxReasons) {
            m_full = true;
            lines << QStringLiteral("The nodes gave more than %1 reasons why cases can never trade; further ones "
                                    "are not told in this run")
                         .arg(MaxReasons);
            continue;
        }
        m_told.insert(warning);
        lines << warning + QStringLiteral(" (first case: ") + TasLostCases::Describe(values) + QLatin1Char(')');
    }
    return lines;
}

void TasCaseWarnings::Clear()
{
    m_told.clear();
    m_full = false;
}
