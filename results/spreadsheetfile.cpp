/*
 * Writes an export table as .xlsx through libxlsxwriter into the temporary file of a
 * TasWholeFileWriter, which is committed only once the workbook has closed without error. Headings
 * go in sheet row 0 and table row r in sheet row r + 1. Number cells are written as numbers,
 * non-empty text as strings, and empty text is left blank. CellName and RangeName give A1-style
 * references sized from the table.
 */
#include "results/spreadsheetfile.h"

#include "project/wholefilewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace {

// A sheet name as spreadsheets accept it: at most 31 characters, none of
// []:*?/\ and not empty.
QByteArray sheetNameOf(const QString& name)
{
    // Forbidden characters are dropped rather than replaced, and the rest is then trimmed and cut,
    // so "Q1 [draft]" becomes "Q1 draft"; a name made only of those characters or blanks falls
    // back to "Results".
    QString clean;
    for (QChar c : name)
        if (!QStringLiteral("[]:*?/\\").contains(c))
            clean += c;
    clean = clean.trimmed().left(31);
    return (clean.isEmpty() ? QStringLiteral("Results") : clean).toUtf8();
}

} // namespace

QString TasSpreadsheetFile::CellName(int column, int row)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString name;
    // Two letters come from (column - 1) / 26 and (column - 1) % 26. Column 28 gives 0 and 1,
    // "AB"; column 256 gives 9 - 1 = 8 and 21, "IV".
    if (column < 1 || column > 256)
        name = QStringLiteral("ZZ");
    else if (column <= 26)
        name = QLatin1Char(letters[column - 1]);
    else
        name = QString(QLatin1Char(letters[(column - 1) / 26 - 1])) + QLatin1Char(letters[(column - 1) % 26]);
    return name + QString::number(row);
}

QString TasSpreadsheetFile::RangeName(const TasExportTable& table, int startColumn, int startRow)
{
    // At least one column is counted, so an empty table still gives a range. The last row is
    // startRow plus the row count because the heading row takes one: two rows from A1 end in row
    // 3.
    const int columns = qMax(1, table.ColumnCount());
    return CellName(startColumn, startRow) + QLatin1Char(':')
        + CellName(startColumn + columns - 1, startRow + int(table.RowCount()));
}

bool TasSpreadsheetFile::Write(const QString& path, const TasExportTable& table, const QString& sheetName,
                               QString* error)
{
    // The library writes the temporary file of the one writer, which then
    // puts it in place like every other file: whole, flushed, keeping the
    // permissions of the file it replaces and the link that names it.
    TasWholeFileWriter target(path);
    // An empty reason takes the writer's own error text, used for Open and Commit failures. Any
    // other reason is prefixed with the file's absolute native path.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why.isEmpty() ? target.ErrorString()
                                   : QStringLiteral("The file %1 could not be written: %2")
                                         .arg(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), why);
        return false;
    };
    if (!target.Open())
        return fail(QString());
    const QByteArray partialName = QFile::encodeName(target.TemporaryPath());
    // The library's scratch files go to the folder of the temporary file. tempDir and partialName
    // outlive workbook_close because options and workbook_new_opt keep only their raw pointers.
    const QByteArray tempDir = QFile::encodeName(QFileInfo(target.TemporaryPath()).absolutePath());
    lxw_workbook_options options = {};
    // Rows go out in order, so the sheet is streamed instead of held.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    // zip64 lets the package exceed the plain zip size limits for very large tables.
    options.use_zip64 = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(partialName.constData(), &options);
    if (!workbook)
        return fail(QStringLiteral("the workbook cannot be made"));
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetNameOf(sheetName).constData());
    // A missing sheet becomes an error status, so both loops are skipped but the workbook is still
    // closed.
    lxw_error status = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (int c = 0; c < table.ColumnCount() && status == LXW_NO_ERROR; ++c)
        status = worksheet_write_string(sheet, 0, lxw_col_t(c), table.Headings[c].toUtf8().constData(), nullptr);
    for (qint64 r = 0; r < table.RowCount() && status == LXW_NO_ERROR; ++r) {
        const QVector<TasExportCell>& row = table.Rows[r];
        // Each row is written to its own length, so a row shorter than the headings leaves its
        // trailing cells blank.
        for (int c = 0; c < row.size() && status == LXW_NO_ERROR; ++c) {
            const TasExportCell& cell = row[c];
            const lxw_row_t at = lxw_row_t(r + 1);
            if (cell.IsNumber)
                status = worksheet_write_number(sheet, at, lxw_col_t(c), cell.Number, nullptr);
            else if (!cell.Text.isEmpty())
                status = worksheet_write_string(sheet, at, lxw_col_t(c), cell.Text.toUtf8().constData(), nullptr);
        }
    }
    // The workbook is closed on every path, which frees it. The close status counts only if
    // nothing failed before, so the first error is the one reported.
    const lxw_error closed = workbook_close(workbook);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR)
        return fail(QString::fromUtf8(lxw_strerror(status)));
    if (!target.Commit())
        return fail(QString());
    return true;
}
