#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>

// Prints rows of text as an aligned table (columns of numbers aligned to the
// right), or as CSV (RFC 4180: fields with
// a comma, a quote or a line break are quoted, quotes doubled; CR LF ends
// each record).
namespace TablePrinter {

void PrintAligned(QTextStream& out, const QStringList& header, const QVector<QStringList>& rows);
void PrintCsv(QTextStream& out, const QStringList& header, const QVector<QStringList>& rows);
QString CsvField(const QString& text);

} // namespace TablePrinter
