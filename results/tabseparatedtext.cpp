/*
 * Builds clipboard text by joining cells with tabs, each quoted as TasDelimitedText::Field decides
 * for a tab delimiter, and ends every line, headings included, with "\n".
 */
#include "results/tabseparatedtext.h"

#include "results/delimitedtext.h"

QString TasTabSeparatedText::Cell(const QString& text)
{
    return TasDelimitedText::Field(text, QLatin1Char('\t'));
}

QString TasTabSeparatedText::Line(const QStringList& cells)
{
    QString line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        // Tabs go only between cells, so an empty list gives an empty line.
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
