/*
 * Tracks refused rule values per rule and value text, and losses in a row for one rule, so that
 * the run can stop at a value it cannot compute.
 */
#include "run/refusedvalues.h"

bool TasRefusedValues::NoteRefusal(int rule, const QString& value, const void* node, const QList<const void*>& working)
{
    // The unit separator appears in no value text.
    Refusal& refusal = m_refused[QString::number(rule) + QChar(0x1f) + value];
    refusal.Nodes.insert(node);
    ++refusal.Count;
    // A single refusal never stops the run. With an empty working list, a second refusal does.
    if (refusal.Count < 2)
        return false;
    for (const void* other : working)
        if (!refusal.Nodes.contains(other))
            return false;
    return true;
}

bool TasRefusedValues::NoteLost(int rule)
{
    // Rule 2 lost three times gives 1, 2, 3 and true; a loss for rule 5 restarts at 1; -1 resets
    // to 0.
    if (rule < 0 || rule != m_lostRule) {
        m_lostRule = rule;
        m_lostInARow = rule < 0 ? 0 : 1;
    } else {
        ++m_lostInARow;
    }
    return rule >= 0 && m_lostInARow >= LostInARow;
}

void TasRefusedValues::NoteStored()
{
    m_lostRule = -1;
    m_lostInARow = 0;
}

void TasRefusedValues::Clear()
{
    m_refused.clear();
    m_lostRule = -1;
    m_lostInARow = 0;
}
