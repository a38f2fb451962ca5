/*
 * Thin wrappers that pass QString text to SQLite as UTF-8 and return owning handles. Failures come
 * back as null or false, with the text in an optional error pointer.
 */
#include "results/sqlitehandle.h"

namespace Sqlite {

TasSqliteConnection Open(const QString& path, int flags, QString* error)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw, flags, nullptr);
    // Wrapped at once, because sqlite3_open_v2 can return a handle even when it fails; that handle
    // is closed when db goes out of scope. With no handle, only the code's generic text is
    // available.
    TasSqliteConnection db(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = raw ? ErrorText(raw) : QString::fromUtf8(sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 1);
    return db;
}

bool Exec(sqlite3* db, const QString& sql, QString* error)
{
    char* message = nullptr;
    // The message is allocated by SQLite and freed here with sqlite3_free. It may be null, in
    // which case the connection's error is used.
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error)
            *error = message ? QString::fromUtf8(message) : ErrorText(db);
        sqlite3_free(message);
        return false;
    }
    return true;
}

TasSqliteStatement Prepare(sqlite3* db, const QString& sql, QString* error, bool persistent)
{
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // With the byte length given and no tail pointer, only the first statement is compiled. Text
    // holding only blanks or comments succeeds with a null statement, reported as "empty
    // statement".
    const int rc = sqlite3_prepare_v3(db, utf8.constData(), int(utf8.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &raw, nullptr);
    TasSqliteStatement statement(raw);
    if (rc != SQLITE_OK || !raw) {
        if (error)
            *error = rc != SQLITE_OK ? ErrorText(db) : QStringLiteral("empty statement");
        return nullptr;
    }
    return statement;
}

QString QueryText(sqlite3* db, const QString& sql)
{
    TasSqliteStatement statement = Prepare(db, sql);
    // Only the first row is stepped; a NULL value there also yields an empty string.
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return QString();
    return ColumnText(statement.get(), 0);
}

QString ErrorText(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

QString ColumnText(sqlite3_stmt* statement, int column)
{
    // Text is fetched before the byte count, so the count is that of the UTF-8 form. An SQL NULL
    // gives a null pointer and a null QString.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

QString QuoteIdentifier(const QString& name)
{
    // my"col becomes "my""col".
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace Sqlite
