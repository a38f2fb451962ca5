#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TasStatLookup;

// One cell of an exported table: its text and, for a value the database
// holds as a number, the number, so that a spreadsheet gets a number.
struct TasExportCell {
    QString Text;
    double Number = 0.0;
    bool IsNumber = false;

    friend bool operator==(const TasExportCell&, const TasExportCell&) = default;
};

// A snapshot of a result grid to leave the program: a heading row and
// every row of the grid's statement, restricted to the columns shown.
// Taken on the main thread; a copy belongs to whoever writes it.
struct TasExportTable {
    QStringList Headings;
    QVector<QVector<TasExportCell>> Rows;

    int ColumnCount() const { return int(Headings.size()); }
    // Rows of data, without the heading row.
    qint64 RowCount() const { return Rows.size(); }

    // The columns of a grid that are exported, in the grid's display order:
    // every column that is no statistic's (ID, the rules' Op_<k>, columns of
    // the user's SQL) and every statistic column the visual options show.
    // fields: the grid's field names by logical column; displayOrder: the
    // logical columns in the order they are shown (all of them).
    static QVector<int> ExportedColumns(const QStringList& fields, const QVector<int>& displayOrder,
                                        const TasStatLookup* lookup);
};
