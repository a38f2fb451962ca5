#pragma once

#include "host/protocol/protocolcodec.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

// What the case generators need of the results table: whether a case is
// recorded, and the rows of a ranking query. The results database
// implements it; tests substitute a table in memory.
class TasResultsAccess {
public:
    virtual ~TasResultsAccess() = default;

    // False when the table is not open or the values are empty; else found
    // tells whether a row holds exactly these rule values.
    virtual bool FindCase(const QStringList& values, bool& found, qint64& id) = 0;

    // Runs a read-only query and hands each row's ID (-1 when it does not read
    // as a number) and its rule values Op_1..Op_ruleCount (display form) to
    // visit, in the query's order, until visit returns false. False when the
    // query cannot run.
    using RowVisitor = std::function<bool(qint64 id, const QStringList& ruleValues)>;
    virtual bool VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit) = 0;

    // The ID of the last row of the All Results query, or -1.
    virtual qint64 LastResultId() = 0;
};

// What became of a finished case handed to the results table.
enum class TasStoreOutcome {
    // The row was written (durable at the next CommitPending).
    Stored,
    // A row with these rule values exists already: nothing to do.
    AlreadyRecorded,
    // This case cannot become a row (its values or statistics do not fit
    // the table): the case is lost, the table is fine.
    Unusable,
    // The table cannot take rows (it cannot be created, opened or written):
    // the run cannot go on.
    Failed,
};

// What a run needs of the results table beyond the case generators: storing
// a finished case's statistics.
class TasResultsStore : public TasResultsAccess {
public:
    // Writes one row unless the case is already recorded or cannot be stored;
    // creates the table from the first result. walkForward is null without
    // walk-forward testing.
    virtual TasStoreOutcome StoreResult(const QStringList& values, const QVector<TasStatRecord>& stats,
                                        const QVector<TasStatRecord>* walkForward) = 0;
};

// The results table as the run controller uses it.
class TasRunResults : public TasResultsStore {
public:
    // The table is open.
    virtual bool IsConnected() = 0;
    virtual qint64 RowCount() = 0;
    // Closes the table and deletes its working file.
    virtual void DiscardResults() = 0;
    // Closes and reopens the table (every stored row committed).
    virtual void RefreshResultsTable() = 0;
    // Makes the rows stored so far durable; false when they could not be
    // (the run cannot go on).
    virtual bool CommitPending() = 0;
    // Whether sql compiles as a read-only query over the open table; false
    // with *error (the database's words) otherwise. True while no table is
    // open: there is nothing to judge it against yet.
    virtual bool CheckQuery(const QString& sql, QString* error)
    {
        Q_UNUSED(sql);
        Q_UNUSED(error);
        return true;
    }
};
