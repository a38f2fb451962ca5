#pragma once

#include "engine/casesource.h"
#include "tests/engine/fakeresults.h"

#include <memory>

// A run of the case source without nodes: every served case is recorded at
// once, as if a node had computed it.
class RunFixture {
public:
    explicit RunFixture(const TOptimizationSetupObject& setup, quint32 seed = 12345)
        : setup(setup)
        , format(QLocale::c())
        , sequences(setup, format)
        , random(seed)
    {
        generator.ResetFromSetup(setup);
        for (int i = 0; i < setup.ItemCount(); ++i)
            generator.Item(i)->OriginalValue = QStringLiteral("orig%1").arg(i);
        node.ResetFromSetup(setup);
        global.OriginalValueInit = true;
        makeSource();
    }

    void makeSource()
    {
        TasCaseSourceContext context;
        context.Setup = &setup;
        context.Sequences = &sequences;
        context.Global = &global;
        context.Generator = &generator;
        context.Random = &random;
        context.Results = &results;
        context.TickCount = [] { return quint64(0); };
        context.Log = [this](const QString& line) { log.append(line); };
        context.MayTake = mayTake;
        source = std::make_unique<TasCaseSource>(context);
    }

    bool computeTotal() { return TasCaseSource::ComputeTotalCases(setup, sequences, global); }

    // Serves and records cases until completion or the limit; returns them.
    QVector<QStringList> Drain(int limit = 10000)
    {
        QVector<QStringList> served;
        while (served.size() < limit) {
            bool dispatch = false;
            const QStringList values = source->GetNextCase(node, dispatch);
            if (!dispatch)
                break;
            served.append(values);
            results.Store(values);
            ++node.IterationCount;
            ++generator.IterationCount;
        }
        return served;
    }

    // Stores the run state and the generator's seed in a key-value list and
    // reads them into fresh objects, as saving and reopening a project does.
    void SaveAndReload()
    {
        global.HasRandomSeed = true;
        global.RandomSeed = random.Seed();
        TasKeyValueList list;
        global.WriteKeys(list, QString());
        generator.WriteKeys(list, QStringLiteral("Gen_"));
        global.Reset(false);
        global.ReadKeys(list, QString());
        TOptimizationStateObject fresh;
        fresh.ReadKeys(list, QStringLiteral("Gen_"));
        generator.ResetFromSetup(setup);
        for (int i = 0; i < fresh.ItemCount(); ++i)
            *generator.Item(i) = *fresh.Item(i);
        generator.IterationCount = fresh.IterationCount;
        generator.GeneratedCombinations = fresh.GeneratedCombinations;
        generator.SmartSearchState = fresh.SmartSearchState;
        random.SetSeed(global.RandomSeed);
        makeSource();
    }

    TOptimizationSetupObject setup;
    TasValueFormat format;
    TasSetupSequences sequences;
    TasRandomGenerator random;
    TOptimizationGlobalStateObject global;
    TOptimizationStateObject generator;
    TOptimizationStateObject node;
    FakeResults results;
    QStringList log;
    // Set before makeSource(); empty: any node takes any pending case.
    std::function<bool(const TOptimizationStateObject&, const TOptimizationStateArray&)> mayTake;
    std::unique_ptr<TasCaseSource> source;
};

inline TOptimizationSetupItem IntegerRange(int first, int last, int step, bool enabled = true, bool hybrid = true)
{
    TOptimizationSetupItem rule;
    rule.Enable = enabled;
    rule.Hybrid = hybrid;
    rule.OpType = otInteger;
    rule.OpBy = obRange;
    rule.OpStart = QString::number(first);
    rule.OpLast = QString::number(last);
    rule.OpInc = QString::number(step);
    return rule;
}
