/*
 * Declares the engine's store over a results database. It holds only a reference, so the
 * TasResultsDatabase must outlive the store.
 */
#pragma once

#include "engine/resultsaccess.h"

class TasResultsDatabase;

// The results database as the engine sees it.
class TasDatabaseResultsStore final : public TasRunResults {
public:
    explicit TasDatabaseResultsStore(TasResultsDatabase& database);

    bool FindCase(const QStringList& values, bool& found, qint64& id) override;
    bool VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit) override;
    // -1 when no database is open.
    qint64 LastResultId() override;
    TasStoreOutcome StoreResult(const QStringList& values, const QVector<TasStatRecord>& stats,
                                const QVector<TasStatRecord>* walkForward) override;
    bool IsConnected() override;
    // 0 both for an empty table and when the count cannot be read.
    qint64 RowCount() override;
    void DiscardResults() override;
    void RefreshResultsTable() override;
    bool CommitPending() override;
    bool CheckQuery(const QString& sql, QString* error) override;

private:
    TasResultsDatabase& m_database;
};
