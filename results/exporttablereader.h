#pragma once

#include "results/exporttable.h"

#include <memory>

class TasResultCursor;
class TasResultsDatabase;

// Reads the rows of a result grid's statement into an export table a step
// at a time, so that the window can show its progress and stay responsive
// over a large table. The texts are the plain values (display form of the
// user's locale, without a statistic's decimals); NULL becomes empty text.
//
// When the database closes midway (a project closed, the results
// restructured) the read fails rather than give a table cut short. Main
// thread, like the database.
class TasExportTableReader final {
public:
    TasExportTableReader();
    ~TasExportTableReader();

    // Opens sql on the database; columns are the statement's columns to
    // export (in their order) and headings their headings. expectedRows is
    // what the progress is measured against (0 when unknown). False with
    // *error when the statement cannot be opened.
    bool Open(TasResultsDatabase& database, const QString& sql, const QVector<int>& columns,
              const QStringList& headings, qint64 expectedRows, QString* error = nullptr);
    // Reads at most maxRows more rows. Returns true while there are more to
    // read; false at the end or on a failure (Failed() tells).
    bool Step(int maxRows);

    bool Failed() const { return !m_error.isEmpty(); }
    QString ErrorString() const { return m_error; }
    qint64 RowsRead() const { return m_table.RowCount(); }
    qint64 ExpectedRows() const { return m_expected; }
    // The table read so far; take it once Step() has returned false
    // without a failure.
    TasExportTable TakeTable() { return std::move(m_table); }

private:
    std::unique_ptr<TasResultCursor> m_cursor;
    QVector<int> m_columns;
    TasExportTable m_table;
    qint64 m_expected = 0;
    QString m_error;
    bool m_done = false;
};
