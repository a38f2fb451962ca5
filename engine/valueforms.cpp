/*
 * Converts rule values between their storage form, the '@'-prefixed texts kept in files, and their
 * display form in the user's locale. Reading goes through ReadNumber, which picks a reader by
 * kind; each reader tries a storage text first, then locale and ISO texts, and the date and time
 * readers finally a plain number as a day count. DisplayToStorage and StorageToDisplay read to a
 * number and write it in the other form; for Real, Date, Time and DateTime a text that does not
 * read passes through unchanged. The constructor adjusts the locale's date and time formats once
 * so that written values read back the same.
 */
#include "engine/valueforms.h"

#include <cmath>

namespace {

// Shared by RealEqual and RealAbove; values closer than this count as one.
constexpr double RealTolerance = 1e-8;

// The locale's time format with its time-zone part removed and seconds
// present, so that a time written and read back keeps its seconds.
QString timeFormatOf(const QLocale& locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool quoted = false;
    // Single quotes toggle a literal section, so a 't' inside quoted text is kept; outside it each
    // 't', the time-zone field, is dropped.
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            result += c;
            continue;
        }
        if (!quoted && c == QLatin1Char('t'))
            continue;
        result += c;
    }
    // simplified() removes the blank left where the zone was: "h:mm:ss AP t" becomes "h:mm:ss AP".
    result = result.simplified();
    // A format without seconds gets ":ss" after its first "mm", so "HH:mm" becomes "HH:mm:ss"; an
    // empty result falls back to "HH:mm:ss".
    if (!result.contains(QLatin1Char('s'))) {
        const qsizetype mm = result.indexOf(QLatin1String("mm"));
        if (mm >= 0)
            result.insert(mm + 2, QLatin1String(":ss"));
    }
    return result.isEmpty() ? QStringLiteral("HH:mm:ss") : result;
}

