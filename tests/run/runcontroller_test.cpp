#include "run/runcontroller.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodeselection.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"
#include "ui/runlog.h"
#include "ui/scriptedmessagedialog.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

class FakeTicker final : public TasRunTicker {
public:
    bool Enabled = false;
    int Period = 0;
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    void SetPeriod(int milliseconds) override { Period = milliseconds; }
};

TOptimizationSetupItem integerRule(const char* id, int first, int last)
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

// A run over fake nodes: the local one on 127.0.0.1:9123 and, when asked
// for, a network node on 127.0.0.1:9200. The clock moves only when the run
// waits or a tick passes.
struct RunFixture {
    explicit RunFixture(bool twoNodes, int failureWindowMs = 60000)
        : nodes(network, [] { return QStringLiteral("PC1"); })
        , selection(nodes)
    {
        setup.Chart = QStringLiteral("Chart");
        setup.System = QStringLiteral("[1] Sys");
        setup.SyncChart = false;
        setup.SyncIndicator = false;
        setup.AddItem(integerRule("0", 1, 3));
        setup.AddItem(integerRule("1", 10, 12));
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9123"), &local);
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9200"), &remote);
        remote.Charts = {QStringLiteral("Chart")};
        local.BusyPolls = 1;
        remote.BusyPolls = 2;
        if (twoNodes) {
            selection.SetEnabled(true);
            selection.SetAllVisible(false);
            selection.AddCustom(QStringLiteral("NODE2"), QStringLiteral("127.0.0.1"), 9200);
        }
        TasRunServices services;
        services.Dialog = &dialog;
        services.Log = &log;
        services.Connector = &connector;
        services.Ticker = &ticker;
        services.Selection = &selection;
        services.TcpPort = [] { return 9123; };
        services.LocalComputerName = [] { return QStringLiteral("PC1"); };
        services.CaptureSetup = [this] { return setup; };
        services.TickCount = [this] { return clock; };
        services.Now = [this] { return 41000.0 + double(clock) / 86400000.0; };
        services.Wait = [this](int ms) {
            clock += quint64(ms);
            if (OnWait)
                OnWait();
        };
        services.Format = TasValueFormat(QLocale::c());
        services.FailureWindowMs = failureWindowMs;
        controller = std::make_unique<TasRunController>(services);
        TasRunWorkspace workspace;
        workspace.Snapshot = &snapshot;
        workspace.Global = &global;
        workspace.Generator = &generator;
        workspace.Random = &random;
        workspace.Results = &results;
        workspace.ChartSnapshot = &chartSnapshot;
        controller->AttachWorkspace(workspace, false, false);
        snapshot = setup;
        dialog.SetFallbackAnswer(MessageResult::Yes);
    }

    // Ticks every 250 ms until the run ends or the limit.
    int Tick(int limit)
    {
        int ticks = 0;
        while (controller->IsRunning() && !controller->IsSuspended() && ticks < limit) {
            clock += 250;
            controller->OnRunTick();
            ++ticks;
        }
        return ticks;
    }

    bool Logged(const char* text) const
    {
        for (const QString& line : log.Lines())
            if (line.endsWith(QLatin1String(text)))
                return true;
        return false;
    }

    TasNetworkSettings network;
    TasNodeList nodes;
    TasNodeSelection selection;
    TasScriptedMessageDialog dialog;
    TasRunLog log;
    FakeConnector connector;
    FakeHost local;
    FakeHost remote;
    FakeTicker ticker;
    TOptimizationSetupObject setup;
    TOptimizationSetupObject snapshot;
    TOptimizationGlobalStateObject global;
    TOptimizationStateObject generator;
    TasRandomGenerator random{7};
    FakeRunResults results;
    TasChartSnapshot chartSnapshot;
    quint64 clock = 100000;
    std::function<void()> OnWait;
    std::unique_ptr<TasRunController> controller;
};

QSet<QString> asSet(const QVector<QStringList>& cases)
{
    QSet<QString> set;
    for (const QStringList& values : cases)
        set.insert(values.join(QLatin1Char(',')));
    return set;
}

} // namespace

TEST(RunController, TwoNodesRecordEveryCaseOnce)
{
    RunFixture run(true);
    run.controller->Start();
    ASSERT_TRUE(run.controller->IsRunning());
    EXPECT_TRUE(run.ticker.Enabled);
    EXPECT_TRUE(run.chartSnapshot.Exists);
    EXPECT_EQ(run.global.TotalCases, 9);
    ASSERT_EQ(run.global.NodeCount(), 2);
    EXPECT_EQ(run.global.Node(1)->NodeChartName(run.setup.Chart), QStringLiteral("__PC1__Chart"));
    // Original values come from the reference chart on the local node.
    EXPECT_EQ(run.generator.Item(0)->OriginalValue, QStringLiteral("10"));
    run.Tick(200);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_FALSE(run.ticker.Enabled);
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    EXPECT_EQ(run.generator.IterationCount, 9);
    EXPECT_GT(run.global.Node(0)->IterationCount, 0);
    EXPECT_GT(run.global.Node(1)->IterationCount, 0);
    EXPECT_TRUE(run.Logged("Optimization completed."));
    EXPECT_TRUE(run.remote.Commands.contains(QStringLiteral("APPUNBLOCKWINDOW __PC1__Chart 4")));
}

