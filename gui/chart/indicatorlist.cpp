#include "gui/chart/indicatorlist.h"

void TasIndicatorList::Clear()
{
    m_fullNames.clear();
    m_listed.clear();
}

void TasIndicatorList::AppendNamed(const QString& name, bool listed)
{
    if (listed)
        m_listed.append(int(m_fullNames.size()));
    m_fullNames.append(name);
}

void TasIndicatorList::AppendUnreadable()
{
    m_fullNames.append(ErrorName());
}

QStringList TasIndicatorList::ListedNames() const
{
    QStringList names;
    names.reserve(m_listed.size());
    for (int index : m_listed)
        names.append(m_fullNames.at(index));
    return names;
}

int TasIndicatorList::IndexOfListed(int row) const
{
    return row >= 0 && row < m_listed.size() ? m_listed.at(row) : -1;
}

QString TasIndicatorList::SystemTextOfListed(int row) const
{
    const int index = IndexOfListed(row);
    // The row, not the name, picks the indicator: two indicators of one
    // chart may carry the same name, and the user means the one clicked.
    return index < 0 ? QString() : SystemText(index, m_fullNames.at(index));
}

QString TasIndicatorList::SystemText(int index, const QString& name)
{
    return QLatin1Char('[') + QString::number(index) + QStringLiteral("] ") + name;
}
