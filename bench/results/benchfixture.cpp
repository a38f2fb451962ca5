/*
 * Builds the SQLite results tables the benchmarks run on, keeps them on disk, and reopens them
 * trimmed to their size. Fixture builds a missing table through BuildFixture, which stores case 1
 * through TasResultsDatabase so the class makes the schema, then bulk-inserts the other cases with
 * raw SQLite and remakes the indexes afterwards. CaseValues and the bulk insert derive each case's
 * rule values from its number i by the same formulas. OpenFixture points a TasResultsDatabase at
 * the table and opens it, and DropColumnIndex removes an index a benchmark made.
 */
#include "benchfixture.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace benchfixture {

namespace {

// Kinds of the five rule columns, in order; the bulk insert binds integer, real, integer, ISO date
// text and text in the same order.
const QVector<int> RuleKinds = {otInteger, otReal, otInteger, otDate, otString};

bool Exec(sqlite3* db, const char* sql)
{
    // Runs one or more statements; true only on SQLITE_OK, and no error text is fetched.
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Builds a table of `rows` cases: the first through the class (which makes
// the table and its key), the rest inserted with the key dropped, then the
// key made again, as a bulk load does.
bool BuildFixture(const QString& path, qint64 rows, bool walkForward)
{
    // The table is built under a side name and renamed only at the end, so a build that fails
    // partway never leaves a file at path that Fixture would reuse as finished.
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    const TasValueFormat format(QLocale::c());
    // The fixed seed gives the same statistics on every build.
    std::mt19937_64 random(42);
    {
        TasResultsDatabase maker;
        maker.SetWorkingPath(building);
        maker.SetSetup(Setup(walkForward));
        maker.SetValueFormat(format);
        const QVector<TasStatRecord> statistics = RandomStatistics(random);
        if (maker.StoreResult(CaseValues(format, 1), statistics, &statistics) != TasStoreOutcome::Stored)
            return false;
        // The class closes its connection before the raw connection below opens the same file.
        maker.CloseResults();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(building.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    // A negative cache_size is in KiB, so -524288 asks for 512 MiB.
    Exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-524288; PRAGMA temp_store=MEMORY");
    QList<QByteArray> indexes;
    sqlite3_stmt* statement = nullptr;
    // The CREATE statements are kept so the same indexes can be made after the load; indexes
    // SQLite makes itself have no sql and are left out, since they cannot be dropped.
    sqlite3_prepare_v2(db, "SELECT name, sql FROM sqlite_master WHERE type='index' AND sql IS NOT NULL", -1,
                       &statement, nullptr);
    QList<QByteArray> names;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        names << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        indexes << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
    }
    sqlite3_finalize(statement);
    for (const QByteArray& name : names)
        Exec(db, QByteArray("DROP INDEX \"" + name + "\"").constData());

    // 25 statistics with 3 values each, or 6 with walk-forward: 75 or 150 columns.
    const int statisticColumns = int(StatisticNames().size()) * (walkForward ? 6 : 3);
    QByteArray insert = "INSERT INTO OpResult VALUES (?";
    // One placeholder per column: 5 rules, the statistics and the ID, so 81 with walk-forward off.
    for (int c = 1; c < 5 + statisticColumns + 1; ++c)
        insert += ",?";
    insert += ")";
    sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr);
    std::uniform_real_distribution<double> value(-100000.0, 100000.0);
    Exec(db, "BEGIN");
    // Starts at 2 because case 1 was stored through the class above.
    for (qint64 i = 2; i <= rows; ++i) {
        sqlite3_bind_int64(statement, 1, FirstRule(i));
        sqlite3_bind_double(statement, 2, (i % 97) * 0.25);
        sqlite3_bind_int64(statement, 3, i % 13);
        const QByteArray day = QDate(2007, 1, 1).addDays(i % 365).toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(statement, 4, day.constData(), -1, SQLITE_TRANSIENT);
        const QByteArray text = "S" + QByteArray::number(i % 7);
        sqlite3_bind_text(statement, 5, text.constData(), -1, SQLITE_TRANSIENT);
        for (int c = 0; c < statisticColumns; ++c)
            sqlite3_bind_double(statement, 6 + c, value(random));
        sqlite3_bind_int64(statement, 6 + statisticColumns, i);
        if (sqlite3_step(statement) != SQLITE_DONE)
            return false;
        sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
    Exec(db, "COMMIT");
    // A failed index leaves the side file behind and no file at path.
    for (const QByteArray& sql : indexes)
        if (!Exec(db, sql.constData()))
            return false;
    // Moves the WAL into the main file, since only the main file is renamed.
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    // Removed first because QFile::rename does not overwrite.
    QFile::remove(path);
    return QFile::rename(building, path);
}

} // namespace

QStringList StatisticNames()
{
    static const char* const names[] = {
        "ClosedNetProfit", "NetProfit",       "GrossProfit",    "GrossLoss",      "TotalTrades",
        "PercentProfitable", "WinningTrades", "LosingTrades",   "AvgTrade",       "AvgWin",
        "AvgLoss",         "RatioAvgWinLoss", "LargestWin",     "LargestLoss",    "MaxConsecWins",
        "MaxConsecLosses", "AvgBarsInTrade",  "MaxDrawdown",    "ProfitFactor",   "ReturnOnAccount",
        "SharpeRatio",     "RecoveryFactor",  "MaxContracts",   "Commission",     "Slippage"};
    QStringList list;
    for (const char* name : names)
        list << QString::fromLatin1(name);
    return list;
}

QString DataDir()
{
    const QByteArray configured = qgetenv("PARAMORA_BENCH_DATA");
    const QString dir = configured.isEmpty() ? QDir::temp().filePath(QStringLiteral("paramora-bench-results"))
                                             : QString::fromLocal8Bit(configured);
    QDir().mkpath(dir);
    return dir;
}

qint64 FirstRule(qint64 i)
{
    // An odd multiplier keeps the low 31 bits distinct for distinct i below 2^31 while scattering
    // neighbours: i = 1 gives 2654435761 & 0x7fffffff = 506952113.
    return qint64((quint64(i) * 2654435761ULL) & 0x7fffffffULL);
}

QStringList CaseValues(const TasValueFormat& format, qint64 i)
{
    // For i = 100: FirstRule(100), 0.75, 9, the date 2007-04-11 and "S2".
    return {QString::number(FirstRule(i)), format.RealToDisplay((i % 97) * 0.25), QString::number(i % 13),
            format.DateToDisplay(DateTime::FromDate(QDate(2007, 1, 1).addDays(i % 365))),
            QStringLiteral("S") + QString::number(i % 7)};
}

QVector<TasStatRecord> RandomStatistics(std::mt19937_64& random)
{
    std::uniform_real_distribution<double> value(-100000.0, 100000.0);
    QVector<TasStatRecord> records;
    for (const QString& name : StatisticNames())
        records.append({name, value(random), value(random), value(random), 4});
    return records;
}

TasResultsSetup Setup(bool walkForward)
{
    TasResultsSetup setup;
    setup.Loaded = true;
    setup.RuleKinds = RuleKinds;
    setup.WalkForward = walkForward;
    return setup;
}

QString Fixture(qint64 rows, bool walkForward)
{
    // "keyonly": tables as the program makes them since column indexes are
    // made on demand (an earlier table of that size holds every index).
    const QString path =
        QDir(DataDir()).filePath(QStringLiteral("results-keyonly-%1-%2.adb").arg(rows).arg(walkForward));
    // A kept file is reused across runs; it is built only when missing.
    if (!QFileInfo::exists(path) && !BuildFixture(path, rows, walkForward))
        return QString();
    sqlite3* db = nullptr;
    // Rows a benchmark added have IDs above rows and are deleted; if the open fails the path is
    // still returned untrimmed.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        Exec(db, QByteArray("DELETE FROM OpResult WHERE ID > " + QByteArray::number(rows)).constData());
    sqlite3_close(db);
    return path;
}

void DropColumnIndex(const QString& path, int column)
{
    sqlite3* db = nullptr;
    // IF EXISTS makes a repeated drop harmless.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        Exec(db, QByteArray("DROP INDEX IF EXISTS \"" + TasResultSchema::ColumnIndexName(column).toUtf8() + "\"")
                     .constData());
    sqlite3_close(db);
}

QString OpenFixture(TasResultsDatabase& db, qint64 rows, bool walkForward, int cacheSizeKiB)
{
    const QString path = Fixture(rows, walkForward);
    if (path.isEmpty())
        return QStringLiteral("cannot build the table");
    db.SetWorkingPath(path);
    db.SetSetup(Setup(walkForward));
    db.SetValueFormat(TasValueFormat(QLocale::c()));
    // With 0 or less the class keeps its own cache size.
    if (cacheSizeKiB > 0)
        db.SetCacheSizeKiB(cacheSizeKiB);
    if (!db.OpenResults(true, false))
        return QStringLiteral("cannot open the table");
    return QString();
}

} // namespace benchfixture
