#pragma once

#include "engine/resultsaccess.h"
#include "engine/valueforms.h"
#include "host/protocol/protocolcodec.h"
#include "results/resultcolumncodec.h"
#include "results/resultcursor.h"
#include "results/resultschema.h"
#include "results/resultssetup.h"
#include "results/sqlitehandle.h"
#include "results/sqlitetransaction.h"
#include "results/statvisibility.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

class TasResultViewObserver;

// The results database OpDB with its one table OpResult: every case a node
// computes becomes one row. Lives on the main thread; every call is made
// from it.
//
// All reads and writes go to the working file; the project file is a copy
// refreshed by SaveResults. Rows stored by StoreResult are batched in one
// open transaction until CommitPending(), which the run controller calls at
// most about every second (and when a run stops or ends); FindCase sees
// uncommitted rows, and closing, saving and every read-only query commit
// first. A row that was committed survives the program being killed; the
// run's checkpoint is written only right after a commit, so it counts no
// case whose row is not committed. A commit that fails while the batch
// stays open keeps the batch for the next commit.
//
// Files are never given up: a file that is not a valid results table is
// Damaged and is not copied, replaced, emptied or deleted (SetAsideDamaged
// moves it aside when the user chooses to start afresh); a file that cannot
// be opened makes the table Unavailable, and the table is created only in a
// file that holds none. While Damaged or Unavailable, storing fails
// (TasStoreOutcome::Failed) and saving copies nothing.
//
// Operations report failure by their return value and never throw. Queries
// of result views run on a second, read-only connection that refuses any
// statement that would change the database.
class TasResultsDatabase final {
public:
    TasResultsDatabase();
    // Closes the table without notifying views.
    ~TasResultsDatabase();
    TasResultsDatabase(const TasResultsDatabase&) = delete;
    TasResultsDatabase& operator=(const TasResultsDatabase&) = delete;

    // The working file (<data>/temp/<name>.adb) and the project file
    // (<dir>/<name>.adb), set by the project layer.
    void SetWorkingPath(const QString& path) { m_workingPath = path; }
    QString WorkingPath() const { return m_workingPath; }
    void SetProjectPath(const QString& path) { m_projectPath = path; }
    QString ProjectPath() const { return m_projectPath; }

    void SetSetup(const TasResultsSetup& setup) { m_setup = setup; }
    const TasResultsSetup& Setup() const { return m_setup; }
    // Values arrive and leave in the display form of this format's locale.
    void SetValueFormat(const TasValueFormat& format) { m_format = format; }
    const TasValueFormat& ValueFormat() const { return m_format; }
    void SetCallbacks(TasResultsCallbacks callbacks) { m_callbacks = std::move(callbacks); }
    // Page cache of the writing connection; takes effect at the next open.
    void SetCacheSizeKiB(int kib) { m_cacheKiB = kib; }
    // How long a lock held elsewhere (a checkpoint, a tool reading the file)
    // is waited for before an operation fails; takes effect at the next open.
    void SetBusyTimeoutMs(int ms) { m_busyTimeoutMs = ms; }

    // The statistics visibility table (Grid_StatVisibility), owned here.
    TasStatVisibility& StatVisibility() { return m_statVisibility; }
    const TasStatVisibility& StatVisibility() const { return m_statVisibility; }

    // Result views to notify, called in the order added. Not owned; a view
    // removes itself before it is destroyed.
    void AddObserver(TasResultViewObserver* observer);
    void RemoveObserver(TasResultViewObserver* observer);

    // What the results are in: no table yet (the first result creates it),
    // open, damaged or unavailable (Problem() says why, naming the file).
    enum class Condition { NoTable, Open, Damaged, Unavailable };
    Condition ResultsCondition() const { return m_condition; }
    QString Problem() const { return m_problem; }
    // The working file holds this project's current results (so that a copy
    // of it may replace the project file).
    bool WorkingIsCurrent() const { return m_workingIsCurrent; }

    // The table is open (and the database connected).
    bool IsOpen() const { return m_db != nullptr; }

