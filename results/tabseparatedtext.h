#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Rows as tab-separated text, the form spreadsheets paste into cells: a
// line of headings, then one line per row. A cell holding a tab, a line
// break or a double quote is put in double quotes with its quotes doubled,
// as spreadsheets write such cells themselves.
class TasTabSeparatedText final {
public:
    static QString Cell(const QString& text);
    static QString Line(const QStringList& cells);
    // Headings first (left out when empty), every line ended by "\n".
    static QString Table(const QStringList& headings, const QVector<QStringList>& rows);
};
