#include "run/lostcases.h"

namespace {

// The unit separator appears in no value text.
QString keyOf(const TOptimizationStateArray& values)
{
    return values.join(QChar(0x1f));
}

} // namespace

bool TasLostCases::NoteFailure(const TOptimizationStateArray& values)
{
    const QString key = keyOf(values);
    if (!m_failedOnce.contains(key)) {
        m_failedOnce.insert(key);
        return true;
    }
    m_failedOnce.remove(key);
    ++m_lost;
    return false;
}

void TasLostCases::Clear()
{
    m_failedOnce.clear();
    m_lost = 0;
}

QString TasLostCases::Describe(const TOptimizationStateArray& values)
{
    return values.join(QStringLiteral(", "));
}
