#pragma once

#include <QString>

#include <sqlite3.h>

#include <memory>

// Owning handles for the raw SQLite API and the few calls every user of it
// repeats. A statement must be finalized before its connection is closed:
// declare statement members after the connection member, or reset them first.
struct TasSqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct TasSqliteFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using TasSqliteConnection = std::unique_ptr<sqlite3, TasSqliteCloser>;
using TasSqliteStatement = std::unique_ptr<sqlite3_stmt, TasSqliteFinalizer>;

namespace Sqlite {

// Opens a database file with sqlite3_open_v2 flags. Returns null and sets
// error when the file cannot be opened.
TasSqliteConnection Open(const QString& path, int flags, QString* error = nullptr);

// Runs one or more statements that return no rows. Returns false and sets
// error on the first failing statement.
bool Exec(sqlite3* db, const QString& sql, QString* error = nullptr);

// Prepares the first statement of sql. Returns null and sets error when it
// does not compile. A persistent statement is kept for many runs.
TasSqliteStatement Prepare(sqlite3* db, const QString& sql, QString* error = nullptr, bool persistent = false);

// The first column of the first row of a query as text; empty when there is
// no row or the query fails.
QString QueryText(sqlite3* db, const QString& sql);

QString ErrorText(sqlite3* db);
QString ColumnText(sqlite3_stmt* statement, int column);

// Identifiers in double quotes with embedded quotes doubled, so that any name
// stays one identifier whatever characters it holds.
QString QuoteIdentifier(const QString& name);

} // namespace Sqlite