    // Makes the working file current and opens OpResult. Unless fresh, the
    // project file is first copied over the working file, or, when
    // offerNewer and the working file changed after the project file (and
    // the user agrees, or adoptNewer, or there is no project file), the
    // working file over the project file. With no project file and no
    // working copy to adopt the table stays closed until the first result
    // creates it; so it does with adoptNewer and no working file (the
    // results were discarded). Before any copy both files are checked: when either is
    // damaged or cannot be read, nothing is copied and the condition says
    // so. A failed copy of the working file over the project file is
    // ignored; a failed copy the other way leaves the table Unavailable.
    // Returns IsOpen().
    bool OpenResults(bool fresh, bool offerNewer, bool adoptNewer = false);
    // Opens OpResult in path for reading only, beside any program that
    // writes it: nothing is copied, created or asked, the file is never
    // changed, and storing, saving and restructuring fail until the next
    // OpenResults. A damaged file makes the condition Damaged. Returns
    // IsOpen().
    bool OpenResultsReadOnly(const QString& path);
    bool IsReadOnly() const { return m_readOnly; }
    // Commits, tells the views (CloseResultQuery) and closes the table.
    void CloseResults();
    // CloseResults, then deletes the working file; failures are ignored.
    // Nothing is deleted while the table is Damaged or Unavailable.
    void DiscardResults();
    // CloseResults, then copies the working file over the project file.
    // Returns whether the copy succeeded; copies nothing (false, *error
    // untouched) unless the working file holds this project's current
    // results. A failed copy sets *error and leaves the project file as it
    // was.
    bool SaveResults(QString* error = nullptr);
    // Renames every results file of the project (project and working file)
    // that is damaged to "<name>-damaged-<yyyyMMdd-hhmmss>.adb" beside it, so
    // that the project can start afresh; keptAs receives the new names.
    // Returns false when one could not be moved.
    bool SetAsideDamaged(QStringList* keptAs = nullptr);
    // Commits and tells the views to reopen their queries.
    void RefreshResultsTable();

    // Looks up the row of a case (rule values in display form, one per
    // rule). Returns false when the table is not open, values is empty or
    // the lookup failed; otherwise true, with found and the row's ID.
    bool FindCase(const QStringList& values, bool& found, qint64& id);

    // Stores the result of a case as one row; creates the table from the
    // first result. walkForward is the out-of-sample statistics when
    // walk-forward testing is on. Stored; AlreadyRecorded; Unusable when
    // the case cannot become a row (a rule count that differs from the
    // table's, a value a rule column cannot take, no statistics to create
    // the table from, a missing walk-forward array); Failed when the table
    // cannot take rows (it is damaged, cannot be created, opened or
    // written), with a line in the run log.
    TasStoreOutcome StoreResult(const QStringList& values, const QVector<TasStatRecord>& statistics,
                                const QVector<TasStatRecord>* walkForward = nullptr);
    // Commits the rows stored since the last commit. Returns false (and logs)
    // when the commit failed; rows the database kept are committed by the
    // next call.
    bool CommitPending();

    // The base query of every result view.
    QString SelectAllSql(bool top, qint64 n) const;
    // "Select Top n ..." (any letter case and blanks) becomes the same text
    // without "Top n" and with a trailing " Limit n" (before a trailing
    // ";"); any other text is returned unchanged.
    static QString RewriteTopClause(const QString& sql);
    // Sets the All Results query to SelectAllSql(false) and tells the views
    // to reopen their queries.
    void ReopenAllQueries();
    QString AllResultsSql() const { return m_allResultsSql; }

    // The key field list (Op_1;Op_2;...), saved with the project. Set from
    // the table whenever a table is opened or created.
    QString IndexStr() const { return m_indexStr; }
    void SetIndexStr(const QString& indexStr) { m_indexStr = indexStr; }

    // Removes the statistic columns of the rows of the visibility table
    // marked "Delete", then those rows. Refused while running, and when the
    // user does not confirm. Works on the working file. Returns whether the
    // table was restructured or rows removed.
    bool Restructure(bool running);

