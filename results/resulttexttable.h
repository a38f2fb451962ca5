#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TasResultsDatabase;

// The rows of a read-only query over the results as texts, for a table
// printed as text. Numbers::AsGrids gives every cell as the result grids
// show it (TasResultTableModel): statistics with the decimals of the
// statistics visual options (counts start with none), fractions of computed
// columns with two, in the results' locale; ID, rule values and whole
// numbers in their display form. Numbers::Full keeps every value as the
// database holds it, for files that other programs read.
class TasResultTextTable final {
public:
    enum class Numbers { AsGrids, Full };

    // Returns false (and sets error) when the statement does not run or its
    // rows cannot be read; the table is then left empty.
    bool Read(TasResultsDatabase& database, const QString& sql, Numbers numbers, QString* error = nullptr);

    const QStringList& Columns() const { return m_columns; }
    const QVector<QStringList>& Rows() const { return m_rows; }

private:
    QStringList m_columns;
    QVector<QStringList> m_rows;
};
