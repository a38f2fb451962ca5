/*
 * Writes and reads an Advance Query's settings as keys under the owner's prefix; Save and Load use
 * the same three key names in the same order, so whatever Save writes, Load reads back into the
 * same field.
 */
#include "results/advancequerysettings.h"

#include "project/keyvaluelist.h"
#include "project/keyvaluereader.h"

void TasAdvanceQuerySettings::Save(TasKeyValueList& list, const QString& prefix) const
{
    list.SetBool(prefix + QStringLiteral("AdvQuery_AutoUpdate"), AutoUpdate);
    list.SaveListBlock(StoredSql, prefix + QStringLiteral("AdvQuerySQL_"));
    Table.Save(list, prefix + QStringLiteral("AdvQueryTable_"));
}

void TasAdvanceQuerySettings::Load(const TasKeyValueReader& list, const QString& prefix)
{
    AutoUpdate = KeyValue::ReadBool(list, prefix + QStringLiteral("AdvQuery_AutoUpdate"));
    StoredSql = KeyValue::LoadListBlock(list, prefix + QStringLiteral("AdvQuerySQL_"));
    Table.Load(list, prefix + QStringLiteral("AdvQueryTable_"));
}