    // Column indexes. A new table has the key OpKey only; the index of a
    // rule or statistic column (FIndex<m>) is made when a query first names
    // the column where an index serves it (after FROM: filter, order,
    // grouping; in min() or max(); in a "Select Distinct" list), so that
    // storing a case during a run writes the table and the key alone.
    // OpenQuery makes the indexes its statement needs before it runs it,
    // with IndexProgress told; Query, the result views and the ranking of
    // Smart Search go through it. A table opened read-only gets none (its
    // queries give the same rows, unindexed). Tables of the earlier scheme
    // hold every index and keep them.
    //
    // The columns of the table (positions in Schema()) whose index a query
    // would use; ID (the row id) and unknown names are left out.
    QVector<int> ColumnsNeededBy(const QString& sql) const;
    // Column i has an index of its own (or leads the key, as Op_1 does).
    bool HasColumnIndex(int column) const { return m_columnIndexed.value(column, true); }
    // Makes the indexes of these columns that do not exist yet, committing
    // the stored rows first. Returns false (and logs) when one could not be
    // made; queries still give their rows without it.
    bool EnsureColumnIndexes(const QVector<int>& columns);
    // Every column's index (as tables of the earlier scheme have them).
    bool EnsureAllColumnIndexes();
    // Indexes made by this object since it was created, for tests and
    // benchmarks.
    int ColumnIndexesMade() const { return m_indexesMade; }

    // Opens a read-only query over the results (one statement; "Select Top
    // n" is accepted). Returns null and sets error when the table is not
    // open, the SQL does not compile or would change anything.
    std::unique_ptr<TasResultCursor> OpenQuery(const QString& sql, QString* error = nullptr);
    // Runs a read-only query and collects at most maxRows rows (all when
    // negative) as display texts. Returns false and sets error like
    // OpenQuery, or when reading the rows failed.
    bool Query(const QString& sql, QStringList& columns, QVector<QStringList>& rows, QString* error = nullptr,
               qint64 maxRows = -1);
    // The ID of the last row of the All Results query (insertion order);
    // 0 when the table is empty or not open.
    qint64 LastResultId();

    const TasResultSchema& Schema() const { return m_schema; }

private:
    friend class TasResultCursor;
    void forgetCursor(TasResultCursor* cursor) { m_cursors.remove(cursor); }

    static qsizetype endOfStatement(const QString& sql);
    // Opens the writing and the read-only connection on the working file
    // (creating the file when create); false with *error otherwise.
    bool openConnections(bool create, QString* error);
    // Commits and closes both connections; false when the file is not
    // complete on its own afterwards.
    bool closeConnections();
    enum class Creation { Created, NoStatistics, Failed };
    Creation createTable(const QVector<TasStatRecord>& statistics);
    bool prepareStatements(QString* error);
    void loadColumnIndexes();
    bool beginPending();
    bool prepareWorkingCopy(bool offerNewer, bool adoptNewer);
    void setCondition(Condition condition, const QString& problem = QString());
    // Logs the problem of a Damaged or Unavailable table once.
    void logProblem();
    void bindStatistics(const QVector<TasStatRecord>& statistics, bool walkForward,
                        QVector<TasStoredValue>& row) const;
    bool ask(const QString& question, bool defaultAnswer) const;
    void log(const QString& line) const;
    void show(const QString& message) const;
    template <typename Call> void notify(Call call);

    QString m_workingPath;
    QString m_projectPath;
    TasResultsSetup m_setup;
    TasValueFormat m_format;
    TasResultsCallbacks m_callbacks;
    TasStatVisibility m_statVisibility;
    QVector<TasResultViewObserver*> m_observers;
    QString m_indexStr;
    QString m_allResultsSql;
    int m_cacheKiB = 65536;
    int m_busyTimeoutMs = 2000;

    TasResultSchema m_schema;
    Condition m_condition = Condition::NoTable;
    QString m_problem;
    bool m_problemLogged = false;
    // The working file holds this project's current results (copied from
    // the project file, adopted, or written by this object).
    bool m_workingIsCurrent = false;
    // The working file is left over from elsewhere (there is no project
    // file to copy over it): a new table sets it aside instead of using it.
    bool m_workingIsStale = false;
    // Opened by OpenResultsReadOnly: no connection writes.
    bool m_readOnly = false;
    qint64 m_pendingRows = 0;
    // Per column of m_schema: it has an index (loaded with the schema).
    QVector<bool> m_columnIndexed;
    // Columns whose index could not be made since the table was opened.
    QSet<int> m_indexRefused;
    bool m_makingIndexes = false;
    int m_indexesMade = 0;
    QSet<TasResultCursor*> m_cursors;
    // Statements and the open batch after the connections, so that they are
    // finalized first.
    TasSqliteConnection m_db;
    TasSqliteConnection m_readDb;
    std::unique_ptr<TasSqliteTransaction> m_pending;
    TasSqliteStatement m_findStatement;
    TasSqliteStatement m_insertStatement;
    TasSqliteStatement m_lastIdStatement;
};
