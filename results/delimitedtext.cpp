/*
 * Formats values for delimited text. Field quotes a value only when it holds the separator, a
 * double quote or a line break, and returns other values unchanged. Line joins fields with the
 * comma.
 */
#include "results/delimitedtext.h"

QString TasDelimitedText::Field(const QString& text, QChar separator)
{
    bool quote = false;
    for (QChar c : text)
        if (c == separator || c == QLatin1Char('"') || c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            quote = true;
            break;
        }
    if (!quote)
        return text;
    QString quoted = text;
    // For example, a,b"c is written as "a,b""c".
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString TasDelimitedText::Line(const QStringList& fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += Separator;
        line += Field(fields[i]);
    }
    return line;
}
