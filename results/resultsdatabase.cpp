/*
 * Keeps results, one row per case of rule values, in the SQLite table OpResult and serves them to
 * result views. prepareWorkingCopy and OpenResults copy a project file to a working file and open
 * it. StoreResult writes cases through one connection inside a batch transaction that
 * CommitPending ends, while OpenQuery and Query run user SQL on a second, read-only connection
 * checked by an authorizer. Column indexes beyond OpKey are made when a query first needs them.
 * m_condition records the table's state, views are suspended and reopened around each change, and
 * CloseResults commits and checkpoints before SaveResults copies the working file back.
 */
#include "results/resultsdatabase.h"

#include "results/databasefile.h"
#include "results/resultcolumncodec.h"
#include "results/resultsfilecheck.h"
#include "results/resultviewobserver.h"
#include "results/sqlscanner.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QScopedValueRollback>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Names the same table as the schema's TableName; the index queries below also spell it as a
// literal.
const QString TableName = QStringLiteral("OpResult");
const QString NewerWorkingCopyQuestion =
    QStringLiteral("The temp db file is newer than the project db file. Use that instead?");
const QString RestructureQuestion = QStringLiteral("Restructure database is very time consuming. Continue?");
const QString RestructureWhileRunning = QStringLiteral("Cannot restructure database while optimizing");
const QString StatisticsUnreadable = QStringLiteral("Statistics received can not be processed");
const QString NotAvailable = QStringLiteral("N/A");
// Every stored case dirties one page in each index, so each checkpoint
// writes scattered pages and waits for the disk. On big tables few of those
// pages repeat between checkpoints; checkpointing every 10000 pages (40 MB
// of log) instead of SQLite's 1000 keeps the cost per case at a million rows
// within three times that at ten thousand (measured in bench/results), at the
// price of a longer pause at each checkpoint.
constexpr int CheckpointPages = 10000;

// Queries of result views may read and call functions, nothing else. The
// two functions that reach outside the database are refused by name.
int readOnlyAuthorizer(void*, int action, const char*, const char* detail, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (detail && (sqlite3_stricmp(detail, "load_extension") == 0 || sqlite3_stricmp(detail, "fts3_tokenizer") == 0))
            return SQLITE_DENY;
        return SQLITE_OK;
    default:
        return SQLITE_DENY;
    }
}

// An empty value becomes "N/A" before conversion, both when a case is looked up and when it is
// stored, so the two agree on blank rule values.
QString valueText(const QString& text)
{
    return text.isEmpty() ? NotAvailable : text;
}

} // namespace

// Values are converted between text and stored form with the system locale.
TasResultsDatabase::TasResultsDatabase()
    : m_format(QLocale::system())
{
}

// Closing commits any pending batch and checkpoints the log; cursors callers still hold are
// detached from this database.
TasResultsDatabase::~TasResultsDatabase()
{
    closeConnections();
    for (TasResultCursor* cursor : std::as_const(m_cursors))
        cursor->Detach();
}

// Null and an observer already listed are ignored, so each observer is told once per notification.
void TasResultsDatabase::AddObserver(TasResultViewObserver* observer)
{
    if (observer && !m_observers.contains(observer))
        m_observers.append(observer);
}

void TasResultsDatabase::RemoveObserver(TasResultViewObserver* observer)
{
    m_observers.removeAll(observer);
}

template <typename Call> void TasResultsDatabase::notify(Call call)
{
    // A view may add or remove views while it is being told.
    const QVector<TasResultViewObserver*> observers = m_observers;
    // Working on a copy and checking membership again means a view removed during the loop is not
    // called. A view added during the loop waits for the next notification.
    for (TasResultViewObserver* observer : observers)
        if (m_observers.contains(observer))
            call(observer);
}

// Without a Confirm callback the default answer stands: a newer working copy is adopted, and a
// restructure is not done.
bool TasResultsDatabase::ask(const QString& question, bool defaultAnswer) const
{
    return m_callbacks.Confirm ? m_callbacks.Confirm(question) : defaultAnswer;
}

void TasResultsDatabase::log(const QString& line) const
{
    if (m_callbacks.Log)
        m_callbacks.Log(line);
}

void TasResultsDatabase::show(const QString& message) const
{
    if (m_callbacks.ShowMessage)
        m_callbacks.ShowMessage(message);
}

// ---------------------------------------------------------------------------
// Connections

bool TasResultsDatabase::openConnections(bool create, QString* error)
{
    closeConnections();
    const int flags = m_readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX
                                 : SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    TasSqliteConnection db = Sqlite::Open(m_workingPath, flags, error);
    if (!db)
        return false;
    if (m_readOnly) {
        sqlite3_busy_timeout(db.get(), m_busyTimeoutMs);
        m_db = std::move(db);
        if (!m_schema.Load(m_db.get()) || !prepareStatements(error)) {
            if (error && error->isEmpty())
                *error = QStringLiteral("no table OpResult");
            closeConnections();
            return false;
        }
        return true;
    }
    // Defensive mode and an untrusted schema are set on the write connection here;
    // prepareStatements sets the same on the read connection.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // A lock held for a moment elsewhere (a checkpoint, a tool reading the
    // file) must not make the open fail.
    sqlite3_busy_timeout(db.get(), m_busyTimeoutMs);
    // The page size only takes on a new file, and must come before the
    // journal mode is set.
    Sqlite::Exec(db.get(), QStringLiteral("PRAGMA page_size=4096"));
    if (Sqlite::QueryText(db.get(), QStringLiteral("PRAGMA journal_mode=WAL")).compare(QLatin1String("wal"),
                                                                                         Qt::CaseInsensitive)
        != 0) {
        if (error)
            *error = QStringLiteral("the write-ahead log cannot be used: ") + Sqlite::ErrorText(db.get());
        return false;
    }
    // NORMAL: a commit reaches the log without waiting for the disk; it
    // survives the program being killed, not a power cut.
    if (!Sqlite::Exec(db.get(),
                      QStringLiteral("PRAGMA synchronous=NORMAL; PRAGMA temp_store=MEMORY; PRAGMA secure_delete=OFF; "
                                     "PRAGMA wal_autocheckpoint=")
                          + QString::number(CheckpointPages) + QLatin1String("; PRAGMA cache_size=-")
                          + QString::number(m_cacheKiB),
                      error))
        return false;
    m_db = std::move(db);

    // With create set, the table does not exist yet. createTable runs the CREATE statements and
    // then loads the schema and prepares the statements itself.
    if (!create && !m_schema.Load(m_db.get())) {
        if (error)
            *error = QStringLiteral("no table OpResult");
        closeConnections();
        return false;
    }
    if (!create && !prepareStatements(error)) {
        closeConnections();
        return false;
    }
    return true;
}

