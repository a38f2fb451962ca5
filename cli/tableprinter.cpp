#include "cli/tableprinter.h"

#include <QRegularExpression>

namespace TablePrinter {

namespace {

// A cell shown on one line.
QString flat(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line;
}

// Whether every cell of a column that holds something is a number; such a
// column is aligned to the right, so that its digits line up.
bool numericColumn(const QVector<QStringList>& rows, qsizetype column)
{
    static const QRegularExpression number(QStringLiteral("^[-+]?[0-9][0-9.,]*$"));
    bool any = false;
    for (const QStringList& row : rows) {
        const QString cell = row.value(column);
        if (cell.isEmpty())
            continue;
        if (!number.match(cell).hasMatch())
            return false;
        any = true;
    }
    return any;
}

} // namespace

void PrintAligned(QTextStream& out, const QStringList& header, const QVector<QStringList>& rows)
{
    QVector<qsizetype> widths(header.size(), 0);
    for (qsizetype c = 0; c < header.size(); ++c)
        widths[c] = header[c].size();
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < header.size(); ++c)
            widths[c] = qMax(widths[c], flat(row.value(c)).size());
    QVector<bool> right(header.size(), false);
    for (qsizetype c = 0; c < header.size(); ++c)
        right[c] = numericColumn(rows, c);
    auto printRow = [&](const QStringList& row) {
        QString line;
        for (qsizetype c = 0; c < header.size(); ++c) {
            if (c)
                line += QLatin1String("  ");
            const QString cell = flat(row.value(c));
            line += right[c] ? cell.rightJustified(widths[c]) : cell.leftJustified(widths[c]);
        }
        // Blanks that pad the last column are no use at the end of a line;
        // those before a first column of numbers align it.
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        out << line << '\n';
    };
    printRow(header);
    QStringList rule;
    for (qsizetype width : widths)
        rule.append(QString(width, QLatin1Char('-')));
    printRow(rule);
    for (const QStringList& row : rows)
        printRow(row);
    out.flush();
}

QString CsvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

void PrintCsv(QTextStream& out, const QStringList& header, const QVector<QStringList>& rows)
{
    auto printRow = [&](const QStringList& row) {
        QStringList fields;
        for (qsizetype c = 0; c < header.size(); ++c)
            fields.append(CsvField(row.value(c)));
        out << fields.join(QLatin1Char(',')) << "\r\n";
    };
    printRow(header);
    for (const QStringList& row : rows)
        printRow(row);
    out.flush();
}

} // namespace TablePrinter
