#pragma once

#include "engine/resultsaccess.h"
#include "tests/engine/fakeresults.h"

// The results table in memory as the run controller uses it.
class FakeRunResults final : public TasRunResults {
public:
    FakeResults Table;
    QVector<QStringList> Stored;
    int Refreshes = 0;
    int Commits = 0;
    bool Connected = true;

    bool FindCase(const QStringList& values, bool& found, qint64& id) override
    {
        return Table.FindCase(values, found, id);
    }
    bool VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit) override
    {
        return Table.VisitRankedRows(sql, ruleCount, visit);
    }
    qint64 LastResultId() override { return Table.LastResultId(); }
    TasStoreOutcome StoreResult(const QStringList& values, const QVector<TasStatRecord>&,
                                const QVector<TasStatRecord>*) override
    {
        if (Table.Store(values) < 0)
            return TasStoreOutcome::AlreadyRecorded;
        Stored.append(values);
        return TasStoreOutcome::Stored;
    }
    bool IsConnected() override { return Connected; }
    qint64 RowCount() override { return Table.RowCount(); }
    void DiscardResults() override
    {
        Table = FakeResults();
        Stored.clear();
    }
    void RefreshResultsTable() override { ++Refreshes; }
    bool CommitPending() override
    {
        ++Commits;
        return true;
    }
};
