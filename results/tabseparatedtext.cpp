#include "results/tabseparatedtext.h"

QString TasTabSeparatedText::Cell(const QString& text)
{
    if (!text.contains(QLatin1Char('\t')) && !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && !text.contains(QLatin1Char('"')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TasTabSeparatedText::Line(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        line += Cell(cells[i]);
    }
    return line;
}

QString TasTabSeparatedText::Table(const QStringList& headings, const QVector<QStringList>& rows)
{
    QString text;
    if (!headings.isEmpty())
        text += Line(headings) + QLatin1Char('\n');
    for (const QStringList& row : rows)
        text += Line(row) + QLatin1Char('\n');
    return text;
}
