// The checkpoint of a running project: what serialising it costs the main
// thread (the bytes are then handed to the writer thread), against writing
// the file whole on the main thread (temporary file, flush to the disk,
// rename). Two projects: a small one (5 rules, 4 nodes, nothing pending) and
// a large one (40 rules with 50-entry lists, 64 nodes, 5000 pending cases).
// Prints microseconds per checkpoint (real time); compare the two rows of a
// size for the share the writer thread takes off the main thread.

#include "run/optimizerproject.h"
#include "threads/filewriterthread.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Size {
    int rules;
    int listEntries;
    int nodes;
    int pending;
};

const Size Small{5, 0, 4, 0};
const Size Large{40, 50, 64, 5000};

class Project {
public:
    Project(const Size& size, TasFileWriterThread* writer)
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("temp"));
        TasOptimizerProject::Services services;
        services.TempDirectory = [this] { return m_dir.filePath(QStringLiteral("temp")); };
        services.Format = TasValueFormat(QLocale::c());
        services.Writer = writer;
        m_project = std::make_unique<TasOptimizerProject>(services);
        m_project->OpenProject(m_dir.filePath(QStringLiteral("P.opj")));
        TOptimizationSetupObject& setup = m_project->Setup();
        setup.Chart = QStringLiteral("SPX MA Cross");
        for (int r = 0; r < size.rules; ++r) {
            TOptimizationSetupItem rule;
            rule.Enable = true;
            rule.ItemId = QString::number(r);
            rule.Property = QStringLiteral("Parameter");
            rule.PropertyId = QStringLiteral("0");
            rule.OpBy = size.listEntries ? obList : obRange;
            for (int e = 0; e < size.listEntries; ++e)
                rule.OpList.append(QString::number(e * 5));
            rule.OpStart = QStringLiteral("1");
            rule.OpLast = QStringLiteral("100");
            rule.OpInc = QStringLiteral("1");
            setup.AddItem(rule);
        }
        TOptimizationGlobalStateObject& global = m_project->Global();
        m_project->Generator().ResetFromSetup(setup);
        for (int n = 0; n < size.nodes; ++n) {
            TOptimizationStateObject& node = global.AddNode(QStringLiteral("NODE%1").arg(n), QStringLiteral("127.0.0.1"),
                                                            QStringLiteral("PC"), n == 0, 9123);
            node.ResetFromSetup(setup);
            node.ResultPending = true;
            for (int r = 0; r < size.rules; ++r)
                node.Item(r)->LastValue = QString::number(r + n);
        }
        for (int p = 0; p < size.pending; ++p) {
            QStringList values;
            for (int r = 0; r < size.rules; ++r)
                values.append(QString::number(p + r));
            global.AppendPending(values);
        }
    }
    TasOptimizerProject& Get() { return *m_project; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TasOptimizerProject> m_project;
};

void checkpoint(benchmark::State& state, const Size& size, bool onWriterThread)
{
    TasFileWriterThread writer;
    Project project(size, onWriterThread ? &writer : nullptr);
    for (auto _ : state)
        project.Get().WriteCheckpoint(true);
    writer.Flush();
}

void SmallSerialisedForTheWriterThread(benchmark::State& state)
{
    checkpoint(state, Small, true);
}
void SmallWrittenOnTheMainThread(benchmark::State& state)
{
    checkpoint(state, Small, false);
}
void LargeSerialisedForTheWriterThread(benchmark::State& state)
{
    checkpoint(state, Large, true);
}
void LargeWrittenOnTheMainThread(benchmark::State& state)
{
    checkpoint(state, Large, false);
}

BENCHMARK(SmallSerialisedForTheWriterThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(SmallWrittenOnTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LargeSerialisedForTheWriterThread)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(LargeWrittenOnTheMainThread)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
