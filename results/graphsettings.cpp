/*
 * Keeps the graph choices a project stores and small helpers for a graph's lists. Load reads each
 * key under the prefix, passes the style code through NormalStyle and sets the pending mark. Take
 * hands out a copy with the mark cleared and clears it here as well. Save writes this object's
 * values while they are pending, else the caller's current ones. The TasGraphChoices functions
 * hold no state.
 */
#include "results/graphsettings.h"

#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"
#include "results/statlookup.h"

int TasGraphSettings::NormalStyle(int code) const
{
    // 2D and 3D both use code 2 for Scatter, so the mode decides which set a code belongs to. For
    // example, -1, the default when Style is missing, gives Line2D in 2D and HeatMap3D in 3D.
    if (m_threeD)
        return code == Surface3D || code == Scatter3D ? code : HeatMap3D;
    return code == Scatter2D || code == Combined2D ? code : Line2D;
}

TasGraphSettings TasGraphSettings::Take()
{
    TasGraphSettings taken = *this;
    taken.m_pending = false;
    m_pending = false;
    return taken;
}

void TasGraphSettings::Save(TasKeyValueList& list, const QString& prefix, const TasGraphSettings& current) const
{
    // Loaded values that have not reached the controls yet are written back unchanged.
    const TasGraphSettings& s = m_pending ? *this : current;
    list.SetValue(prefix + QStringLiteral("SelectedQuery"), s.SelectedQuery);
    list.SetInt(prefix + QStringLiteral("Style"), s.Style);
    list.SetValue(prefix + QStringLiteral("XField"), s.XField);
    list.SetValue(prefix + QStringLiteral("YField"), s.YField);
    if (m_threeD)
        list.SetValue(prefix + QStringLiteral("ZField"), s.ZField);
    list.SetValue(prefix + QStringLiteral("Repeat"), s.Repeat);
}

void TasGraphSettings::Load(const TasKeyValueReader& list, const QString& prefix)
{
    SelectedQuery = list.Get(prefix + QStringLiteral("SelectedQuery"));
    Style = NormalStyle(KeyValue::ReadInt(list, prefix + QStringLiteral("Style"), -1));
    XField = list.Get(prefix + QStringLiteral("XField"));
    YField = list.Get(prefix + QStringLiteral("YField"));
    ZField = m_threeD ? list.Get(prefix + QStringLiteral("ZField")) : QString();
    Repeat = list.Get(prefix + QStringLiteral("Repeat"));
    m_pending = true;
}

QStringList TasGraphChoices::RuleItems(const QStringList& aliases)
{
    QStringList items;
    for (int k = 0; k < aliases.size(); ++k)
        items << (aliases[k].trimmed().isEmpty() ? QStringLiteral("Op_%1").arg(k + 1) : aliases[k]);
    return items;
}

QStringList TasGraphChoices::VisibleColumns(const TasStatLookup& lookup)
{
    QStringList columns;
    for (int i = 0; i < lookup.Count(); ++i)
        if (lookup.At(i).Visible)
            columns << lookup.At(i).ColumnName;
    return columns;
}

int TasGraphChoices::DistinctY(int x, int y, int count)
{
    if (x != y || count < 2)
        return y;
    // For example, x = y = 3 with count 4 wraps to rule 0.
    return x + 1 < count ? x + 1 : 0;
}

int TasGraphChoices::IndexOrFirst(const QStringList& texts, const QString& text)
{
    if (texts.isEmpty())
        return -1;
    // The match is exact and case-sensitive.
    const int i = int(texts.indexOf(text));
    return i >= 0 ? i : 0;
}
