/*
 * Adapts TasResultsDatabase to the engine's TasRunResults interface by forwarding each call to the
 * database it holds by reference. Reads that go through a query first commit pending rows, so that
 * rows stored by StoreResult are seen. RowCount, LastResultId and CheckQuery check whether a
 * database is open before they query it.
 */
#include "results/databaseresultsstore.h"

#include "results/resultcursor.h"
#include "results/resultsdatabase.h"

TasDatabaseResultsStore::TasDatabaseResultsStore(TasResultsDatabase& database)
    : m_database(database)
{
}

bool TasDatabaseResultsStore::FindCase(const QStringList& values, bool& found, qint64& id)
{
    return m_database.FindCase(values, found, id);
}

bool TasDatabaseResultsStore::VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit)
{
    // The ranking reads through its own connection, which sees committed
    // rows only.
    m_database.CommitPending();
    std::unique_ptr<TasResultCursor> cursor = m_database.OpenQuery(sql);
    if (!cursor)
        return false;
    // A missing ID column, or a value that does not read as an integer, gives the row id -1. A
    // missing Op_<k> column gives an empty string in its place, so values always has ruleCount
    // entries.
    const int idColumn = cursor->ColumnIndex(QStringLiteral("ID"));
    QVector<int> ruleColumns;
    for (int k = 1; k <= ruleCount; ++k)
        ruleColumns.append(cursor->ColumnIndex(QStringLiteral("Op_%1").arg(k)));
    while (cursor->Next()) {
        bool ok = false;
        qint64 id = idColumn >= 0 ? cursor->Int64(idColumn, &ok) : -1;
        if (!ok)
            id = -1;
        QStringList values;
        for (int column : ruleColumns)
            values.append(column >= 0 ? cursor->Text(column) : QString());
        // A visitor that returns false ends the walk early, and the walk still counts as a
        // success.
        if (!visit(id, values))
            break;
    }
    return true;
}

qint64 TasDatabaseResultsStore::LastResultId()
{
    m_database.CommitPending();
    return m_database.IsOpen() ? m_database.LastResultId() : -1;
}

TasStoreOutcome TasDatabaseResultsStore::StoreResult(const QStringList& values, const QVector<TasStatRecord>& stats,
                                                     const QVector<TasStatRecord>* walkForward)
{
    return m_database.StoreResult(values, stats, walkForward);
}

bool TasDatabaseResultsStore::IsConnected()
{
    return m_database.IsOpen();
}

qint64 TasDatabaseResultsStore::RowCount()
{
    if (!m_database.IsOpen())
        return 0;
    m_database.CommitPending();
    QStringList columns;
    QVector<QStringList> rows;
    // A failed count query reads as 0 rows rather than as an error.
    if (!m_database.Query(QStringLiteral("Select Count(*) From OpResult"), columns, rows) || rows.isEmpty())
        return 0;
    return rows.first().value(0).toLongLong();
}

void TasDatabaseResultsStore::DiscardResults()
{
    m_database.DiscardResults();
}

void TasDatabaseResultsStore::RefreshResultsTable()
{
    m_database.RefreshResultsTable();
}

bool TasDatabaseResultsStore::CommitPending()
{
    return m_database.CommitPending();
}

bool TasDatabaseResultsStore::CheckQuery(const QString& sql, QString* error)
{
    // With no database open there is nothing to check the statement against, so it is accepted.
    if (!m_database.IsOpen())
        return true;
    m_database.CommitPending();
    return m_database.OpenQuery(sql, error) != nullptr;
}
