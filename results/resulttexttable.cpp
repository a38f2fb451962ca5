#include "results/resulttexttable.h"

#include "results/resultsdatabase.h"
#include "results/resulttablemodel.h"
#include "results/statlookup.h"

bool TasResultTextTable::Read(TasResultsDatabase& database, const QString& sql, Numbers numbers, QString* error)
{
    m_columns.clear();
    m_rows.clear();
    if (numbers == Numbers::Full)
        return database.Query(sql, m_columns, m_rows, error);

    // The grids' own model, so that every cell reads as a grid shows it:
    // statistics with the decimals of the visual options, computed fractions
    // with a statistic's default decimals, everything else as it is.
    TasStatLookup lookup;
    lookup.Rebuild(database.StatVisibility());
    TasResultTableModel model;
    model.SetLookup(&lookup);
    model.SetLocale(database.ValueFormat().Locale());
    if (!model.SetQuery(&database, sql)) {
        if (error)
            *error = model.ErrorString();
        return false;
    }
    QVector<QStringList> rows;
    rows.reserve(int(qMin<qint64>(model.TotalRows(), 1 << 16)));
    // A window that cannot be read closes the source, which says why.
    for (int row = 0; row < model.TotalRows() && model.Source().ErrorString().isEmpty(); ++row)
        rows.append(model.RowTexts(row));
    if (!model.Source().ErrorString().isEmpty()) {
        if (error)
            *error = model.Source().ErrorString();
        return false;
    }
    m_columns = model.FieldNames();
    m_rows = std::move(rows);
    return true;
}
