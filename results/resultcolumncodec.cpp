/*
 * Converts rule values between their text forms and what SQLite keeps in result columns. ToStored
 * parses a value text by kind into a TasStoredValue holding an integer, a real, or ISO date/time
 * text, and Bind hands it to a prepared statement. ToDisplay reads a column back into the display
 * format and falls back to genericDisplay when the stored SQLite type does not fit the kind.
 * DeclaredType and KindOfDeclaredType map kinds to declared column types and back, so a table's
 * schema records each column's kind.
 */
#include "results/resultcolumncodec.h"

#include "results/sqlitehandle.h"

#include <cmath>

namespace {

// Fixed, locale-independent formats keep stored dates and times sortable as text.
const QString IsoDate = QStringLiteral("yyyy-MM-dd");
const QString IsoTime = QStringLiteral("HH:mm:ss");

// Text is kept as UTF-8 bytes, the form Bind passes to sqlite3_bind_text.
TasStoredValue textValue(const QString& text)
{
    TasStoredValue value;
    value.type = TasStoredValue::Type::Text;
    value.text = text.toUtf8();
    return value;
}

// Shows a value by its own SQLite type: integers as plain digits, reals through the format, blobs
// as lowercase hex, and text as stored.
QString genericDisplay(const TasValueFormat& format, sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return format.RealToDisplay(sqlite3_column_double(statement, column));
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QString::fromLatin1(QByteArray(data, sqlite3_column_bytes(statement, column)).toHex());
    }
    default:
        return Sqlite::ColumnText(statement, column);
    }
}

} // namespace

TasStoredValue TasStoredValue::FromReal(double value)
{
    // A NaN leaves the type Null, so Bind writes SQL NULL.
    TasStoredValue stored;
    // SQLite keeps NaN as NULL anyway; saying so keeps the intent visible.
    if (!std::isnan(value)) {
        stored.type = Type::Real;
        stored.real = value;
    }
    return stored;
}

QString TasResultColumnCodec::DeclaredType(int kind)
{
    switch (kind) {
    // Color shares INTEGER, so reading the declared type back gives otInteger, never otColor.
    case otInteger:
    case otColor:
        return QStringLiteral("INTEGER");
    case otReal:
        return QStringLiteral("REAL");
    case otDate:
        return QStringLiteral("DATE");
    case otTime:
        return QStringLiteral("TIME");
    case otDateTime:
        return QStringLiteral("DATETIME");
    case otFormula:
        return QStringLiteral("VARCHAR(4096)");
    // Any other kind, strings included, gets VARCHAR(255).
    default:
        return QStringLiteral("VARCHAR(255)");
    }
}

int TasResultColumnCodec::KindOfDeclaredType(const QString& declaredType)
{
    // Ignores case and surrounding spaces. " varchar(255) " gives otString, while "VARCHAR(100)"
    // gives -1.
    const QString type = declaredType.trimmed().toUpper();
    if (type == QLatin1String("INTEGER"))
        return otInteger;
    if (type == QLatin1String("REAL"))
        return otReal;
    if (type == QLatin1String("DATE"))
        return otDate;
    if (type == QLatin1String("TIME"))
        return otTime;
    if (type == QLatin1String("DATETIME"))
        return otDateTime;
    if (type == QLatin1String("VARCHAR(4096)"))
        return otFormula;
    if (type == QLatin1String("VARCHAR(255)"))
        return otString;
    return -1;
}