// The lookup binds rule k to ?k, for example WHERE Op_1 = ?1 AND Op_2 = ?2 LIMIT 1, which the
// unique key OpKey can answer. The insert lists every column in schema order as ?1..?n, so
// StoreResult binds column i at i+1.
bool TasResultsDatabase::prepareStatements(QString* error)
{
    const QString table = Sqlite::QuoteIdentifier(TableName);
    QStringList where;
    for (int k = 1; k <= m_schema.RuleCount(); ++k)
        where << Sqlite::QuoteIdentifier(TasResultSchema::RuleColumnName(k)) + QLatin1String(" = ?")
                + QString::number(k);
    QStringList columns;
    QStringList parameters;
    for (int i = 0; i < m_schema.ColumnCount(); ++i) {
        columns << Sqlite::QuoteIdentifier(m_schema.Column(i).Name);
        parameters << QLatin1Char('?') + QString::number(i + 1);
    }
    // A table without an ID column or rule columns cannot store or find cases, so it is not
    // opened.
    if (m_schema.IdColumn() < 0 || m_schema.RuleCount() == 0) {
        if (error)
            *error = QStringLiteral("OpResult has no ID or no rule columns");
        return false;
    }
    const QString id = Sqlite::QuoteIdentifier(m_schema.Column(m_schema.IdColumn()).Name);
    m_findStatement = Sqlite::Prepare(m_db.get(),
                                      QStringLiteral("SELECT ") + id + QLatin1String(" FROM ") + table
                                          + QLatin1String(" WHERE ") + where.join(QLatin1String(" AND "))
                                          + QLatin1String(" LIMIT 1"),
                                      error, true);
    m_insertStatement = Sqlite::Prepare(m_db.get(),
                                        QStringLiteral("INSERT INTO ") + table + QLatin1String(" (")
                                            + columns.join(QLatin1String(", ")) + QLatin1String(") VALUES (")
                                            + parameters.join(QLatin1String(", ")) + QLatin1Char(')'),
                                        error, true);
    // The last row in insertion order: ID is the table's row id.
    m_lastIdStatement = Sqlite::Prepare(m_db.get(),
                                        QStringLiteral("SELECT ") + id + QLatin1String(" FROM ") + table
                                            + QLatin1String(" ORDER BY rowid DESC LIMIT 1"),
                                        error, true);
    if (!m_findStatement || !m_insertStatement || !m_lastIdStatement)
        return false;

    // User queries run on a second connection to the same file, opened read-only with query_only
    // and the authorizer. Being separate, it sees committed rows only, so OpenQuery commits the
    // batch first.
    TasSqliteConnection readDb =
        Sqlite::Open(m_workingPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error);
    if (!readDb)
        return false;
    sqlite3_busy_timeout(readDb.get(), m_busyTimeoutMs);
    sqlite3_db_config(readDb.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(readDb.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // cache_size=-65536 gives this connection a page cache of 64 MiB.
    Sqlite::Exec(readDb.get(), QStringLiteral("PRAGMA query_only=1; PRAGMA cache_size=-65536"));
    sqlite3_set_authorizer(readDb.get(), readOnlyAuthorizer, nullptr);
    m_readDb = std::move(readDb);
    // m_indexStr holds Op_1;...;Op_n of the open table.
    m_indexStr = m_schema.KeyFieldList();
    loadColumnIndexes();
    return true;
}

void TasResultsDatabase::loadColumnIndexes()
{
    // A column counts as indexed when an index of the table begins with it.
    m_columnIndexed = QVector<bool>(m_schema.ColumnCount(), false);
    m_indexRefused.clear();
    // ID is the row id and needs no index of its own. The query lists the first column (seqno 0)
    // of each index on OpResult, so OpKey marks Op_1 but not Op_2 onward. Those columns get
    // FIndex<m> when a query asks for them.
    if (m_schema.IdColumn() >= 0)
        m_columnIndexed[m_schema.IdColumn()] = true;
    TasSqliteStatement leading = Sqlite::Prepare(m_db.get(), QStringLiteral("SELECT ii.name FROM pragma_index_list('OpResult') il,"
                                                                            " pragma_index_info(il.name) ii WHERE ii.seqno = 0"));
    while (leading && sqlite3_step(leading.get()) == SQLITE_ROW) {
        const int column = m_schema.IndexOf(Sqlite::ColumnText(leading.get(), 0));
        if (column >= 0)
            m_columnIndexed[column] = true;
    }
}

// Finds the columns whose index a query would use, from the tokens of its first statement after
// TOP is rewritten. Every word or quoted identifier after a FROM counts, and so does every one
// before it in a SELECT DISTINCT. A keyword token counts only when a column has that name.
QVector<int> TasResultsDatabase::ColumnsNeededBy(const QString& sql) const
{
    QVector<int> columns;
    const TasSqlScanner scanner(RewriteTopClause(sql));
    const int end = scanner.StatementEnd();
    // Before the first FROM (the result columns) a column needs its index
    // only inside min() or max() and in a "Select Distinct" list.
    bool fromSeen = false;
    bool distinct = false;
    for (int i = 0; i < end; ++i) {
        const TasSqlToken& token = scanner.At(i);
        if (token.TokenKind == TasSqlToken::Kind::Word) {
            if (scanner.IsWord(i, u"FROM"))
                fromSeen = true;
            else if (i > 0 && scanner.IsWord(i, u"DISTINCT") && scanner.IsWord(i - 1, u"SELECT"))
                distinct = true;
        } else if (token.TokenKind != TasSqlToken::Kind::Identifier) {
            continue;
        }
        bool wanted = fromSeen || distinct;
        if (!wanted) {
            // Walk out to the call that holds the token: min( ... ) or max( ... ).
            int depth = token.Depth;
            // Walks back to each enclosing "(", one depth out at a time, until one follows min or
            // max or the top level is reached. In max(abs(Net)) the "(" of abs is passed, and the
            // "(" of max makes Net wanted.
            for (int k = i - 1; k >= 0 && depth > 0; --k) {
                if (scanner.IsSymbol(k, QLatin1Char('(')) && scanner.At(k).Depth == depth - 1) {
                    if (k > 0 && (scanner.IsWord(k - 1, u"min") || scanner.IsWord(k - 1, u"max"))) {
                        wanted = true;
                        break;
                    }
                    --depth;
                }
            }
        }
        if (!wanted)
            continue;
        QString name = scanner.TextOf(i).toString();
        // Quoted identifiers lose their delimiters and doubled closing quotes are undone, so
        // "a""b" looks up column a"b. Bracketed names are only unwrapped.
        if (token.TokenKind == TasSqlToken::Kind::Identifier && name.size() >= 2) {
            const QChar open = name.front();
            const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
            name = name.mid(1, name.size() - 2);
            if (open != QLatin1Char('['))
                name.replace(QString(2, close), QString(close));
        }
        const int column = m_schema.IndexOf(name);
        // ID and repeated columns are left out; the result is in order of first appearance.
        if (column >= 0 && column != m_schema.IdColumn() && !columns.contains(column))
            columns.append(column);
    }
    return columns;
}

// Makes FIndex<m> for each listed column that has no index and was not refused before, each in its
// own immediate transaction so one failure keeps the others. Returns true when nothing is missing.
// Returns false when any index fails or the database is closed, read-only or already building. The
// pending batch is committed first, since a new transaction cannot begin inside it.
bool TasResultsDatabase::EnsureColumnIndexes(const QVector<int>& columns)
{
    // A query made while an index is being made (by whoever is told the
    // progress) runs without the index.
    if (!IsOpen() || m_readOnly || m_makingIndexes)
        return false;
    QVector<int> missing;
    for (int column : columns)
        if (!HasColumnIndex(column) && !m_indexRefused.contains(column) && !missing.contains(column))
            missing.append(column);
    if (missing.isEmpty())
        return true;
    if (!CommitPending())
        return false;
    // Stays set until return, so a query opened from an IndexProgress callback runs without
    // indexes instead of starting a nested build.
    QScopedValueRollback<bool> making(m_makingIndexes, true);
    // How far a build is, from the steps SQLite has taken: about
    // StepsPerRow virtual machine steps per row of the table while it reads
    // the rows, counted as ScanShare of the build (the sort and the writing
    // of the index after take no steps).
    constexpr int StepsPerCall = 20000;
    constexpr double StepsPerRow = 8.0;
    constexpr double ScanShare = 0.8;
    struct Progress {
        const TasResultsCallbacks* Callbacks;
        QString Text;
        double Done = 0; // thousandths before this column
        double Share = 0; // thousandths of this column
        double Steps = 0;
        double Expected = 1;
        QElapsedTimer Shown;
    };
    // The highest ID is taken as the row count, at least 1, so Expected is never zero.
    const qint64 rows = qMax<qint64>(1, LastResultId());
    Progress progress{&m_callbacks, QString(), 0, 0, 0, 1, {}};
    const bool tell = bool(m_callbacks.IndexProgress);
    // The handler captures nothing, so it converts to the C callback, and it returns 0 so the
    // build is never interrupted. It reports in thousandths at most every 200 ms. With two
    // columns, halfway through the second scan (Steps = 4 × rows) it reports 500 + 500 × 0.8 × 0.5
    // = 700.
    if (tell)
        sqlite3_progress_handler(
            m_db.get(), StepsPerCall,
            [](void* data) {
                auto* p = static_cast<Progress*>(data);
                p->Steps += StepsPerCall;
                if (p->Shown.elapsed() >= 200) {
                    p->Shown.restart();
                    const double part = ScanShare * qMin(1.0, p->Steps / p->Expected);
                    p->Callbacks->IndexProgress(p->Text, int(p->Done + p->Share * part));
                }
                return 0;
            },
            &progress);
    bool made = true;
    for (qsizetype n = 0; n < missing.size(); ++n) {
        const int column = missing[n];
        const QString name = m_schema.Column(column).Name;
        progress.Text = missing.size() == 1
            ? QStringLiteral("Indexing column %1 of %2 rows").arg(name).arg(rows)
            : QStringLiteral("Indexing column %1 of %2 rows (%3 of %4)").arg(name).arg(rows).arg(n + 1).arg(missing.size());
        // Each column gets an equal share of 1000. With four columns, the third starts at Done 500
        // with Share 250.
        progress.Done = 1000.0 * double(n) / double(missing.size());
        progress.Share = 1000.0 / double(missing.size());
        progress.Steps = 0;
        progress.Expected = StepsPerRow * double(rows);
        progress.Shown.start();
        if (tell)
            m_callbacks.IndexProgress(progress.Text, int(progress.Done));
        QString error;
        // Each index is committed on its own, so one that fails does not undo those made before
        // it.
        TasSqliteTransaction transaction(m_db.get(), TasSqliteTransaction::Mode::Immediate, &error);
        const bool done = transaction.IsActive() && Sqlite::Exec(m_db.get(), m_schema.ColumnIndexStatement(column), &error)
            && transaction.Commit(&error);
        if (!done) {
            // Not tried again until the table is opened again.
            log(QStringLiteral("The index of column %1 could not be made (%2); queries by it read the whole table")
                    .arg(name, error));
            m_indexRefused.insert(column);
            made = false;
            continue;
        }
        m_columnIndexed[column] = true;
        ++m_indexesMade;
    }
    if (tell)
        sqlite3_progress_handler(m_db.get(), 0, nullptr, nullptr);
    // The new index is all in the log: written into the file now, queries
    // read it from there instead of looking up every page in the log.
    sqlite3_wal_checkpoint_v2(m_db.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (tell)
        m_callbacks.IndexProgress(progress.Text, 1000);
    return made;
}

// Asks for every column but ID.
bool TasResultsDatabase::EnsureAllColumnIndexes()
{
    QVector<int> columns;
    for (int i = 0; i < m_schema.ColumnCount(); ++i)
        if (i != m_schema.IdColumn())
            columns.append(i);
    return EnsureColumnIndexes(columns);
}

bool TasResultsDatabase::closeConnections()
{
    // Cursors are detached before the read connection their statements were prepared on is closed;
    // m_cursors is then empty.
    for (TasResultCursor* cursor : std::as_const(m_cursors))
        cursor->Detach();
    m_cursors.clear();
    // Without a write connection, only the schema and the index flags are cleared.
    if (!m_db) {
        m_schema = TasResultSchema();
        m_columnIndexed.clear();
        return true;
    }
    // CommitPending keeps a batch whose transaction is still active after a failed commit. No
    // later commit comes here, so the batch is dropped and its row count logged.
    if (m_pending && !CommitPending() && m_pending) {
        log(QStringLiteral("%1 results that could not be committed are lost").arg(m_pendingRows));
        m_pending.reset();
        m_pendingRows = 0;
    }
    // Prepared statements are released before their connections close, because sqlite3_close
    // refuses a connection that still has unfinalized statements.
    m_findStatement.reset();
    m_insertStatement.reset();
    m_lastIdStatement.reset();
    m_readDb.reset();
    if (m_readOnly) {
        sqlite3_close_v2(m_db.release());
        m_schema = TasResultSchema();
        m_columnIndexed.clear();
        return true;
    }
    // Writing the log into the file now, while this is the only
    // connection, leaves a file that is complete on its own.
    TasSqliteStatement checkpoint = Sqlite::Prepare(m_db.get(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // wal_checkpoint(TRUNCATE) returns one row whose first field is 1 when the checkpoint was
    // blocked. 0 means the whole log reached the file.
    bool complete = checkpoint && sqlite3_step(checkpoint.get()) == SQLITE_ROW
        && sqlite3_column_int(checkpoint.get(), 0) == 0;
    checkpoint.reset();
    sqlite3* raw = m_db.release();
    // If sqlite3_close fails, sqlite3_close_v2 hands the handle over to be closed once its last
    // statement is finalized, and the result reports an incomplete close.
    if (sqlite3_close(raw) != SQLITE_OK) {
        complete = false;
        sqlite3_close_v2(raw);
    }
    m_schema = TasResultSchema();
    m_columnIndexed.clear();
    return complete;
}

void TasResultsDatabase::setCondition(Condition condition, const QString& problem)
{
    // A problem is logged once; logProblem stays quiet until the condition or its text changes.
    if (condition != m_condition || problem != m_problem)
        m_problemLogged = false;
    m_condition = condition;
    m_problem = problem;
}

void TasResultsDatabase::logProblem()
{
    if (m_problemLogged || m_problem.isEmpty())
        return;
    m_problemLogged = true;
    log(m_problem);
}

// ---------------------------------------------------------------------------
// Opening, closing, copying

bool TasResultsDatabase::prepareWorkingCopy(bool offerNewer, bool adoptNewer)
{
    // Readies the working file from the project file. Returns true only when the working file now
    // holds the results to open; false leaves the table closed. A working file newer than the
    // project file is adopted when adoptNewer is set or the user agrees; otherwise the project
    // file is copied over it.
    const TasResultsFileCheck project = TasResultsFileCheck::Check(m_projectPath, m_busyTimeoutMs);
    const TasResultsFileCheck working = TasResultsFileCheck::Check(m_workingPath, m_busyTimeoutMs);
    using State = TasResultsFileCheck::State;
    // A damaged file may be the only copy of results that matter: it is
    // neither copied nor replaced.
    for (const auto& [path, check] : {std::pair(m_projectPath, project), std::pair(m_workingPath, working)}) {
        if (check.Result() == State::Damaged) {
            setCondition(Condition::Damaged, QStringLiteral("The results database %1 is damaged (%2); it is left as "
                                                            "it is")
                                                 .arg(path, check.Problem()));
            return false;
        }
        if (check.Result() == State::Unavailable) {
            setCondition(Condition::Unavailable,
                         QStringLiteral("The results database %1 cannot be read (%2)").arg(path, check.Problem()));
            return false;
        }
    }
    // A run that discarded the results (to start afresh) and was cut off
    // before its first result left no working file: the project file's rows
    // are the erased ones.
    if (adoptNewer && working.Result() == State::Missing)
        return false;
    bool adoptWorking = false;
    if (offerNewer && working.Result() != State::Missing) {
        // When there is no project file, an existing working file is adopted without asking.
        if (project.Result() == State::Missing)
            adoptWorking = true;
        else if (TasDatabaseFile::ModifiedTime(m_workingPath) > TasDatabaseFile::ModifiedTime(m_projectPath))
            adoptWorking = adoptNewer || ask(NewerWorkingCopyQuestion, true);
    }
    if (adoptWorking) {
        // Adopting copies the working file back over the project file, so both hold the same
        // results.
        TasDatabaseFile::Copy(m_workingPath, m_projectPath);
        m_workingIsCurrent = true;
        return true;
    }
    if (project.Result() == State::Missing) {
        // The table stays closed until the first result creates it; a
        // working file of that name comes from elsewhere.
        m_workingIsStale = working.Result() != State::Missing;
        return false;
    }
    if (!TasDatabaseFile::Copy(m_projectPath, m_workingPath)) {
        setCondition(Condition::Unavailable,
                     QStringLiteral("The working copy %1 of the results database cannot be written").arg(m_workingPath));
        logProblem();
        return false;
    }
    m_workingIsCurrent = true;
    return true;
}

// Opens the file at path in place, as the working path, without a working copy. A file without the
// table leaves the condition NoTable and nothing open. Views are suspended while the connections
// change, and their queries are reopened either way.
bool TasResultsDatabase::OpenResultsReadOnly(const QString& path)
{
    if (IsOpen())
        CloseResults();
    m_readOnly = true;
    m_workingPath = path;
    m_workingIsCurrent = false;
    m_workingIsStale = false;
    setCondition(Condition::NoTable);
    notify([](TasResultViewObserver* view) { view->SuspendLayoutCapture(); });
    if (TasDatabaseFile::Exists(path)) {
        const TasResultsFileCheck check = TasResultsFileCheck::Check(path, m_busyTimeoutMs);
        QString error;
        if (check.Result() == TasResultsFileCheck::State::Damaged)
            setCondition(Condition::Damaged,
                         QStringLiteral("The results database %1 is damaged (%2); it is left as it is")
                             .arg(path, check.Problem()));
        else if (check.Result() == TasResultsFileCheck::State::Unavailable)
            setCondition(Condition::Unavailable,
                         QStringLiteral("The results database %1 cannot be read (%2)").arg(path, check.Problem()));
        else if (check.Result() != TasResultsFileCheck::State::NoTable && openConnections(false, &error))
            setCondition(Condition::Open);
        else if (check.Result() != TasResultsFileCheck::State::NoTable)
            setCondition(Condition::Unavailable,
                         QStringLiteral("The results database %1 could not be opened (%2)").arg(path, error));
    }
    ReopenAllQueries();
    notify([](TasResultViewObserver* view) { view->ResumeLayoutCapture(false); });
    return IsOpen();
}

// With fresh set, the working file is reopened as it is, without comparing it to the project file.
// When prepareWorkingCopy declines, the method returns before views are suspended or reopened. A
// file without the table keeps the condition NoTable, so the first stored result creates the
// table.
bool TasResultsDatabase::OpenResults(bool fresh, bool offerNewer, bool adoptNewer)
{
    if (IsOpen())
        CloseResults();
    m_readOnly = false;
    setCondition(Condition::NoTable);
    if (!fresh) {
        m_workingIsCurrent = false;
        m_workingIsStale = false;
        if (!prepareWorkingCopy(offerNewer, adoptNewer))
            return false;
    }
    notify([](TasResultViewObserver* view) { view->SuspendLayoutCapture(); });
    if (TasDatabaseFile::Exists(m_workingPath)) {
        QString error;
        if (openConnections(false, &error)) {
            setCondition(Condition::Open);
        } else {
            const TasResultsFileCheck check = TasResultsFileCheck::Check(m_workingPath, m_busyTimeoutMs);
            if (check.Result() == TasResultsFileCheck::State::Damaged)
                setCondition(Condition::Damaged, QStringLiteral("The results database %1 is damaged (%2); it is left "
                                                                "as it is")
                                                     .arg(m_workingPath, check.Problem()));
            else if (check.Result() != TasResultsFileCheck::State::NoTable)
                setCondition(Condition::Unavailable, QStringLiteral("The results database %1 could not be opened (%2)")
                                                         .arg(m_workingPath, error));
            logProblem();
        }
    }
    ReopenAllQueries();
    notify([](TasResultViewObserver* view) { view->ResumeLayoutCapture(false); });
    return IsOpen();
}

void TasResultsDatabase::CloseResults()
{
    if (!IsOpen())
        return;
    // The batch is committed and views close their queries while the connections still exist. Only
    // an Open condition becomes NoTable; Damaged and Unavailable stay.
    CommitPending();
    notify([](TasResultViewObserver* view) { view->CloseResultQuery(); });
    closeConnections();
    if (m_condition == Condition::Open)
        setCondition(Condition::NoTable);
}

void TasResultsDatabase::DiscardResults()
{
    // Damaged or unreadable results are not removed here. Only the working file goes, so the
    // project file keeps its rows until SaveResults copies over it.
    if (m_readOnly || m_condition == Condition::Damaged || m_condition == Condition::Unavailable)
        return;
    CloseResults();
    TasDatabaseFile::Remove(m_workingPath);
    m_workingIsCurrent = false;
    m_workingIsStale = false;
}

bool TasResultsDatabase::SaveResults(QString* error)
{
    // Closing first checkpoints the log into the working file, so the file copied to the project
    // path does not need its log.
    CloseResults();
    if (m_readOnly || !m_workingIsCurrent)
        return false;
    return TasDatabaseFile::Copy(m_workingPath, m_projectPath, error);
}

bool TasResultsDatabase::SetAsideDamaged(QStringList* keptAs)
{
    // Each file that checks as damaged is renamed beside itself as
    // <base>-damaged-<yyyyMMdd-hhmmss>.adb; other files are left. Returns false when a rename
    // failed. The condition goes back to NoTable, so the next result can create a new table.
    if (m_readOnly)
        return false;
    CloseResults();
    bool moved = true;
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    for (const QString& path : {m_projectPath, m_workingPath}) {
        if (path.isEmpty() || TasResultsFileCheck::Check(path, m_busyTimeoutMs).Result() != TasResultsFileCheck::State::Damaged)
            continue;
        const QFileInfo info(path);
        const QString aside =
            info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged-") + stamp + QStringLiteral(".adb"));
        if (TasDatabaseFile::Rename(path, aside)) {
            if (keptAs)
                keptAs->append(aside);
        } else {
            moved = false;
        }
    }
    setCondition(Condition::NoTable);
    return moved;
}

void TasResultsDatabase::RefreshResultsTable()
{
    // Committing first lets the views' reopened queries, which run on the read connection, see the
    // rows stored so far.
    CommitPending();
    notify([](TasResultViewObserver* view) { view->ReopenResultQuery(); });
}

QString TasResultsDatabase::SelectAllSql(bool top, qint64 n) const
{
    // Without a loaded setup, top and n are ignored.
    if (!m_setup.Loaded)
        return QStringLiteral("Select cb.* FROM OpResult cb");
    QString sql = QStringLiteral("Select  cb.* FROM OpResult cb");
    if (top)
        sql += QLatin1String(" Limit ") + QString::number(n);
    return sql;
}

// Moves a leading "select top n" to a Limit at the end of the first statement. For example,
// "select top 10 Net from OpResult;" becomes "select  Net from OpResult Limit 10;". Any other text
// is returned unchanged.
QString TasResultsDatabase::RewriteTopClause(const QString& sql)
{
    static const QRegularExpression top(QStringLiteral("^(\\s*select\\s+)top\\s+(\\d+)(?=\\s)"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = top.match(sql);
    if (!match.hasMatch())
        return sql;
    QString rewritten = match.captured(1) + sql.mid(match.capturedEnd(0));
    rewritten.insert(endOfStatement(rewritten), QLatin1String(" Limit ") + match.captured(2));
    return rewritten;
}

qsizetype TasResultsDatabase::endOfStatement(const QString& sql)
{
    // The limit goes after the last character of the first statement that
    // is neither blank nor inside a comment, so that a trailing ";" or
    // comment stays behind it.
    qsizetype end = 0;
    // For "select a from t -- all", end lands just after "t". Quoted text counts as content, so a
    // ";" or "--" inside quotes does not end the statement, and an unclosed quote puts the end at
    // the end of the text.
    qsizetype i = 0;
    const qsizetype size = sql.size();
    while (i < size) {
        const QChar c = sql[i];
        if (c == QLatin1Char(';'))
            break;
        if (c == QLatin1Char('-') && i + 1 < size && sql[i + 1] == QLatin1Char('-')) {
            while (i < size && sql[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < size && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            i = close < 0 ? size : close + 2;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar closing = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            const qsizetype close = sql.indexOf(closing, i + 1);
            i = close < 0 ? size : close + 1;
            end = i;
            continue;
        }
        if (!c.isSpace())
            end = i + 1;
        ++i;
    }
    return end;
}

void TasResultsDatabase::ReopenAllQueries()
{
    // The all-results query text is rebuilt from the setup before views are told to reopen.
    m_allResultsSql = SelectAllSql(false, 0);
    notify([](TasResultViewObserver* view) { view->ReopenResultQuery(); });
}

// ---------------------------------------------------------------------------
// Cases and results

bool TasResultsDatabase::FindCase(const QStringList& values, bool& found, qint64& id)
{
    // Returns false, with found untouched, only when the table is closed or values is empty. It
    // also returns false when the step fails. A wrong number of values, or a value a rule column
    // cannot take, gives true with found false, since no stored row can match.
    if (!IsOpen() || values.isEmpty())
        return false;
    found = false;
    if (values.size() != m_schema.RuleCount())
        return true;
    sqlite3_stmt* find = m_findStatement.get();
    for (int k = 1; k <= values.size(); ++k) {
        const int column = m_schema.RuleColumn(k);
        TasStoredValue value;
        if (column < 0 || !TasResultColumnCodec::ToStored(m_format, m_schema.Column(column).Kind,
                                                          valueText(values[k - 1]), value)) {
            // Every parameter is bound afresh on the next lookup, so resetting the statement is
            // enough here.
            sqlite3_reset(find);
            return true;
        }
        TasResultColumnCodec::Bind(find, k, value);
    }
    const int rc = sqlite3_step(find);
    if (rc == SQLITE_ROW) {
        found = true;
        id = sqlite3_column_int64(find, 0);
    } else if (rc != SQLITE_DONE) {
        log(QStringLiteral("A case could not be looked up in the results: ") + Sqlite::ErrorText(m_db.get()));
    }
    // The statement is reused for every case, so it is reset and its bindings cleared after each
    // lookup.
    sqlite3_reset(find);
    sqlite3_clear_bindings(find);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

TasResultsDatabase::Creation TasResultsDatabase::createTable(const QVector<TasStatRecord>& statistics)
{
    QStringList names;
    const bool keep = m_setup.KeepCurrentStats && m_statVisibility.RowCount() > 0;
    if (keep)
        names = m_statVisibility.PlainStatistics();
    if (names.isEmpty())
        for (const TasStatRecord& record : statistics)
            names << record.Name;
    if (names.isEmpty() || m_setup.RuleKinds.isEmpty())
        return Creation::NoStatistics;

    notify([](TasResultViewObserver* view) { view->SuspendLayoutCapture(); });
    closeConnections();
    m_indexStr.clear();
    QString error;
    // The table is made only in a file that has none: a file with a table
    // that could not be opened holds results that must not be lost.
    using State = TasResultsFileCheck::State;
    TasResultsFileCheck check = TasResultsFileCheck::Check(m_workingPath, m_busyTimeoutMs);
    // A working file from elsewhere (m_workingIsStale) is renamed aside as
    // <base>-earlier-<yyyyMMdd-hhmmss>.adb and the path checked again, so its rows are kept and
    // the switch below sees the path without it.
    if (m_workingIsStale && (check.Result() == State::Valid || check.Result() == State::Damaged)) {
        QStringList aside;
        const QFileInfo info(m_workingPath);
        const QString keptAs = info.dir().filePath(info.completeBaseName() + QStringLiteral("-earlier-")
                                                   + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))
                                                   + QStringLiteral(".adb"));
        if (TasDatabaseFile::Rename(m_workingPath, keptAs)) {
            log(QStringLiteral("An earlier working copy %1 was kept as %2").arg(m_workingPath, keptAs));
            check = TasResultsFileCheck::Check(m_workingPath, m_busyTimeoutMs);
        }
    }
    bool created = false;
    switch (check.Result()) {
    case State::Valid:
        // The table is there after all (an earlier open failed for a moment).
        created = openConnections(false, &error);
        if (created) {
            setCondition(Condition::Open);
            m_workingIsCurrent = true;
            ReopenAllQueries();
            notify([](TasResultViewObserver* view) { view->ResumeLayoutCapture(false); });
            return Creation::Created;
        }
        break;
    case State::Damaged:
        setCondition(Condition::Damaged, QStringLiteral("The results database %1 is damaged (%2); it is left as it is")
                                             .arg(m_workingPath, check.Problem()));
        break;
    case State::Unavailable:
        error = check.Problem();
        break;
    case State::Missing:
    case State::NoTable: {
        // Names the schema refuses are logged and left out. The directory is made if needed, the
        // file created, and both CREATE statements run in one transaction. Load and
        // prepareStatements come after the commit, because the read connection opened there sees
        // only committed tables.
        QStringList refused;
        const TasResultSchema design = TasResultSchema::Design(m_setup.RuleKinds, names, m_setup.WalkForward, &refused);
        for (const QString& name : std::as_const(refused))
            log(QStringLiteral("Statistic \"") + name + QLatin1String("\" can not be used as a column; it is ignored"));
        QDir().mkpath(QFileInfo(m_workingPath).absolutePath());
        created = openConnections(true, &error);
        if (created) {
            TasSqliteTransaction transaction(m_db.get(), TasSqliteTransaction::Mode::Deferred, &error);
            created = transaction.IsActive();
            for (const QString& statement : design.CreateStatements())
                created = created && Sqlite::Exec(m_db.get(), statement, &error);
            created = created && transaction.Commit(&error);
        }
        created = created && m_schema.Load(m_db.get()) && prepareStatements(&error);
        break;
    }
    }
    if (!created) {
        // A Damaged condition keeps its own message; any other failure becomes Unavailable.
        if (m_condition != Condition::Damaged)
            setCondition(Condition::Unavailable, QStringLiteral("Results database could not be created in %1: %2")
                                                     .arg(m_workingPath, error));
        logProblem();
        closeConnections();
        notify([](TasResultViewObserver* view) { view->ResumeLayoutCapture(false); });
        return Creation::Failed;
    }
    setCondition(Condition::Open);
    m_workingIsCurrent = true;
    m_workingIsStale = false;
    ReopenAllQueries();
    // A kept visibility table stays as it was. Otherwise it is filled with the statistics the new
    // table accepted, and StatisticsChanged is called.
    if (!keep) {
        m_statVisibility.Fill(m_schema.Statistics(), m_setup.WalkForward);
        if (m_callbacks.StatisticsChanged)
            m_callbacks.StatisticsChanged();
    }
    notify([](TasResultViewObserver* view) { view->ResumeLayoutCapture(true); });
    notify([](TasResultViewObserver* view) { view->ApplyColumnLayout(); });
    return Creation::Created;
}

bool TasResultsDatabase::beginPending()
{
    if (m_pending)
        return true;
    QString error;
    auto transaction = std::make_unique<TasSqliteTransaction>(m_db.get(), TasSqliteTransaction::Mode::Immediate, &error);
    if (!transaction->IsActive()) {
        log(QStringLiteral("Result could not be stored: ") + error);
        return false;
    }
    m_pending = std::move(transaction);
    return true;
}

bool TasResultsDatabase::CommitPending()
{
    if (!m_pending || !m_db)
        return true;
    QString error;
    if (m_pending->Commit(&error)) {
        m_pending.reset();
        m_pendingRows = 0;
        return true;
    }
    if (m_pending->IsActive()) {
        log(QStringLiteral("Results could not be committed (%1); they are kept for the next commit").arg(error));
    } else {
        log(QStringLiteral("Results could not be committed (%1); %2 results are lost").arg(error).arg(m_pendingRows));
        m_pending.reset();
        m_pendingRows = 0;
    }
    return false;
}

void TasResultsDatabase::bindStatistics(const QVector<TasStatRecord>& statistics, bool walkForward,
                                        QVector<TasStoredValue>& row) const
{
    for (const TasStatRecord& record : statistics) {
        const TasStatisticColumns* group = m_schema.FindStatistic(record.Name);
        if (!group)
            continue;
        const int combined = walkForward ? group->WalkCombined : group->Combined;
        const int longSide = walkForward ? group->WalkLong : group->Long;
        const int shortSide = walkForward ? group->WalkShort : group->Short;
        if (combined >= 0)
            row[combined] = TasStoredValue::FromReal(record.Combo);
        if (longSide >= 0)
            row[longSide] = TasStoredValue::FromReal(record.Long);
        if (shortSide >= 0)
            row[shortSide] = TasStoredValue::FromReal(record.Short);
    }
}

TasStoreOutcome TasResultsDatabase::StoreResult(const QStringList& values, const QVector<TasStatRecord>& statistics,
                                                const QVector<TasStatRecord>* walkForward)
{
    if (m_readOnly)
        return TasStoreOutcome::Failed;
    if (m_condition == Condition::Damaged) {
        logProblem();
        return TasStoreOutcome::Failed;
    }
    if (!IsOpen()) {
        // A table is shaped by the rules of the setup; a case that does not
        // fit them cannot create it.
        if (values.isEmpty() || values.size() != m_setup.RuleKinds.size())
            return TasStoreOutcome::Unusable;
        switch (createTable(statistics)) {
        case Creation::NoStatistics:
            return TasStoreOutcome::Unusable;
        case Creation::Failed:
            return TasStoreOutcome::Failed;
        case Creation::Created:
            break;
        }
    }
    const int rules = int(values.size());
    // An existing table may have a different number of rules than this case. Such a case is
    // refused, and so is one whose Op_k columns are not all present.
    if (rules == 0 || m_schema.RuleCount() != rules)
        return TasStoreOutcome::Unusable;
    for (int k = 1; k <= rules; ++k)
        if (m_schema.RuleColumn(k) < 0)
            return TasStoreOutcome::Unusable;

    bool found = false;
    qint64 existing = 0;
    if (!FindCase(values, found, existing))
        return TasStoreOutcome::Failed;
    if (found)
        return TasStoreOutcome::AlreadyRecorded;

    // With walk-forward set up, a result without walk-forward statistics is refused, after the
    // duplicate check.
    if (m_setup.WalkForward && !walkForward) {
        log(StatisticsUnreadable);
        return TasStoreOutcome::Unusable;
    }

    QVector<TasStoredValue> row(m_schema.ColumnCount());
    for (int k = 1; k <= rules; ++k) {
        const int column = m_schema.RuleColumn(k);
        // A value the column cannot take leaves the required field unset:
        // the row would not post, so it is not tried.
        if (!TasResultColumnCodec::ToStored(m_format, m_schema.Column(column).Kind, valueText(values[k - 1]),
                                            row[column]))
            return TasStoreOutcome::Unusable;
    }
    bindStatistics(statistics, false, row);
    if (m_setup.WalkForward && walkForward)
        bindStatistics(*walkForward, true, row);

    // ID is one more than the last row's ID, and an empty table starts at 1. The write connection
    // sees its own uncommitted rows, so cases stored in one batch after ID 41 get 42, 43 and so
    // on.
    const int rc = sqlite3_step(m_lastIdStatement.get());
    const qint64 lastId = rc == SQLITE_ROW ? sqlite3_column_int64(m_lastIdStatement.get(), 0) : 0;
    sqlite3_reset(m_lastIdStatement.get());
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log(QStringLiteral("Result could not be stored: ") + Sqlite::ErrorText(m_db.get()));
        return TasStoreOutcome::Failed;
    }
    row[m_schema.IdColumn()].type = TasStoredValue::Type::Integer;
    row[m_schema.IdColumn()].integer = lastId + 1;

    // The batch transaction begins with the first insert after a commit.
    if (!beginPending())
        return TasStoreOutcome::Failed;
    sqlite3_stmt* insert = m_insertStatement.get();
    for (int i = 0; i < row.size(); ++i)
        TasResultColumnCodec::Bind(insert, i + 1, row[i]);
    const int inserted = sqlite3_step(insert);
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
    if (inserted == SQLITE_DONE) {
        ++m_pendingRows;
        return TasStoreOutcome::Stored;
    }
    log(QStringLiteral("Result could not be stored: ") + Sqlite::ErrorText(m_db.get()));
    // With autocommit back on, no transaction remains: the error rolled back the whole batch, and
    // its rows are gone. Other errors leave the batch open.
    if (sqlite3_get_autocommit(m_db.get())) {
        // An I/O error rolled back the whole batch.
        if (m_pendingRows > 0)
            log(QStringLiteral("%1 results stored since the last commit are lost").arg(m_pendingRows));
        m_pending.reset();
        m_pendingRows = 0;
        return TasStoreOutcome::Failed;
    }
    // A row the table refuses (a constraint) is this case's fault alone.
    return (inserted & 0xff) == SQLITE_CONSTRAINT ? TasStoreOutcome::Unusable : TasStoreOutcome::Failed;
}

// ---------------------------------------------------------------------------
// Restructure

bool TasResultsDatabase::Restructure(bool running)
{
    // Drops the columns of every statistic row marked for delete. On a connection of its own, each
    // column loses every index that names it (matched in any case) and then the column itself, all
    // in one immediate transaction committed only if each step succeeded. On failure the error is
    // shown, the file reopened and the visibility rows kept. When no table was open, only the rows
    // go.
    if (m_readOnly)
        return false;
    if (running) {
        show(RestructureWhileRunning);
        return false;
    }
    // The question is asked only when a table is open; without a Confirm callback the answer is
    // no.
    if (IsOpen() && !ask(RestructureQuestion, false))
        return false;
    QVector<int> marked;
    for (int row = 0; row < m_statVisibility.RowCount(); ++row)
        if (m_statVisibility.IsMarkedForDelete(row))
            marked.append(row);
    if (marked.isEmpty())
        return false;

    const bool wasOpen = IsOpen();
    CloseResults();
    if (wasOpen) {
        QString error;
        bool done = false;
        {
            TasSqliteConnection db = Sqlite::Open(m_workingPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &error);
            done = db && Sqlite::Exec(db.get(), QStringLiteral("PRAGMA cache_size=-") + QString::number(m_cacheKiB));
            TasSqliteTransaction transaction(db.get(), TasSqliteTransaction::Mode::Immediate, &error);
            done = done && transaction.IsActive();
            TasSqliteStatement indexes;
            if (done)
                indexes = Sqlite::Prepare(db.get(),
                                          QStringLiteral("SELECT DISTINCT il.name FROM pragma_index_list('OpResult') il,"
                                                         " pragma_index_info(il.name) ii"
                                                         " WHERE ii.name = ?1 COLLATE NOCASE"),
                                          &error);
            done = done && indexes;
            // Marked rows are handled last to first, here and in RemoveRow below, so removing a
            // row does not shift the numbers of rows still to be removed.
            for (auto row = marked.crbegin(); done && row != marked.crend(); ++row) {
                for (const QString& column : m_statVisibility.ColumnsOfRow(*row)) {
                    // A column cannot go while an index refers to it.
                    const QByteArray name = column.toUtf8();
                    sqlite3_bind_text(indexes.get(), 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                    QStringList drops;
                    while (sqlite3_step(indexes.get()) == SQLITE_ROW)
                        drops << Sqlite::ColumnText(indexes.get(), 0);
                    sqlite3_reset(indexes.get());
                    for (const QString& index : std::as_const(drops))
                        done = done
                            && Sqlite::Exec(db.get(), QStringLiteral("DROP INDEX ") + Sqlite::QuoteIdentifier(index),
                                            &error);
                    done = done
                        && Sqlite::Exec(db.get(),
                                        QStringLiteral("ALTER TABLE ") + Sqlite::QuoteIdentifier(TableName)
                                            + QLatin1String(" DROP COLUMN ") + Sqlite::QuoteIdentifier(column),
                                        &error);
                    if (!done)
                        break;
                }
            }
            // The statement is released before the commit and before the connection closes at the
            // end of the block.
            indexes.reset();
            done = done && transaction.Commit(&error);
        }
        if (!done) {
            show(error);
            // fresh reopens the working file as it stands, without comparing it to the project
            // file.
            OpenResults(true, false);
            return false;
        }
    }
    for (auto row = marked.crbegin(); row != marked.crend(); ++row)
        m_statVisibility.RemoveRow(*row);
    if (m_callbacks.StatisticsChanged)
        m_callbacks.StatisticsChanged();
    if (wasOpen)
        OpenResults(true, false);
    return true;
}

// ---------------------------------------------------------------------------
// Read-only queries

std::unique_ptr<TasResultCursor> TasResultsDatabase::OpenQuery(const QString& sql, QString* error)
{
    if (!IsOpen()) {
        if (error)
            *error = QStringLiteral("The results table is not open");
        return nullptr;
    }
    // The read-only connection sees committed rows only.
    CommitPending();
    // The indexes the statement would use are made before it runs, so that
    // it runs as it did when every column had its index.
    if (!m_readOnly && m_columnIndexed.contains(false))
        EnsureColumnIndexes(ColumnsNeededBy(sql));
    const QByteArray utf8 = RewriteTopClause(sql).toUtf8();
    const char* tail = nullptr;
    sqlite3_stmt* raw = nullptr;
    // The read connection's authorizer refuses what does not read: the user
    // is told what is allowed rather than SQLite's "not authorized".
    const QString onlyReading = QStringLiteral("Only reading statements (Select ...) are allowed here: this one "
                                               "would change the results or reach outside them");
    // The extended error code is masked to its primary code to recognise an authorization refusal.
    if (sqlite3_prepare_v2(m_readDb.get(), utf8.constData(), int(utf8.size()), &raw, &tail) != SQLITE_OK) {
        if (error)
            *error = (sqlite3_errcode(m_readDb.get()) & 0xff) == SQLITE_AUTH ? onlyReading
                                                                            : Sqlite::ErrorText(m_readDb.get());
        return nullptr;
    }
    TasSqliteStatement statement(raw);
    // Text of only blanks and comments prepares without error but gives no statement.
    if (!statement) {
        if (error)
            *error = QStringLiteral("The query is empty");
        return nullptr;
    }
    // Whatever follows the statement may only be blanks, ";" and comments.
    const char* end = utf8.constData() + utf8.size();
    // Each remaining piece is prepared in turn. Any real statement is an error, and a piece that
    // consumes nothing ends the loop.
    while (tail && tail < end) {
        sqlite3_stmt* next = nullptr;
        const char* rest = nullptr;
        const int rc = sqlite3_prepare_v2(m_readDb.get(), tail, int(end - tail), &next, &rest);
        TasSqliteStatement extra(next);
        if (rc != SQLITE_OK || extra) {
            if (error)
                *error = QStringLiteral("Only one statement can run as a query");
            return nullptr;
        }
        if (rest == tail)
            break;
        tail = rest;
    }
    // A second guard beside the authorizer: SQLite itself must call the statement read-only.
    if (!sqlite3_stmt_readonly(statement.get())) {
        if (error)
            *error = onlyReading;
        return nullptr;
    }
    // A result column taken straight from an OpResult column gets that column's kind for the
    // cursor. Expressions and columns of other tables have no origin there and get -1.
    QVector<int> kinds;
    const int count = sqlite3_column_count(statement.get());
    for (int i = 0; i < count; ++i) {
        const char* table = sqlite3_column_table_name(statement.get(), i);
        const char* origin = sqlite3_column_origin_name(statement.get(), i);
        int kind = -1;
        if (table && origin && sqlite3_stricmp(table, "OpResult") == 0) {
            const int column = m_schema.IndexOf(QString::fromUtf8(origin));
            if (column >= 0)
                kind = m_schema.Column(column).Kind;
        }
        kinds << kind;
    }
    std::unique_ptr<TasResultCursor> cursor(
        new TasResultCursor(this, std::move(statement), std::move(kinds), m_format));
    m_cursors.insert(cursor.get());
    return cursor;
}

bool TasResultsDatabase::Query(const QString& sql, QStringList& columns, QVector<QStringList>& rows, QString* error,
                               qint64 maxRows)
{
    std::unique_ptr<TasResultCursor> cursor = OpenQuery(sql, error);
    if (!cursor)
        return false;
    QVector<QStringList> collected;
    while ((maxRows < 0 || collected.size() < maxRows) && cursor->Next()) {
        QStringList row;
        for (int i = 0; i < cursor->ColumnCount(); ++i)
            row << cursor->Text(i);
        collected.append(row);
    }
    if (!cursor->ErrorString().isEmpty()) {
        if (error)
            *error = cursor->ErrorString();
        return false;
    }
    columns = cursor->ColumnNames();
    rows = std::move(collected);
    return true;
}

qint64 TasResultsDatabase::LastResultId()
{
    if (!IsOpen())
        return 0;
    const int rc = sqlite3_step(m_lastIdStatement.get());
    const qint64 id = rc == SQLITE_ROW ? sqlite3_column_int64(m_lastIdStatement.get(), 0) : 0;
    sqlite3_reset(m_lastIdStatement.get());
    return id;
}