TEST(RunController, FailingNodeIsGivenUpAndItsCaseComputedElsewhere)
{
    RunFixture run(true, 5000);
    run.controller->Start();
    run.Tick(6); // both nodes prepared and working
    run.remote.StopAnswering = true;
    run.Tick(400);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.global.Node(1)->BadNode);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_TRUE(run.Logged("Optimization completed."));
}

TEST(RunController, SingleNodeThatStopsAnsweringSuspendsAndResumes)
{
    RunFixture run(false, 5000);
    run.controller->Start();
    run.Tick(3);
    run.local.StopAnswering = true;
    const quint64 before = run.clock;
    run.Tick(1000);
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_GT(run.clock - before, 5000u);
    EXPECT_LE(run.global.PendingCount(), 1);
    run.local.StopAnswering = false;
    run.controller->ToggleSuspend();
    EXPECT_TRUE(run.Logged("Resume optimization by user request."));
    run.Tick(400);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
}

TEST(RunController, SuspendRequeuesCasesInFlightOnly)
{
    RunFixture run(true);
    run.remote.Dead = true; // never gets a case
    run.controller->Start();
    run.Tick(2);
    ASSERT_TRUE(run.global.Node(0)->ResultPending);
    const QStringList inFlight = run.global.Node(0)->CurrentCase(run.generator);
    run.controller->ToggleSuspend();
    EXPECT_TRUE(run.Logged("Suspend optimization by user request."));
    EXPECT_TRUE(run.controller->IsSuspended());
    ASSERT_EQ(run.global.PendingCount(), 1);
    EXPECT_EQ(run.global.PendingAt(0), inFlight);
    EXPECT_FALSE(run.ticker.Enabled);

    // Start while suspended aborts the run.
    run.controller->Start();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.Logged("Abort optimization by user request."));
}

TEST(RunController, TickWhileATickIsUnderWayReturnsAtOnce)
{
    RunFixture run(false);
    run.controller->Start();
    run.Tick(3); // the node has a case running
    int nested = 0;
    qsizetype changedByNestedTicks = 0;
    run.OnWait = [&] {
        // Collecting a result waits; a tick delivered meanwhile must return
        // without touching any node.
        const qsizetype before = run.local.Commands.size();
        const qint64 counted = run.generator.IterationCount;
        run.controller->OnRunTick();
        ++nested;
        changedByNestedTicks += run.local.Commands.size() - before;
        changedByNestedTicks += run.generator.IterationCount - counted;
    };
    run.Tick(50);
    EXPECT_GT(nested, 0);
    EXPECT_EQ(changedByNestedTicks, 0);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
}

TEST(RunController, SuspendDuringATickWaitsForTheTickToEnd)
{
    RunFixture run(false);
    run.controller->Start();
    run.Tick(3);
    bool asked = false;
    run.OnWait = [&] {
        if (!asked) {
            asked = true;
            run.controller->Suspend(); // e.g. the user, while events are processed
            EXPECT_FALSE(run.controller->IsSuspended());
        }
    };
    run.Tick(5);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_EQ(run.global.Node(0)->Connection, nullptr);
}

TEST(RunController, StartRefusedWithoutLocalNodeOrWithZeroValues)
{
    RunFixture unreachable(false);
    unreachable.local.Dead = true;
    unreachable.controller->Start();
    EXPECT_FALSE(unreachable.controller->IsRunning());
    EXPECT_TRUE(unreachable.Logged("Verification of data failure. Optimization not started."));
    EXPECT_EQ(unreachable.dialog.Questions().value(0).Text, QStringLiteral("Quorvanta not accessible"));

    RunFixture empty(false);
    empty.setup.Item(1)->OpStart = QStringLiteral("12");
    empty.setup.Item(1)->OpLast = QStringLiteral("10");
    empty.setup.Item(1)->OpInc = QStringLiteral("-1");
    empty.controller->Start();
    EXPECT_FALSE(empty.controller->IsRunning());
    EXPECT_EQ(empty.dialog.Questions().value(0).Text, QStringLiteral("Rule 2 has zero combination."));
}

TEST(RunController, RefineAnsweredNo)
{
    RunFixture run(false);
    run.global.AppendPending({QStringLiteral("1"), QStringLiteral("10")});
    run.dialog.SetFallbackAnswer(MessageResult::No);
    run.controller->Refine();
    EXPECT_EQ(run.global.PendingCount(), 0);

    RunFixture none(false);
    none.controller->Refine();
    EXPECT_EQ(none.dialog.Questions().value(0).Text, QStringLiteral("No new cases generated for refinement"));
}

TEST(RunController, RefinementRunServesThePendingCasesWithoutCompletionLine)
{
    RunFixture run(false);
    run.global.AppendPending({QStringLiteral("2"), QStringLiteral("11")});
    run.global.AppendPending({QStringLiteral("3"), QStringLiteral("12")});
    run.controller->Refine();
    ASSERT_TRUE(run.controller->IsRunning());
    EXPECT_EQ(run.global.TotalCases, 2);
    run.Tick(100);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(asSet(run.results.Stored), (QSet<QString>{"2,11", "3,12"}));
    EXPECT_FALSE(run.Logged("Optimization completed."));
}
