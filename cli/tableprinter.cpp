#include "cli/tableprinter.h"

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

} // namespace

void PrintAligned(QTextStream& out, const QStringList& header, const QVector<QStringList>& rows)
{
    QVector<qsizetype> widths(header.size(), 0);
    for (qsizetype c = 0; c < header.size(); ++c)
        widths[c] = header[c].size();
    for (const QStringList& row : rows)
        for (qsizetype c = 0; c < header.size(); ++c)
            widths[c] = qMax(widths[c], flat(row.value(c)).size());
    auto printRow = [&](const QStringList& row) {
        QString line;
        for (qsizetype c = 0; c < header.size(); ++c) {
            if (c)
                line += QLatin1String("  ");
            line += flat(row.value(c)).leftJustified(widths[c]);
        }
        out << line.trimmed() << '\n';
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
