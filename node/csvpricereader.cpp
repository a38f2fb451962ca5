/*
 * Parses CSV bytes into daily bars in one pass. The first non-blank line fixes which field holds
 * each required column and how many fields every later line must have. Each later line becomes one
 * checked bar appended in date order. The first failure returns at once with a message that names
 * the line. Bars collect in a local vector and are copied out only at the end, so the caller's
 * bars change only when the whole text reads.
 */
#include "node/csvpricereader.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace QuorvantaNode {

namespace {

// Accepts a field only when all of it, after trimming, converts to a finite double, so infinity or
// NaN is refused as well as stray text; value is written only on success.
bool readNumber(const QByteArray& field, double& value)
{
    bool ok = false;
    const double v = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

QString lineError(int line, const QString& what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

bool TasCsvPriceReader::Read(const QByteArray& text, TasPriceBars& bars, QString& error)
{
    QByteArray data = text;
    // Drops a leading UTF-8 byte order mark; left in place, it would stick to the first header
    // name and that column would not match.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Text ending in a newline leaves one empty last element; it is skipped as a blank line, so a
    // final line end is optional.
    const QList<QByteArray> lines = data.split('\n');

    enum Column { Date, Open, High, Low, Close, Volume, ColumnCount };
    static const char* const names[ColumnCount] = { "date", "open", "high", "low", "close", "volume" };
    // columnOf maps each required column to its field index, -1 until the header names it; the
    // enum order Open..Volume must stay consecutive because the number loop below relies on it.
    int columnOf[ColumnCount] = { -1, -1, -1, -1, -1, -1 };
    qsizetype fieldCount = 0;
    bool haveHeader = false;
    TasPriceBars result;

    for (qsizetype n = 0; n < lines.size(); ++n) {
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Numbers count every physical line from 1, blank ones included, so a message points at
        // the real line of the file.
        const int lineNumber = int(n + 1);
        const QList<QByteArray> fields = line.split(',');
        if (!haveHeader) {
            for (qsizetype i = 0; i < fields.size(); ++i) {
                // Names match after trimming and lower-casing; the columnOf[c] < 0 test keeps the
                // first of two equal names, and names outside the list (such as adjclose) match
                // nothing.
                const QByteArray name = fields[i].trimmed().toLower();
                for (int c = 0; c < ColumnCount; ++c)
                    if (name == names[c] && columnOf[c] < 0)
                        columnOf[c] = int(i);
            }
            for (int c = 0; c < ColumnCount; ++c) {
                if (columnOf[c] < 0) {
                    error = lineError(
                        lineNumber, QStringLiteral("header has no column \"%1\"").arg(QLatin1String(names[c])));
                    return false;
                }
            }
            // Every data line must have exactly the header's field count, ignored columns
            // included: a seven-field header requires seven fields on each row.
            fieldCount = fields.size();
            haveHeader = true;
            continue;
        }
        if (fields.size() != fieldCount) {
            error = lineError(
                lineNumber, QStringLiteral("expected %1 fields, found %2").arg(fieldCount).arg(fields.size()));
            return false;
        }
        TasPriceBar bar;
        const QByteArray dateText = fields[columnOf[Date]].trimmed();
        bar.Date = QDate::fromString(QString::fromLatin1(dateText), Qt::ISODate);
        // The length check demands the full ten-character yyyy-mm-dd form on top of what the ISO
        // parse accepts.
        if (!bar.Date.isValid() || dateText.size() != 10) {
            error = lineError(lineNumber, QStringLiteral("bad date \"%1\"").arg(QString::fromLatin1(dateText)));
            return false;
        }
        // targets[c - Open] pairs each enum column with its field of the bar, so this array must
        // list the fields in the enum's order.
        double* const targets[] = { &bar.Open, &bar.High, &bar.Low, &bar.Close, &bar.Volume };
        for (int c = Open; c <= Volume; ++c) {
            if (!readNumber(fields[columnOf[c]], *targets[c - Open])) {
                error = lineError(lineNumber,
                    QStringLiteral("bad number \"%1\" in column %2")
                        .arg(QString::fromLatin1(fields[columnOf[c]].trimmed()))
                        .arg(QLatin1String(names[c])));
                return false;
            }
        }
        // Prices must be above zero; a volume of zero is allowed.
        if (bar.Open <= 0 || bar.High <= 0 || bar.Low <= 0 || bar.Close <= 0) {
            error = lineError(lineNumber, QStringLiteral("prices must be above 0"));
            return false;
        }
        if (bar.Volume < 0) {
            error = lineError(lineNumber, QStringLiteral("volume must not be negative"));
            return false;
        }
        // Dates must rise strictly, so a repeated date is refused as well as a backward one.
        if (!result.isEmpty() && bar.Date <= result.last().Date) {
            error = lineError(lineNumber, QStringLiteral("dates must increase"));
            return false;
        }
        // The range is widened only after every check has passed: open 10, high 9.5, close 11
        // gives a high of 11; the low is pulled down the same way.
        bar.High = std::max({ bar.High, bar.Open, bar.Close });
        bar.Low = std::min({ bar.Low, bar.Open, bar.Close });
        result.append(bar);
    }
    // No header is found only when the text is empty or every line is blank.
    if (!haveHeader) {
        error = QStringLiteral("no header line");
        return false;
    }
    if (result.isEmpty()) {
        error = QStringLiteral("no data lines");
        return false;
    }
    // The only place bars is written.
    bars = result;
    return true;
}

} // namespace QuorvantaNode
