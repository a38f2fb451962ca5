/*
 * Turns a memo's text into lines and back, and sorts, filters and appends line lists for the
 * editor's commands. Reading a symbol list file goes through LinesOf, so file and memo split lines
 * the same way. Each list function works on a copy and returns a new list, so the caller decides
 * whether to replace its lines.
 */
#include "editors/textlist.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace TasTextList {

QStringList SortAsString(QStringList lines, const QLocale& locale)
{
    // Case is ignored, so "abc" and "ABC" collate equal, and the stable sort keeps such lines in
    // the order they came.
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(lines.begin(), lines.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    return lines;
}

QStringList SortAsNumber(QStringList lines, const QLocale& locale)
{
    // A line that does not read is equal to every line, which is no strict
    // weak order for a general sort: readable lines are sorted among
    // themselves and every unreadable line keeps its place.
    QVector<int> positions;
    QVector<std::pair<double, QString>> numbers;
    for (int i = 0; i < lines.size(); ++i) {
        bool ok = false;
        // The line is trimmed first, so " 12 " reads as 12, while "12abc" does not read and stays
        // where it is.
        const double value = locale.toDouble(lines[i].trimmed(), &ok);
        if (ok) {
            positions.append(i);
            numbers.append({value, lines[i]});
        }
    }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The slots of readable lines are in ascending order and get the sorted values in turn:
    // ["3","x","1"] has slots [0,2] and sorted values 1 and 3, giving ["1","x","3"].
    for (int k = 0; k < positions.size(); ++k)
        lines[positions[k]] = numbers[k].second;
    return lines;
}

QStringList StripBlankLines(const QStringList& lines)
{
    QStringList kept;
    for (const QString& line : lines)
        if (!line.isEmpty())
            kept.append(line);
    return kept;
}

QStringList Append(const QStringList& lines, const QStringList& added, bool uniqueOnly)
{
    QStringList result = lines;
    for (const QString& line : added)
        if (!uniqueOnly || !lines.contains(line, Qt::CaseInsensitive))
            result.append(line);
    return result;
}

bool ReadSymbolFile(const QString& path, QStringList& lines, QString* error)
{
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("Symbol List file does not exist");
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = QStringLiteral("Error reading Symbol List");
        return false;
    }
    const QByteArray bytes = file.readAll();
    // A read that fails partway still returns some bytes, so the device error is checked as well
    // before the text is used.
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Error reading Symbol List");
        return false;
    }
    // The bytes are decoded as UTF-8 and split by the same rules as memo text.
    lines = LinesOf(QString::fromUtf8(bytes));
    return true;
}

QStringList LinesOf(const QString& text)
{
    // An empty text is no lines at all, not one empty line.
    if (text.isEmpty())
        return {};
    QString normalized = text;
    // "\r\n" is replaced before a lone '\r', so that a Windows line end becomes one break and not
    // two.
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    // A final line end would leave an empty last entry: "a\nb\n" gives ["a","b"], while "a\n\n"
    // gives ["a",""].
    if (normalized.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

QString TextOf(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace TasTextList
