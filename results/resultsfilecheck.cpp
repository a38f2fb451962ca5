/*
 * Decides what a results database file holds without changing it. Check first settles what the
 * file system alone can tell (missing, not a file, zero bytes) and then calls read. read opens the
 * file read-only, counts the schema's entries, loads the OpResult schema and steps a max() over
 * its ID column. A failing SQLite call is sorted by its error code into Damaged or Unavailable.
 * Around read, Check notes which write-ahead companions were absent beforehand and removes those
 * the read left behind.
 */
#include "results/resultsfilecheck.h"

#include "results/resultschema.h"
#include "results/sqlitehandle.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Errors that say the file's content is wrong, as opposed to errors that say
// it cannot be reached now.
bool isDamage(int code)
{
    // Extended error codes keep the primary code in their low byte, so every extended variant of a
    // listed code counts as damage. Any other code, such as a busy or permission error, becomes
    // Unavailable.
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT
        || primary == SQLITE_SCHEMA;
}

} // namespace

TasResultsFileCheck TasResultsFileCheck::Check(const QString& path, int busyTimeoutMs)
{
    const QFileInfo info(path);
    if (!info.exists())
        return TasResultsFileCheck(State::Missing);
    if (!info.isFile())
        return TasResultsFileCheck(State::Damaged, QStringLiteral("it is not a file"));
    if (info.size() == 0)
        return TasResultsFileCheck(State::NoTable);
    // Reading a database of the write-ahead log kind leaves an empty log and
    // its index beside it; they would make the file look changed now.
    QStringList created;
    // Only companions absent before the read are recorded, so ones that were already there are
    // left alone.
    for (const char* suffix : {"-wal", "-shm"})
        if (!QFileInfo::exists(path + QLatin1String(suffix)))
            created << path + QLatin1String(suffix);
    const TasResultsFileCheck result = read(path, busyTimeoutMs);
    // A leftover index is removed whatever its size, but a leftover log only while it is empty, so
    // no logged change is thrown away.
    for (const QString& companion : std::as_const(created))
        if (QFileInfo(companion).exists() && (companion.endsWith(QLatin1String("-shm")) || QFileInfo(companion).size() == 0))
            QFile::remove(companion);
    return result;
}

TasResultsFileCheck TasResultsFileCheck::read(const QString& path, int busyTimeoutMs)
{
    QString error;
    TasSqliteConnection db = Sqlite::Open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, &error);
    if (!db)
        return TasResultsFileCheck(State::Unavailable, error);
    sqlite3_busy_timeout(db.get(), busyTimeoutMs);
    // Reads the connection's last error, so it only means something right after the call that
    // failed.
    auto failure = [&db]() {
        const int code = sqlite3_extended_errcode(db.get());
        return TasResultsFileCheck(isDamage(code) ? State::Damaged : State::Unavailable, Sqlite::ErrorText(db.get()));
    };
    TasSqliteStatement tables = Sqlite::Prepare(db.get(), QStringLiteral("SELECT count(*) FROM sqlite_schema"));
    if (!tables || sqlite3_step(tables.get()) != SQLITE_ROW)
        return failure();
    if (sqlite3_column_int64(tables.get(), 0) == 0)
        return TasResultsFileCheck(State::NoTable);
    tables.reset();
    TasResultSchema schema;
    // Load can fail with an SQLite error pending, which is sorted like any other failure, or with
    // none, which is reported as the table being absent.
    if (!schema.Load(db.get())) {
        if (sqlite3_errcode(db.get()) != SQLITE_OK && sqlite3_errcode(db.get()) != SQLITE_DONE)
            return failure();
        return TasResultsFileCheck(State::Damaged, QStringLiteral("it holds no table OpResult"));
    }
    if (schema.IdColumn() < 0 || schema.RuleCount() == 0)
        return TasResultsFileCheck(State::Damaged, QStringLiteral("its table OpResult has no ID or no rule columns"));
    // Stepping a statement over OpResult itself shows that the table can be read, not only that it
    // is declared; the value found is not used.
    TasSqliteStatement last = Sqlite::Prepare(
        db.get(), QStringLiteral("SELECT max(") + Sqlite::QuoteIdentifier(schema.Column(schema.IdColumn()).Name)
                      + QLatin1String(") FROM OpResult"));
    if (!last || sqlite3_step(last.get()) != SQLITE_ROW)
        return failure();
    return TasResultsFileCheck(State::Valid);
}
