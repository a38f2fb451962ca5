#include "run/optimizerproject.h"
#include "run/runcheckpoint.h"
#include "ui/scriptedmessagedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

TEST(RunCheckpoint, WritesAtTheFirstTickThenEveryIntervalAndWhenTheRunEnds)
{
    quint64 now = 0;
    QList<QPair<quint64, bool>> writes;
    TasRunCheckpoint checkpoint([&](bool optimizing) { writes.append({now, optimizing}); }, [&] { return now; }, 2000);
    const struct {
        quint64 at;
        bool optimizing;
    } ticks[] = {{100, true}, {600, true}, {2099, true}, {2100, true}, {2500, true}, {2600, false}, {2700, false}};
    for (const auto& tick : ticks) {
        now = tick.at;
        checkpoint.TickCommitted(tick.optimizing);
    }
    EXPECT_EQ(writes, (QList<QPair<quint64, bool>>{{100, true}, {2100, true}, {2600, false}}));
    EXPECT_EQ(checkpoint.WrittenCount(), 3);
    checkpoint.Reset();
    now = 2800;
    checkpoint.TickCommitted(true);
    EXPECT_EQ(writes.size(), 4);
}

namespace {

TOptimizationSetupItem integerRange(const char* first, const char* last)
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QStringLiteral("0");
    rule.OpStart = QLatin1String(first);
    rule.OpLast = QLatin1String(last);
    rule.OpInc = QStringLiteral("1");
    return rule;
}

} // namespace

// A checkpoint, written while a node has a case in flight and rows are
// committed in the working database only, read back as a program started
// after a crash reads it: the run is suspended, the case in flight is
// pending, and the working database is taken without a question.
TEST(RunCheckpoint, AProjectCutOffResumesFromItsCheckpoint)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("temp"));
    TasScriptedMessageDialog dialog;
    TasOptimizerProject::Services services;
    services.TempDirectory = [&dir] { return dir.filePath(QStringLiteral("temp")); };
    services.Dialog = &dialog;
    services.Format = TasValueFormat(QLocale::c());
    const QString path = dir.filePath(QStringLiteral("P.opj"));

    TasOptimizerProject running(services);
    ASSERT_EQ(running.OpenProject(path), TasOptimizerProject::OpenResult::Opened);
    running.Setup().AddItem(integerRange("1", "9"));
    running.SyncResultsSetup();
    ASSERT_TRUE(running.SaveProject(true)); // the project file as it was before the run
    running.Generator().ResetFromSetup(running.Setup());
    running.Generator().IterationCount = 2;
    running.Global().TotalCases = 9;
    running.Global().AppendPending({QStringLiteral("7")});
    TOptimizationStateObject& node =
        running.Global().AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), true, 0);
    node.ResetFromSetup(running.Setup());
    node.Item(0)->LastValue = QStringLiteral("3");
    node.ResultPending = true;
    const QVector<TasStatRecord> stats = {{QStringLiteral("A"), 1, 2, 3, 4}};
    for (const char* value : {"1", "2"})
        ASSERT_EQ(running.ResultsStore().StoreResult({QLatin1String(value)}, stats, nullptr), TasStoreOutcome::Stored);
    ASSERT_TRUE(running.ResultsStore().CommitPending());
    running.ChartSnapshot().Exists = true;
    running.ChartSnapshot().Lines = {QStringLiteral("[Chart]")};
    running.ChartSnapshot().Time = 41000.5;
    running.WriteCheckpoint(true);
    EXPECT_TRUE(node.ResultPending) << "the running state is not touched";
    EXPECT_EQ(running.Global().PendingCount(), 1);

    // The program is cut off here: the files hold all there is. (Closing
    // leaves the project file as the checkpoint wrote it.)
    running.CloseProject();
    TasOptimizerProject after(services);
    QString error;
    ASSERT_EQ(after.OpenProject(path, &error), TasOptimizerProject::OpenResult::Opened) << error.toStdString();
    EXPECT_TRUE(dialog.Questions().isEmpty());
    EXPECT_TRUE(after.Optimizing);
    EXPECT_TRUE(after.Suspended);
    EXPECT_EQ(after.Generator().IterationCount, 2);
    ASSERT_EQ(after.Global().PendingCount(), 2);
    EXPECT_EQ(after.Global().PendingAt(0), QStringList{QStringLiteral("7")});
    EXPECT_EQ(after.Global().PendingAt(1), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(after.Global().Node(0)->ResultPending);
    EXPECT_EQ(after.ResultsStore().RowCount(), 2);
    EXPECT_EQ(after.ChartSnapshot().Lines, QStringList{QStringLiteral("[Chart]")});
    EXPECT_DOUBLE_EQ(after.ChartSnapshot().Time, 41000.5);

    // A normal save writes no checkpoint mark: the next open asks again as
    // the project's rules say.
    ASSERT_TRUE(after.SaveProject(false));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_FALSE(saved.readAll().contains("RunCheckpoint"));
}

// Results are committed about every second, and a checkpoint follows a
// commit only. A program killed (SIGKILL) between two commits loses the rows
// stored since the last one, but no case that its checkpoint counts: those
// rows are all committed, and the cases after them are computed again.
TEST(RunCheckpointDeathTest, AKillBetweenCommitsLosesNoCountedCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("temp"));
    TasOptimizerProject::Services services;
    services.TempDirectory = [&dir] { return dir.filePath(QStringLiteral("temp")); };
    services.Format = TasValueFormat(QLocale::c());
    const QString path = dir.filePath(QStringLiteral("P.opj"));
    const QVector<TasStatRecord> stats = {{QStringLiteral("A"), 1, 2, 3, 4}};
    EXPECT_EXIT(
        {
            TasOptimizerProject running(services);
            running.OpenProject(path);
            running.Setup().AddItem(integerRange("1", "9"));
            running.SyncResultsSetup();
            running.SaveProject(true);
            running.Generator().ResetFromSetup(running.Setup());
            running.Global().TotalCases = 9;
            // Three cases counted and committed, then the checkpoint.
            for (const char* value : {"1", "2", "3"})
                running.ResultsStore().StoreResult({QLatin1String(value)}, stats, nullptr);
            running.ResultsStore().CommitPending();
            running.Generator().IterationCount = 3;
            running.WriteCheckpoint(true);
            // Two more stored and counted, not committed yet: killed here.
            for (const char* value : {"4", "5"})
                running.ResultsStore().StoreResult({QLatin1String(value)}, stats, nullptr);
            running.Generator().IterationCount = 5;
            raise(SIGKILL);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    TasScriptedMessageDialog dialog;
    services.Dialog = &dialog;
    TasOptimizerProject after(services);
    QString error;
    ASSERT_EQ(after.OpenProject(path, &error), TasOptimizerProject::OpenResult::Opened) << error.toStdString();
    EXPECT_TRUE(after.Suspended);
    EXPECT_EQ(after.Generator().IterationCount, 3) << "the checkpoint's count";
    EXPECT_EQ(after.ResultsStore().RowCount(), 3) << "every counted case has its row";
    for (const char* value : {"1", "2", "3"}) {
        bool found = false;
        qint64 id = 0;
        ASSERT_TRUE(after.ResultsStore().FindCase({QLatin1String(value)}, found, id));
        EXPECT_TRUE(found) << value;
    }
}
