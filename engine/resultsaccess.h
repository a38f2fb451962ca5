#pragma once

#include <QString>
#include <QStringList>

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
