#include "run/lostcases.h"

namespace {

// The unit separator appears in no value text.
QString keyOf(const TOptimizationStateArray& values)
{
    return values.join(QChar(0x1f));
}

} // namespace

bool TasLostCases::NoteFailure(const TOptimizationStateArray& values, const TOptimizationStateObject* node)
{
    const QString key = keyOf(values);
    if (!m_failedOnce.contains(key)) {
        m_failedOnce.insert(key, node);
        return true;
    }
    m_failedOnce.remove(key);
    ++m_lost;
    return false;
}

bool TasLostCases::NoteChartChange(const TOptimizationStateArray& values)
{
    // Enough for two optimizers taking turns on one chart; a chart that
    // never holds still cannot keep a case going round for ever.
    constexpr int MaxChartChanges = 8;
    const QString key = keyOf(values);
    int& changes = m_chartChanges[key];
    if (++changes <= MaxChartChanges)
        return true;
    m_chartChanges.remove(key);
    return false;
}

bool TasLostCases::MayTake(const TOptimizationStateArray& values, const TOptimizationStateObject* node) const
{
    if (m_failedOnce.isEmpty())
        return true;
    const auto it = m_failedOnce.constFind(keyOf(values));
    return it == m_failedOnce.constEnd() || it.value() != node;
}

void TasLostCases::ForgetNodes()
{
    for (auto it = m_failedOnce.begin(); it != m_failedOnce.end(); ++it)
        it.value() = nullptr;
}

void TasLostCases::Clear()
{
    m_failedOnce.clear();
    m_chartChanges.clear();
    m_lost = 0;
}

QString TasLostCases::Describe(const TOptimizationStateArray& values)
{
    return values.join(QStringLiteral(", "));
}
