/*
 * Writes and reads the Quick Query options as key/value pairs under a prefix the caller gives, and
 * passes the grid layout to TDBGridVisualSnapshot under prefix + ERankingTable_.
 */
#include "results/quickquerysettings.h"

#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"

int TasQuickQuerySettings::ReadLimit(const QString& text)
{
    int value = DefaultLimit;
    // Any text that does not parse returns DefaultLimit; for example, "abc" gives 100.
    return KeyValue::ParseInt(text, value) ? value : DefaultLimit;
}

void TasQuickQuerySettings::Save(TasKeyValueList& list, const QString& prefix) const
{
    list.SetBool(prefix + QStringLiteral("ERanking_LimitRec"), LimitRecords);
    list.SetInt(prefix + QStringLiteral("ERanking_LimitRecValue"), LimitValue);
    list.SetBool(prefix + QStringLiteral("ERanking_AutoUpdate"), AutoUpdate);
    Table.Save(list, prefix + QStringLiteral("ERankingTable_"));
}

void TasQuickQuerySettings::Load(const TasKeyValueReader& list, const QString& prefix)
{
    LimitRecords = KeyValue::ReadBool(list, prefix + QStringLiteral("ERanking_LimitRec"));
    LimitValue = KeyValue::ReadInt(list, prefix + QStringLiteral("ERanking_LimitRecValue"), DefaultLimit);
    // Auto update is on unless the project says otherwise.
    const QString autoUpdate = list.Get(prefix + QStringLiteral("ERanking_AutoUpdate"));
    // Only an empty or missing value or "1" turns it on; "0" or any other text turns it off.
    AutoUpdate = autoUpdate.isEmpty() || autoUpdate == QLatin1String("1");
    Table.Load(list, prefix + QStringLiteral("ERankingTable_"));
}
