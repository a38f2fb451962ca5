/*
 * Keeps report window geometry and a family's window list as flat key/value pairs. Write and Read
 * mirror each other: a count key, then for each window a numbered prefix holding a Type key plus
 * whatever the caller's callback writes or reads.
 */
#include "results/reportwindowkeys.h"

#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"

#include <QStringList>

void TasReportWindowGeometry::Save(TasKeyValueList& list, const QString& prefix) const
{
    list.SetInt(prefix + QStringLiteral("WindowLeft"), Left);
    list.SetInt(prefix + QStringLiteral("WindowTop"), Top);
    list.SetInt(prefix + QStringLiteral("WindowWidth"), Width);
    list.SetInt(prefix + QStringLiteral("WindowHeight"), Height);
}

void TasReportWindowGeometry::Load(const TasKeyValueReader& list, const QString& prefix)
{
    Left = KeyValue::ReadInt(list, prefix + QStringLiteral("WindowLeft"), 0);
    Top = KeyValue::ReadInt(list, prefix + QStringLiteral("WindowTop"), 0);
    // Negative stored sizes are clamped to 0.
    Width = std::max(0, KeyValue::ReadInt(list, prefix + QStringLiteral("WindowWidth"), 0));
    Height = std::max(0, KeyValue::ReadInt(list, prefix + QStringLiteral("WindowHeight"), 0));
}

void TasReportWindowKeys::Write(TasKeyValueList& list, const QString& countKey, const QString& itemPrefix,
                                const QStringList& types, const std::function<void(int, const QString&)>& save)
{
    // The count is the number of types, so save runs once per type with its index.
    list.SetInt(countKey, types.size());
    for (int i = 0; i < types.size(); ++i) {
        // For example, itemPrefix "Graphs_" and i = 2 give "Graphs_2_".
        const QString prefix = itemPrefix + QString::number(i) + QLatin1Char('_');
        list.SetValue(prefix + QStringLiteral("Type"), types[i]);
        save(i, prefix);
    }
}

void TasReportWindowKeys::Read(const TasKeyValueReader& list, const QString& countKey, const QString& itemPrefix,
                               const std::function<void(const QString&, const QString&)>& open)
{
    // The stored count is capped at the list's key count, so an oversized count cannot drive a
    // long loop. A missing count reads as 0 and opens nothing.
    const int count = std::min(KeyValue::ReadInt(list, countKey, 0), list.KeyCount());
    for (int i = 0; i < count; ++i) {
        const QString prefix = itemPrefix + QString::number(i) + QLatin1Char('_');
        // open receives the stored type as read, even when it is empty.
        open(list.Get(prefix + QStringLiteral("Type")), prefix);
    }
}
