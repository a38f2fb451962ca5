/*
 * Picks the grid columns to export by walking the display order, skipping any index outside the
 * field list.
 */
#include "results/exporttable.h"

#include "results/resultschema.h"
#include "results/statlookup.h"

QVector<int> TasExportTable::ExportedColumns(const QStringList& fields, const QVector<int>& displayOrder,
                                             const TasStatLookup* lookup)
{
    QVector<int> columns;
    for (int column : displayOrder) {
        if (column < 0 || column >= fields.size())
            continue;
        const QString& field = fields[column];
        // A field with a positive RuleNumberOf, or named ID in any letter case, is always kept.
        // Any other field is dropped only when the lookup has an entry for it that is not Visible.
        const bool statistic = TasResultSchema::RuleNumberOf(field) <= 0
            && field.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0;
        const TasStatLookup::Entry* entry = statistic && lookup ? lookup->Find(field) : nullptr;
        if (!entry || entry->Visible)
            columns << column;
    }
    return columns;
}