bool TasResultColumnCodec::ToStored(const TasValueFormat& format, int kind, const QString& text, TasStoredValue& value)
{
    switch (kind) {
    case otInteger:
    case otColor: {
        qint64 integer = 0;
        if (!TasValueFormat::ReadInteger(text, integer))
            return false;
        // value is replaced only after a successful parse, so on failure the caller's value is
        // untouched.
        value = TasStoredValue();
        value.type = TasStoredValue::Type::Integer;
        value.integer = integer;
        return true;
    }
    case otReal: {
        double real = 0.0;
        if (!format.ReadReal(text, real))
            return false;
        value = TasStoredValue::FromReal(real);
        return true;
    }
    case otDate: {
        TDateTime day = 0.0;
        // Text that fails to read and a day that converts to an invalid QDate are both rejected.
        const QDate date = format.ReadDate(text, day) ? DateTime::ToDate(day) : QDate();
        if (!date.isValid())
            return false;
        value = textValue(date.toString(IsoDate));
        return true;
    }
    case otTime: {
        TDateTime time = 0.0;
        if (!format.ReadTime(text, time))
            return false;
        const QTime t = DateTime::ToTime(time);
        if (!t.isValid())
            return false;
        value = textValue(t.toString(IsoTime));
        return true;
    }
    case otDateTime: {
        // Date and time are formatted apart: a local QDateTime would shift or
        // lose a time that falls into a daylight-saving gap.
        TDateTime moment = 0.0;
        if (!format.ReadDateTime(text, moment))
            return false;
        const QDate date = DateTime::ToDate(moment);
        const QTime time = DateTime::ToTime(moment);
        if (!date.isValid() || !time.isValid())
            return false;
        // Joining the parts with 'T' gives the 19-character form that ToDisplay checks for.
        value = textValue(date.toString(IsoDate) + QLatin1Char('T') + time.toString(IsoTime));
        return true;
    }
    default:
        // Strings, formulas and any other kind are stored as given and never fail.
        value = textValue(text);
        return true;
    }
}

int TasResultColumnCodec::Bind(sqlite3_stmt* statement, int index, const TasStoredValue& value)
{
    switch (value.type) {
    case TasStoredValue::Type::Integer:
        return sqlite3_bind_int64(statement, index, value.integer);
    case TasStoredValue::Type::Real:
        return sqlite3_bind_double(statement, index, value.real);
    case TasStoredValue::Type::Text:
        // The explicit byte length means no terminator is needed. SQLITE_TRANSIENT makes SQLite
        // copy the bytes before the call returns.
        return sqlite3_bind_text(statement, index, value.text.constData(), int(value.text.size()), SQLITE_TRANSIENT);
    default:
        // Null, including a NaN passed through FromReal, binds SQL NULL.
        return sqlite3_bind_null(statement, index);
    }
}

QString TasResultColumnCodec::ToDisplay(const TasValueFormat& format, int kind, sqlite3_stmt* statement, int column)
{
    const int type = sqlite3_column_type(statement, column);
    // NULL shows as empty whatever the kind.
    if (type == SQLITE_NULL)
        return QString();
    switch (kind) {
    case otInteger:
    case otColor:
        if (type == SQLITE_INTEGER)
            return QString::number(sqlite3_column_int64(statement, column));
        break;
    case otReal:
        // An integer in a Real column is still shown as a real.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
            return format.RealToDisplay(sqlite3_column_double(statement, column));
        break;
    case otDate:
        if (type == SQLITE_TEXT) {
            const QDate date = QDate::fromString(Sqlite::ColumnText(statement, column), IsoDate);
            if (date.isValid())
                return format.DateToDisplay(DateTime::FromDate(date));
        }
        break;
    case otTime:
        if (type == SQLITE_TEXT) {
            const QTime time = QTime::fromString(Sqlite::ColumnText(statement, column), IsoTime);
            if (time.isValid())
                return format.TimeToDisplay(DateTime::FromTime(time));
        }
        break;
    case otDateTime:
        if (type == SQLITE_TEXT) {
            const QString text = Sqlite::ColumnText(statement, column);
            // The text must be exactly yyyy-MM-ddTHH:mm:ss: 10 date characters, 'T' at index 10,
            // then the time from index 11.
            const QDate date = QDate::fromString(text.left(10), IsoDate);
            const QTime time = QTime::fromString(text.mid(11), IsoTime);
            if (text.size() == 19 && text[10] == QLatin1Char('T') && date.isValid() && time.isValid())
                return format.DateTimeToDisplay(DateTime::FromDate(date) + DateTime::FromTime(time));
        }
        break;
    default:
        break;
    }
    // Values whose stored type does not fit the kind, and kind -1, fall through to the display by
    // stored type.
    return genericDisplay(format, statement, column);
}
