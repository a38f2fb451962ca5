// Cost of recording results as the table grows: FindCase + StoreResult per
// case with a commit per run tick, and the ranking query of Smart Search.
//
// Tables of 10k, 100k and 1M rows (5 rules, 25 statistics, walk-forward off
// and on) are built once in bulk and kept in $PARAMORA_BENCH_DATA (default:
// <temp>/paramora-bench-results); each run trims its table back to its size.
// Arguments of StoreAndFind: rows, walk-forward, page cache in MiB.

#include "results/resultsdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <random>

namespace {

constexpr int CasesPerTick = 4;
constexpr int WarmUpTicks = 50;

const QVector<int> RuleKinds = {otInteger, otReal, otInteger, otDate, otString};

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

// Case i: the first rule a permutation of i (so keys arrive in no order),
// the others cycling through a few values as a grid of rules does.
qint64 FirstRule(qint64 i)
{
    return qint64((quint64(i) * 2654435761ULL) & 0x7fffffffULL);
}

QStringList CaseValues(const TasValueFormat& format, qint64 i)
{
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

bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Builds a table of `rows` cases: the first through the class (which makes
// the table and its indexes), the rest inserted with the indexes dropped,
// then the indexes made again, as a bulk load does.
bool BuildFixture(const QString& path, qint64 rows, bool walkForward)
{
    const QString building = path + QStringLiteral(".building");
    QFile::remove(building);
    const TasValueFormat format(QLocale::c());
    std::mt19937_64 random(42);
    {
        TasResultsDatabase maker;
        maker.SetWorkingPath(building);
        maker.SetSetup(Setup(walkForward));
        maker.SetValueFormat(format);
        const QVector<TasStatRecord> statistics = RandomStatistics(random);
        if (!maker.StoreResult(CaseValues(format, 1), statistics, &statistics))
            return false;
        maker.CloseResults();
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(building.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return false;
    Exec(db, "PRAGMA synchronous=OFF; PRAGMA cache_size=-524288; PRAGMA temp_store=MEMORY");
    QList<QByteArray> indexes;
    sqlite3_stmt* statement = nullptr;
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

    const int statisticColumns = int(StatisticNames().size()) * (walkForward ? 6 : 3);
    QByteArray insert = "INSERT INTO OpResult VALUES (?";
    for (int c = 1; c < 5 + statisticColumns + 1; ++c)
        insert += ",?";
    insert += ")";
    sqlite3_prepare_v2(db, insert.constData(), -1, &statement, nullptr);
    std::uniform_real_distribution<double> value(-100000.0, 100000.0);
    Exec(db, "BEGIN");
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
    for (const QByteArray& sql : indexes)
        if (!Exec(db, sql.constData()))
            return false;
    Exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    sqlite3_close(db);
    QFile::remove(path);
    return QFile::rename(building, path);
}

// The table of a size, trimmed back to it; empty when it cannot be made.
QString Fixture(qint64 rows, bool walkForward)
{
    const QString path = QDir(DataDir()).filePath(QStringLiteral("results-%1-%2.adb").arg(rows).arg(walkForward));
    if (!QFileInfo::exists(path) && !BuildFixture(path, rows, walkForward))
        return QString();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
        Exec(db, QByteArray("DELETE FROM OpResult WHERE ID > " + QByteArray::number(rows)).constData());
    sqlite3_close(db);
    return path;
}

void StoreAndFind(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const bool walkForward = state.range(1) != 0;
    const QString path = Fixture(rows, walkForward);
    if (path.isEmpty()) {
        state.SkipWithError("cannot build the table");
        return;
    }
    const TasValueFormat format(QLocale::c());
    TasResultsDatabase db;
    db.SetWorkingPath(path);
    db.SetSetup(Setup(walkForward));
    db.SetValueFormat(format);
    db.SetCacheSizeKiB(int(state.range(2)) * 1024);
    if (!db.OpenResults(true, false)) {
        state.SkipWithError("cannot open the table");
        return;
    }
    std::mt19937_64 random(7);
    qint64 next = db.LastResultId() + 1;
    qint64 failures = 0;
    auto tick = [&] {
        for (int c = 0; c < CasesPerTick; ++c, ++next) {
            const QStringList values = CaseValues(format, next);
            const QVector<TasStatRecord> statistics = RandomStatistics(random);
            bool found = false;
            qint64 id = 0;
            db.FindCase(values, found, id);
            if (found || !db.StoreResult(values, statistics, &statistics))
                ++failures;
        }
        db.CommitPending();
    };
    for (int t = 0; t < WarmUpTicks; ++t)
        tick();
    // The longest tick shows the pause a checkpoint puts into the main
    // thread.
    double longestTick = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        tick();
        longestTick = std::max(longestTick,
                               std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    if (failures)
        state.SkipWithError("a case was not stored");
    state.counters["longest_tick_ms"] = longestTick;
    state.counters["per_case"] =
        benchmark::Counter(double(state.iterations() * CasesPerTick), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    db.CloseResults();
    Fixture(rows, walkForward);
}

void RankingQuery(benchmark::State& state)
{
    const qint64 rows = state.range(0);
    const QString path = Fixture(rows, false);
    if (path.isEmpty()) {
        state.SkipWithError("cannot build the table");
        return;
    }
    TasResultsDatabase db;
    db.SetWorkingPath(path);
    db.SetSetup(Setup(false));
    db.SetValueFormat(TasValueFormat(QLocale::c()));
    if (!db.OpenResults(true, false)) {
        state.SkipWithError("cannot open the table");
        return;
    }
    const QString sql = QStringLiteral("Select Top 100 cb.* From OpResult cb Order By ClosedNetProfit DESC");
    for (auto _ : state) {
        QStringList columns;
        QVector<QStringList> result;
        if (!db.Query(sql, columns, result) || result.size() != 100) {
            state.SkipWithError("query failed");
            break;
        }
        benchmark::DoNotOptimize(result);
    }
    db.CloseResults();
}

} // namespace

BENCHMARK(StoreAndFind)
    ->ArgNames({"rows", "wf", "cacheMiB"})
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}, {64}})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The page cache at the largest size: rows are found and their index pages
// read through it.
BENCHMARK(StoreAndFind)
    ->ArgNames({"rows", "wf", "cacheMiB"})
    ->ArgsProduct({{1000000}, {0}, {8, 256, 1024}})
    ->Iterations(250)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(RankingQuery)->ArgNames({"rows"})->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
