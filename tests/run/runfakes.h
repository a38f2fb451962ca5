#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/resultsaccess.h"
#include "engine/valueforms.h"
#include "tests/engine/fakeresults.h"

#include <QCoroTask>
#include <QHash>

#include <functional>

// The results table in memory as the run controller uses it.
class FakeRunResults final : public TasRunResults {
public:
    FakeResults Table;
    QVector<QStringList> Stored;
    // The statistics of each stored row, by name, in the order stored.
    QVector<QHash<QString, double>> StoredStats;
    int Refreshes = 0;
    int Commits = 0;
    bool Connected = true;
    // Decides the outcome of storing values; empty: stored unless recorded.
    std::function<TasStoreOutcome(const QStringList&)> Outcome;
    bool CommitFails = false;

    bool FindCase(const QStringList& values, bool& found, qint64& id) override
    {
        return Table.FindCase(values, found, id);
    }
    bool VisitRankedRows(const QString& sql, int ruleCount, const RowVisitor& visit) override
    {
        return Table.VisitRankedRows(sql, ruleCount, visit);
    }
    qint64 LastResultId() override { return Table.LastResultId(); }
    TasStoreOutcome StoreResult(const QStringList& values, const QVector<TasStatRecord>& stats,
                                const QVector<TasStatRecord>*) override
    {
        if (Outcome) {
            const TasStoreOutcome outcome = Outcome(values);
            if (outcome != TasStoreOutcome::Stored)
                return outcome;
        }
        if (Table.Store(values) < 0)
            return TasStoreOutcome::AlreadyRecorded;
        Stored.append(values);
        QHash<QString, double> byName;
        for (const TasStatRecord& stat : stats)
            byName.insert(stat.Name, stat.Combo);
        StoredStats.append(byName);
        return TasStoreOutcome::Stored;
    }
    bool IsConnected() override { return Connected; }
    qint64 RowCount() override { return Table.RowCount(); }
    void DiscardResults() override
    {
        Table = FakeResults();
        Stored.clear();
        StoredStats.clear();
    }
    void RefreshResultsTable() override { ++Refreshes; }
    bool CommitPending() override
    {
        ++Commits;
        if (!CommitFails)
            CommittedRows = Stored.size();
        return !CommitFails;
    }
    // Stored rows as of the last commit that succeeded.
    qsizetype CommittedRows = 0;
};

// A pause on a clock of the test's own: the clock moves, nothing waits.
inline QCoro::Task<> AdvanceClock(quint64& clock, int ms)
{
    clock += quint64(qMax(0, ms));
    co_return;
}

// A range rule over parameter id of indicator 1, from first to last by 1.
inline TOptimizationSetupItem ParameterRule(const char* id, int first, int last)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemType = itIndicator;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QLatin1String(id);
    rule.OpType = otInteger;
    rule.OpBy = obRange;
    rule.OpStart = QString::number(first);
    rule.OpLast = QString::number(last);
    rule.OpInc = QStringLiteral("1");
    return rule;
}
