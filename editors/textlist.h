#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The commands of the "Combination Editor" on its lines, and reading a
// symbol list file. The questions around them belong to the window.
namespace TasTextList {

// Ascending, without regard to case, in the user's locale.
QStringList SortAsString(QStringList lines, const QLocale& locale);
// Ascending by the lines read as numbers in the user's locale; a line that
// does not read compares equal to every line, so the sort is stable.
QStringList SortAsNumber(QStringList lines, const QLocale& locale);
// Drops empty lines; lines of blanks stay.
QStringList StripBlankLines(const QStringList& lines);
// lines followed by added; with uniqueOnly only the added lines not already
// in lines (without regard to case) as they were before the append. A line
// added twice that was not there before comes twice.
QStringList Append(const QStringList& lines, const QStringList& added, bool uniqueOnly);

// The lines of a symbol list file. False with "Symbol List file does not
// exist" or "Error reading Symbol List" in error.
bool ReadSymbolFile(const QString& path, QStringList& lines, QString* error = nullptr);

// A memo's text as lines and back (the last line needs no line end).
QStringList LinesOf(const QString& text);
QString TextOf(const QStringList& lines);

} // namespace TasTextList
