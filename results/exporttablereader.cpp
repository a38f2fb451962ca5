/*
 * Reads an export table from a results query in steps. Open resets all state, opens a cursor and
 * checks the requested columns against it. Each Step then copies up to maxRows rows into the
 * table. The cursor is dropped at the end or on failure, so any later Step returns false; the
 * error string left behind is what Failed reports.
 */
#include "results/exporttablereader.h"

#include "results/resultsdatabase.h"

#include <sqlite3.h>

TasExportTableReader::TasExportTableReader() = default;
TasExportTableReader::~TasExportTableReader() = default;

bool TasExportTableReader::Open(TasResultsDatabase& database, const QString& sql, const QVector<int>& columns,
                                const QStringList& headings, qint64 expectedRows, QString* error)
{
    // Every member is reset first, so one reader can be opened again without an earlier table or
    // error remaining.
    m_table = TasExportTable();
    m_error.clear();
    m_done = false;
    m_columns = columns;
    m_expected = qMax<qint64>(0, expectedRows);
    m_cursor = database.OpenQuery(sql, &m_error);
    if (!m_cursor) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The results cannot be read.");
        if (error)
            *error = m_error;
        return false;
    }
    // Columns are checked before any row is read. One out of range drops the cursor, so Step
    // returns false at once.
    for (int column : columns)
        if (column < 0 || column >= m_cursor->ColumnCount()) {
            m_error = QStringLiteral("The table to export no longer has the columns shown.");
            m_cursor.reset();
            if (error)
                *error = m_error;
            return false;
        }
    m_table.Headings = headings;
    return true;
}

bool TasExportTableReader::Step(int maxRows)
{
    if (!m_cursor || m_done)
        return false;
    for (int n = 0; n < maxRows; ++n) {
        if (!m_cursor->Next()) {
            m_done = true;
            // Next returning false alone is the normal end. Only a closed cursor or a cursor error
            // marks a failure, with a fallback message when the cursor gave no text.
            if (m_cursor->IsClosed() || !m_cursor->ErrorString().isEmpty())
                m_error = m_cursor->ErrorString().isEmpty()
                    ? QStringLiteral("The results were closed while they were being exported.")
                    : m_cursor->ErrorString();
            m_cursor.reset();
            return false;
        }
        QVector<TasExportCell> row;
        row.reserve(m_columns.size());
        for (int column : std::as_const(m_columns)) {
            TasExportCell cell;
            cell.Text = m_cursor->Text(column);
            const int type = m_cursor->Type(column);
            // Only integer and real storage types get a number, and only when Real reads it. A
            // text that looks numeric stays text only.
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                bool ok = false;
                cell.Number = m_cursor->Real(column, &ok);
                cell.IsNumber = ok;
            }
            row.append(std::move(cell));
        }
        m_table.Rows.append(std::move(row));
    }
    return true;
}
