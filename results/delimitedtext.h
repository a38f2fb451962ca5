#pragma once

#include <QString>
#include <QStringList>

// Comma-separated text as RFC 4180 writes it: a field holding the
// separator, a double quote or a line break is put in double quotes with
// its quotes doubled, so that such a value comes back as one field; every
// other field is written as it is. Lines end with CR LF.
class TasDelimitedText final {
public:
    static constexpr QChar Separator = QLatin1Char(',');

    static QString Field(const QString& text) { return Field(text, Separator); }
    // The same for another separator (a tab for pasting into spreadsheets).
    static QString Field(const QString& text, QChar separator);
    // The fields joined by the separator, without a line end.
    static QString Line(const QStringList& fields);
    static QString LineEnd() { return QStringLiteral("\r\n"); }
};
