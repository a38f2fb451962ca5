/*
 * Converts setting values between text and integers, reals, dates, times and flags. Readers accept
 * several spellings, including the "@"-prefixed storage forms; integer and flag reading fall back
 * on ParseReal, and the compact yyyymmdd and hhmmss helpers serve both ParseDate and ParseTime.
 * Writers produce forms these readers accept, and an invalid date or time is written as empty
 * text.
 */
#include "node/valuetext.h"

#include <QLocale>

#include <cmath>

namespace QuorvantaNode {

namespace {

bool allDigits(QStringView text)
{
    // Empty text is not a digit string; only ASCII 0 to 9 count, so signs and digits of other
    // scripts fail.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// yyyymmdd at the start of text.
bool compactDate(QStringView text, QDate& date)
{
    // Only the first eight characters are read, which lets ParseTime check the date part of an
    // "@M" stamp; "20070230" fails because QDate rejects that day.
    if (text.size() < 8 || !allDigits(text.left(8)))
        return false;
    const QDate d(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    if (!d.isValid() || d.year() <= 0)
        return false;
    date = d;
    return true;
}

// hhmmss at the start of text.
bool compactTime(QStringView text, QTime& time)
{
    if (text.size() < 6 || !allDigits(text.left(6)))
        return false;
    const int h = text.left(2).toInt();
    const int m = text.mid(2, 2).toInt();
    const int s = text.mid(4, 2).toInt();
    // Hours 0 to 23, minutes and seconds 0 to 59, so "240000" fails.
    if (h > 23 || m > 59 || s > 59)
        return false;
    time = QTime(h, m, s);
    return true;
}

} // namespace

bool TasValueText::ParseInteger(const QString& text, qint64& value)
{
    const QString t = text.trimmed();
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (ok) {
        value = v;
        return true;
    }
    double d = 0.0;
    // The real fallback admits "12.0" and "@12" as 12 but rejects "12.5" and magnitudes above
    // 9e15.
    if (!ParseReal(t, d) || d != std::floor(d) || std::fabs(d) > 9.0e15)
        return false;
    value = qint64(d);
    return true;
}

bool TasValueText::ParseReal(const QString& text, double& value)
{
    QString t = text.trimmed();
    if (t.size() > 1 && t.startsWith(QLatin1Char('@')))
        t = t.mid(1);
    else if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Group separators would make "1,000.5" a thousand.
    static const QLocale plain = [] {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return c;
    }();
    bool ok = false;
    const double v = plain.toDouble(t, &ok);
    // A text that parses to NaN or an infinity still fails.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TasValueText::ParseDate(const QString& text, QDate& date)
{
    const QString t = text.trimmed();
    // Needs more than "@" and one letter; "@D" alone falls through to the other forms and fails
    // there.
    if (t.size() > 2 && t.startsWith(QLatin1Char('@'))) {
        if (t[1] != QLatin1Char('D') && t[1] != QLatin1Char('M'))
            return false;
        const QStringView body = QStringView(t).mid(2);
        if (t[1] == QLatin1Char('D') && body.size() != 8)
            return false;
        // An "@M" stamp must be 14 digits, but only its date part is returned.
        if (t[1] == QLatin1Char('M') && (body.size() != 14 || !allDigits(body)))
            return false;
        return compactDate(body, date);
    }
    if (t.size() == 8)
        return compactDate(t, date);
    QDate d = QDate::fromString(t, Qt::ISODate);
    // An ISO parse counts only at exactly ten characters; anything else is tried as "15 Mar 2007"
    // with the C locale's English month abbreviations.
    if (!d.isValid() || t.size() != 10)
        d = QLocale::c().toDate(t, QStringLiteral("d MMM yyyy"));
    if (!d.isValid())
        return false;
    date = d;
    return true;
}

bool TasValueText::ParseTime(const QString& text, QTime& time)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("@T")))
        return t.size() == 8 && compactTime(QStringView(t).mid(2), time);
    if (t.startsWith(QLatin1String("@M"))) {
        QDate unused;
        return t.size() == 16 && compactDate(QStringView(t).mid(2), unused)
            && compactTime(QStringView(t).mid(10), time);
    }
    // Two or three colon-separated fields of one or two digits each; missing seconds stay 0, so
    // "9:5" reads 09:05:00.
    const QStringList parts = t.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int fields[3] = { 0, 0, 0 };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty() || parts[i].size() > 2 || !allDigits(parts[i]))
            return false;
        fields[i] = parts[i].toInt();
    }
    if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
        return false;
    time = QTime(fields[0], fields[1], fields[2]);
    return true;
}

bool TasValueText::ParseFlag(const QString& text, bool& value)
{
    qint64 v = 0;
    // Goes through ParseInteger, so "1.0" and "@1" are accepted as true.
    if (!ParseInteger(text, v) || (v != 0 && v != 1))
        return false;
    value = v == 1;
    return true;
}

QString TasValueText::FormatReal(double value)
{
    // Also catches -0.0, which compares equal to 0.0.
    if (value == 0.0)
        return QStringLiteral("0"); // no "-0"
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString TasValueText::FormatStorageReal(double value)
{
    // For example 10 gives "10.0000000000000000", trimmed to "10" and returned as "@10"; 0.1 gives
    // "@0.1".
    QString text = QString::number(value, 'f', 16);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return QLatin1Char('@') + text;
}

QString TasValueText::FormatDate(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QLatin1String("@D") + date.toString(QStringLiteral("yyyyMMdd"));
}

QString TasValueText::FormatTime(const QTime& time)
{
    if (!time.isValid())
        return QString();
    return QLatin1String("@T") + time.toString(QStringLiteral("HHmmss"));
}

QString TasValueText::FormatFlag(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace QuorvantaNode
