#pragma once

#include "results/exporttable.h"

#include <QString>

// An export table as a spreadsheet file (.xlsx, through libxlsxwriter): the
// heading row in row 1 and the rows below, from cell A1; numbers the
// database holds as numbers become number cells, everything else text. The
// file is written whole or not at all: it is built beside its place and
// renamed over it once complete. Any thread; it touches nothing shared.
class TasSpreadsheetFile final {
public:
    // The name of a cell by column and row (both from 1): column letters
    // "A" ... "Z", "AA" ... "IV" up to column 256, "ZZ" for a column outside
    // 1 ... 256, then the row number.
    static QString CellName(int column, int row);
    // The cells a table fills from a start cell: "A1:C3" for three
    // columns, a heading row and two rows from A1.
    static QString RangeName(const TasExportTable& table, int startColumn = 1, int startRow = 1);

    // False with *error (naming the file) when it cannot be written.
    static bool Write(const QString& path, const TasExportTable& table, const QString& sheetName,
                      QString* error = nullptr);
};
