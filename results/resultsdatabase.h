#pragma once

#include "engine/valueforms.h"
#include "host/protocol/protocolcodec.h"
#include "results/resultcolumncodec.h"
#include "results/resultcursor.h"
#include "results/resultschema.h"
#include "results/resultssetup.h"
#include "results/sqlitehandle.h"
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
// the end of every run tick; FindCase sees uncommitted rows, and closing,
// saving and every read-only query commit first. A row that was committed
// survives the program being killed.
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

    // The statistics visibility table (Grid_StatVisibility), owned here.
    TasStatVisibility& StatVisibility() { return m_statVisibility; }
    const TasStatVisibility& StatVisibility() const { return m_statVisibility; }

    // Result views to notify, called in the order added. Not owned; a view
    // removes itself before it is destroyed.
    void AddObserver(TasResultViewObserver* observer);
    void RemoveObserver(TasResultViewObserver* observer);

    // The table is open (and the database connected).
    bool IsOpen() const { return m_db != nullptr; }

    // Makes the working file current and opens OpResult. Unless fresh, the
    // project file is first copied over the working file, or, when
    // offerNewer and the working file changed after the project file (and
    // the user agrees, or there is no project file), the working file over
    // the project file. With no project file and no working copy to adopt
    // the table stays closed until the first result creates it. Copy
    // failures are ignored. Returns IsOpen().
    bool OpenResults(bool fresh, bool offerNewer);
    // Commits, tells the views (CloseResultQuery) and closes the table.
    void CloseResults();
    // CloseResults, then deletes the working file; failures are ignored.
    void DiscardResults();
    // CloseResults, then copies the working file over the project file.
    // Returns whether the copy succeeded.
    bool SaveResults();
    // Commits and tells the views to reopen their queries.
    void RefreshResultsTable();

    // Looks up the row of a case (rule values in display form, one per
    // rule). Returns false when the table is not open or values is empty;
    // otherwise true, with found and the row's ID.
    bool FindCase(const QStringList& values, bool& found, qint64& id);

    // Stores the result of a case as one row; creates the table from the
    // first result. walkForward is the out-of-sample statistics when
    // walk-forward testing is on. Returns whether a row was written: a case
    // already stored, a rule count that differs from the table's, a value a
    // rule column cannot take or a missing walk-forward array write none.
    bool StoreResult(const QStringList& values, const QVector<TasStatRecord>& statistics,
                     const QVector<TasStatRecord>* walkForward = nullptr);
    // Commits the rows stored since the last commit. Returns false (and logs)
    // when the commit failed.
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
    bool connect(bool create, QString* error);
    bool disconnect();
    bool createTable(const QVector<TasStatRecord>& statistics);
    bool prepareStatements(QString* error);
    bool beginPending();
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

    TasResultSchema m_schema;
    bool m_inTransaction = false;
    QSet<TasResultCursor*> m_cursors;
    // Statements after the connections, so that they are finalized first.
    TasSqliteConnection m_db;
    TasSqliteConnection m_readDb;
    TasSqliteStatement m_findStatement;
    TasSqliteStatement m_insertStatement;
    TasSqliteStatement m_lastIdStatement;
    TasSqliteStatement m_beginStatement;
    TasSqliteStatement m_commitStatement;
};