// The locale's short date format with a four-digit year: a two-digit year
// would not read back as the same date.
QString dateFormatOf(const QLocale& locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Each "yy" becomes "yyyy", so "dd/MM/yy" reads as "dd/MM/yyyy"; a format already holding
    // "yyyy" is left alone.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

bool allDigits(QStringView text)
{
    // Only ASCII digits count, and empty text is refused.
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// Reads a fixed run of digits starting at a 0-based position.
bool digitsAt(const QString& text, qsizetype pos, qsizetype len, int& value)
{
    // Text too short for the whole run is refused instead of reading fewer digits.
    if (pos + len > text.size())
        return false;
    const QStringView part = QStringView(text).mid(pos, len);
    if (!allDigits(part))
        return false;
    value = part.toInt();
    return true;
}

bool storageDate(const QString& text, QDate& date)
{
    int year = 0, month = 0, day = 0;
    // Fixed positions after the two-character prefix "@D" or "@M": year at 2 to 5, month at 6 and
    // 7, day at 8 and 9.
    if (!digitsAt(text, 2, 4, year) || !digitsAt(text, 6, 2, month) || !digitsAt(text, 8, 2, day))
        return false;
    // The field checks refuse a zero year before QDate is built; QDate then refuses a day past the
    // month's end, such as 31 in a 30-day month.
    if (year <= 0 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    date = QDate(year, month, day);
    return date.isValid();
}

bool storageTime(const QString& text, qsizetype pos, QTime& time)
{
    int h = 0, m = 0, s = 0;
    // Three two-digit runs from pos: 2 after "@T", 10 after the eight date digits of "@M".
    if (!digitsAt(text, pos, 2, h) || !digitsAt(text, pos + 2, 2, m) || !digitsAt(text, pos + 4, 2, s))
        return false;
    if (h > 23 || m > 59 || s > 59)
        return false;
    time = QTime(h, m, s);
    return time.isValid();
}

QString pad2(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

TasValueFormat::TasValueFormat(const QLocale& locale)
    : m_locale(locale)
    , m_now(&DateTime::Now)
{
    // Display never writes group separators and reading refuses them, so "1,000" does not read as
    // a thousand where ',' groups digits.
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    m_dateFormat = dateFormatOf(m_locale);
    m_timeFormat = timeFormatOf(m_locale);
}

bool TasValueFormat::RealEqual(double a, double b)
{
    return std::fabs(a - b) < RealTolerance;
}

bool TasValueFormat::RealAbove(double a, double b)
{
    return a - b >= RealTolerance;
}

QString TasValueFormat::RealToStorage(double value)
{
    // Non-finite values and negative zero are written as 0.
    if (!std::isfinite(value) || value == 0.0)
        value = 0.0;
    // Fixed notation with 16 decimals, then trailing zeros and a trailing
    // "." removed: 1.1 is "@1.1000000000000001", as every other program that
    // reads these files writes it.
    QString text = QString::number(value, 'f', 16);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    // A tiny negative value such as -1e-20 prints as "-0.0000000000000000", trims to "-0" and is
    // written as "0".
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return QLatin1Char('@') + text;
}

QString TasValueFormat::DateToStorage(TDateTime value)
{
    const QDate d = DateTime::ToDate(value);
    if (!d.isValid())
        return QString();
    return QStringLiteral("@D") + QString::number(d.year()) + pad2(d.month()) + pad2(d.day());
}

QString TasValueFormat::TimeToStorage(TDateTime value)
{
    const QTime t = DateTime::ToTime(value);
    if (!t.isValid())
        return QString();
    return QStringLiteral("@T") + pad2(t.hour()) + pad2(t.minute()) + pad2(t.second());
}

QString TasValueFormat::DateTimeToStorage(TDateTime value)
{
    const QDateTime dt = DateTime::ToDateTime(value);
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    return QStringLiteral("@M") + QString::number(d.year()) + pad2(d.month()) + pad2(d.day()) + pad2(t.hour())
        + pad2(t.minute()) + pad2(t.second());
}

QString TasValueFormat::RealToDisplay(double value) const
{
    if (!std::isfinite(value) || value == 0.0)
        value = 0.0;
    // Fifteen significant digits hide the binary error the stored form keeps:
    // "@1.1000000000000001" shows as 1.1.
    return m_locale.toString(value, 'g', 15);
}

QString TasValueFormat::DateToDisplay(TDateTime value) const
{
    return m_locale.toString(DateTime::ToDate(value), m_dateFormat);
}

QString TasValueFormat::TimeToDisplay(TDateTime value) const
{
    return m_locale.toString(DateTime::ToTime(value), m_timeFormat);
}

QString TasValueFormat::DateTimeToDisplay(TDateTime value) const
{
    return m_locale.toString(DateTime::ToDateTime(value), m_dateFormat + QLatin1Char(' ') + m_timeFormat);
}

bool TasValueFormat::ReadReal(const QString& text, double& value) const
{
    bool ok = false;
    double v = 0.0;
    // A storage text is read in the C locale and must be exact: "@ 1.5" and "@1.5 " are refused,
    // and so are group separators; "@" alone goes to the locale path.
    if (text.size() > 1 && text.startsWith(QLatin1Char('@'))) {
        const QString number = text.mid(1);
        if (number.trimmed().size() != number.size())
            return false;
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(number, &ok);
    } else {
        v = m_locale.toDouble(text.trimmed(), &ok);
    }
    // Infinite or NaN results are refused, and value is left untouched on any failure.
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

bool TasValueFormat::ReadDate(const QString& text, TDateTime& value) const
{
    // Only "@D" and "@M" storage texts read as dates; for "@M" the time digits are ignored, and
    // any other '@' text is refused.
    if (text.size() > 2 && text.startsWith(QLatin1Char('@'))) {
        if (text[1] != QLatin1Char('D') && text[1] != QLatin1Char('M'))
            return false;
        QDate date;
        if (!storageDate(text, date))
            return false;
        value = DateTime::FromDate(date);
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // Display text is tried as the locale's date, an ISO date, a locale date and time, then an ISO
    // date-time, keeping only the date part of the last two.
    QDate date = m_locale.toDate(trimmed, m_dateFormat);
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid()) {
        QTime time;
        if (!readLocaleDateTime(trimmed, date, time)) {
            const QDateTime dt = QDateTime::fromString(trimmed, Qt::ISODate);
            date = dt.date();
        }
    }
    if (date.isValid()) {
        value = DateTime::FromDate(date);
        return true;
    }
    double day = 0.0;
    // Last, a plain number of size at most 3e6 is a day number rounded down: 12.9 reads as day 12
    // and -0.5 as day -1.
    if (!ReadReal(trimmed, day) || std::fabs(day) > 3.0e6)
        return false;
    value = std::floor(day);
    return true;
}

bool TasValueFormat::ReadTime(const QString& text, TDateTime& value) const
{
    if (text.startsWith(QLatin1Char('@'))) {
        QTime time;
        if (text.startsWith(QLatin1String("@T")) && storageTime(text, 2, time)) {
            value = DateTime::FromTime(time);
            return true;
        }
        if (text.startsWith(QLatin1String("@M")) && storageTime(text, 10, time)) {
            value = DateTime::FromTime(time);
            return true;
        }
        return false;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    // The adjusted long format is tried before the locale's short format and ISO, so a time typed
    // without seconds still reads.
    QTime time = m_locale.toTime(trimmed, m_timeFormat);
    if (!time.isValid())
        time = m_locale.toTime(trimmed, QLocale::ShortFormat);
    if (!time.isValid())
        time = QTime::fromString(trimmed, Qt::ISODate);
    if (time.isValid()) {
        value = DateTime::FromTime(time);
        return true;
    }
    // A number is a day number; a time is its time of day.
    double real = 0.0;
    if (!ReadReal(trimmed, real) || std::fabs(real) > 3.0e6)
        return false;
    // Only the fraction is kept, always in [0, 1): 2.25 gives 0.25 and -1.25 gives 0.75.
    value = real - std::floor(real);
    return true;
}

bool TasValueFormat::ReadDateTime(const QString& text, TDateTime& value) const
{
    // Only "@M" is a storage date-time here, and both its date and its time must read.
    if (text.startsWith(QLatin1String("@M"))) {
        QDate date;
        QTime time;
        if (!storageDate(text, date) || !storageTime(text, 10, time))
            return false;
        value = DateTime::FromDate(date) + DateTime::FromTime(time);
        return true;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    QDate date;
    QTime time;
    if (readLocaleDateTime(trimmed, date, time)) {
        value = DateTime::FromDate(date) + DateTime::FromTime(time);
        return true;
    }
    const QDateTime dt = QDateTime::fromString(trimmed, Qt::ISODate);
    if (dt.isValid()) {
        value = DateTime::FromDateTime(dt);
        return true;
    }
    double real = 0.0;
    if (!ReadReal(trimmed, real) || std::fabs(real) > 3.0e6)
        return false;
    // A number is taken whole, day and fraction, within the same 3e6 bound as dates.
    value = real;
    return true;
}

bool TasValueFormat::readLocaleDateTime(const QString& text, QDate& date, QTime& time) const
{
    // Date and time are read apart: as one local date-time, a wall-clock time
    // inside a daylight-saving gap would not exist.
    for (qsizetype blank = text.indexOf(QLatin1Char(' ')); blank > 0; blank = text.indexOf(QLatin1Char(' '), blank + 1)) {
        // Each blank in turn is tried as the split, so a date format with blanks such as "d MMM
        // yyyy" is still found; the first split where both halves read wins.
        const QDate d = m_locale.toDate(text.left(blank).trimmed(), m_dateFormat);
        if (!d.isValid())
            continue;
        const QTime t = m_locale.toTime(text.mid(blank + 1).trimmed(), m_timeFormat);
        if (!t.isValid())
            continue;
        date = d;
        time = t;
        return true;
    }
    return false;
}

bool TasValueFormat::ReadInteger(const QString& text, qint64& value)
{
    bool ok = false;
    // Base 10 only and no '@' form; value is set only on success.
    const qint64 v = text.trimmed().toLongLong(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

bool TasValueFormat::ReadNumber(const QString& text, int kind, double& value) const
{
    switch (kind) {
    case otInteger:
    case otColor: {
        qint64 i = 0;
        if (!ReadInteger(text, i))
            return false;
        value = double(i);
        return true;
    }
    case otReal:
        return ReadReal(text, value);
    case otDate:
        return ReadDate(text, value);
    case otTime:
        return ReadTime(text, value);
    case otDateTime:
        return ReadDateTime(text, value);
    default:
        return false;
    }
}

QString TasValueFormat::DisplayToStorage(const QString& text, int kind) const
{
    if (text.isEmpty())
        return text;
    // An Integer is always stored as digits: an integer text as it reads, a readable real
    // truncated toward zero (2.7 gives 2, -2.7 gives -2) while it fits qint64, anything else "0".
    if (kind == otInteger) {
        qint64 i = 0;
        if (ReadInteger(text, i))
            return QString::number(i);
        double r = 0.0;
        if (ReadReal(text, r) && std::fabs(r) < 9.2e18)
            return QString::number(qint64(std::trunc(r)));
        return QStringLiteral("0");
    }
    double value = 0.0;
    // Kinds outside otReal through otDateTime, and text that does not read, are returned
    // unchanged.
    if (kind < otReal || kind > otDateTime || !ReadNumber(text, kind, value))
        return text;
    switch (kind) {
    case otReal:
        return RealToStorage(value);
    case otDate:
        return DateToStorage(value);
    case otTime:
        return TimeToStorage(value);
    default:
        return DateTimeToStorage(value);
    }
}

QString TasValueFormat::StorageToDisplay(const QString& text, int kind) const
{
    if (text.isEmpty())
        return text;
    if (kind == otInteger) {
        qint64 i = 0;
        // An unreadable Integer shows as "0", as DisplayToStorage stores it.
        return QString::number(ReadInteger(text, i) ? i : 0);
    }
    double value = 0.0;
    if (kind < otReal || kind > otDateTime || !ReadNumber(text, kind, value))
        return text;
    return NumberToDisplay(value, kind);
}

QString TasValueFormat::NumberToDisplay(double value, int kind) const
{
    switch (kind) {
    case otInteger:
    case otColor:
        // Rounded to nearest with halves away from zero: 2.5 shows as 3 and -2.5 as -3.
        return QString::number(qint64(std::llround(value)));
    case otReal:
        return RealToDisplay(value);
    case otDate:
        return DateToDisplay(value);
    case otTime:
        return TimeToDisplay(value);
    case otDateTime:
        return DateTimeToDisplay(value);
    default:
        return QString();
    }
}
