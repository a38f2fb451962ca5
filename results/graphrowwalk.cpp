/*
 * Runs a statement through one cursor and hands each row to a callback as rule texts, a numeric
 * value and an ID. One view and one text buffer are reused for every row, so a visitor must copy
 * whatever it keeps.
 */
#include "results/graphrowwalk.h"

#include "results/resultcursor.h"
#include "results/resultsdatabase.h"

#include <QVector>

TasGraphRowWalk::Outcome TasGraphRowWalk::Walk(TasResultsDatabase& database, const QString& sql,
                                               const QVector<int>& rules, const QString& valueField,
                                               const Visit& visit, QString* error)
{
    std::unique_ptr<TasResultCursor> cursor = database.OpenQuery(sql, error);
    if (!cursor)
        return Outcome::Failed;
    const int valueColumn = cursor->ColumnIndex(valueField);
    if (valueColumn < 0)
        return Outcome::NoValueColumn;
    QVector<int> columns;
    for (int k : rules) {
        // Rule k falls back to column k only when no Op_k column exists and k is below the column
        // count. Otherwise its column is -1 and its text empty.
        int column = cursor->ColumnIndex(QStringLiteral("Op_%1").arg(k));
        if (column < 0)
            column = k < cursor->ColumnCount() ? k : -1;
        columns.append(column);
    }
    const int idColumn = cursor->ColumnIndex(QStringLiteral("ID"));

    QVector<QString> texts(columns.size());
    TasGraphRowView row;
    // RuleTexts points into texts, which is sized once and only has its elements reassigned for
    // each row.
    row.RuleTexts = texts.constData();
    while (cursor->Next()) {
        for (int i = 0; i < columns.size(); ++i)
            texts[i] = columns[i] >= 0 ? cursor->Text(columns[i]) : QString();
        bool ok = false;
        row.Value = cursor->Real(valueColumn, &ok);
        if (!ok)
            row.Value = 0;
        // Without an ID column every row gets Id -1.
        row.Id = idColumn >= 0 ? cursor->Int64(idColumn) : -1;
        visit(row);
    }
    // A cursor error after the loop makes the walk Failed, even when some rows were already
    // visited.
    if (!cursor->ErrorString().isEmpty()) {
        if (error)
            *error = cursor->ErrorString();
        return Outcome::Failed;
    }
    return Outcome::Done;
}
