#include "host/discovery/networksettings.h"
#include "host/hostmessages.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodeselection.h"
#include "run/casewarnings.h"
#include "run/runcontroller.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"
#include "tests/support/await.h"
#include "ui/runlog.h"
#include "ui/scriptedmessagedialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QEventLoop>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

using pmtest::Await;

namespace {

class FakeTicker final : public TasRunTicker {
public:
    bool Enabled = false;
    int Period = 0;
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    void SetPeriod(int milliseconds) override { Period = milliseconds; }
};

// A modal question as the window asks it: its own event loop runs (the
// run's steps go on inside it) before the answer comes.
class ModalDialog final : public TasMessageDialog {
public:
    int Answer = MessageResult::Yes;
    int ModalMs = 100;
    QStringList Asked;

    int ShowMessageDialog(const QString& text, int, int, int) override
    {
        Asked.append(text);
        QEventLoop loop;
        QTimer::singleShot(ModalMs, &loop, &QEventLoop::quit);
        loop.exec();
        return Answer;
    }
};

struct RunOptions {
    bool TwoNodes = false;
    int FailureWindowMs = 60000;
    // Real pauses and a real clock (the hosts answer with real delays);
    // otherwise the clock moves only when the run waits or a tick passes,
    // and every exchange ends inside the tick that starts it.
    bool RealTime = false;
    TasMessageDialog* Dialog = nullptr;
    int CommitIntervalMs = 0;
    // The nodes followed at the pace of their cases between ticks; the
    // tests that count what one tick does leave it off.
    bool FollowNodes = false;
};

// A run over fake nodes: the local one on 127.0.0.1:9123 and, when asked
// for, a network node on 127.0.0.1:9200. Nine cases: parameter 0 from 1 to
// 3 and parameter 1 from 10 to 12 of indicator 1.
struct RunFixture {
    explicit RunFixture(const RunOptions& options = {})
        : realTime(options.RealTime)
        , nodes(network, [] { return QStringLiteral("PC1"); })
        , selection(nodes)
    {
        steady.start();
        setup.Chart = QStringLiteral("Chart");
        setup.System = QStringLiteral("[1] Sys");
        setup.SyncChart = false;
        setup.SyncIndicator = false;
        setup.AddItem(ParameterRule("0", 1, 3));
        setup.AddItem(ParameterRule("1", 10, 12));
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9123"), &local);
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9200"), &remote);
        remote.Charts = { QStringLiteral("Chart") };
        local.BusyPolls = 1;
        remote.BusyPolls = 2;
        if (options.TwoNodes) {
            selection.SetEnabled(true);
            selection.SetAllVisible(false);
            selection.AddCustom(QStringLiteral("NODE2"), QStringLiteral("127.0.0.1"), 9200);
        }
        TasRunServices services;
        services.Dialog = options.Dialog ? options.Dialog : &dialog;
        services.Log = &log;
        services.Connector = &connector;
        services.Ticker = &ticker;
        services.Selection = &selection;
        services.TcpPort = [] { return 9123; };
        services.LocalComputerName = [] { return QStringLiteral("PC1"); };
        services.CaptureSetup = [this] { return setup; };
        services.TickCount = [this] { return now(); };
        services.Now = [this] { return 41000.0 + double(now()) / 86400000.0; };
        services.Wait = [this](int ms) { return wait(ms); };
        services.TickCommitted = [this] {
            ++tickCommits;
            if (OnTickCommitted)
                OnTickCommitted();
        };
        services.CommitIntervalMs = options.CommitIntervalMs;
        services.Format = TasValueFormat(QLocale::c());
        services.FailureWindowMs = options.FailureWindowMs;
        services.ReplayWaitLimitMs = 3000;
        services.FollowNodes = options.FollowNodes;
        controller = std::make_unique<TasRunController>(services);
        QObject::connect(controller.get(), &TasRunController::Settled, [this] { ++settled; });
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

    quint64 now() const { return realTime ? quint64(steady.elapsed()) + 100000 : clock; }

    QCoro::Task<> wait(int ms)
    {
        if (realTime) {
            co_await TasAsync::Sleep(ms);
        } else {
            clock += quint64(qMax(0, ms));
            if (OnWait)
                OnWait();
        }
    }

    void Start() { Await(controller->Start()); }

    // Ticks every 250 ms (of the test's clock) until the run ends or the
    // limit.
    int Tick(int limit)
    {
        int ticks = 0;
        while (controller->IsRunning() && !controller->IsSuspended() && ticks < limit) {
            clock += 250;
            controller->OnRunTick();
            QCoreApplication::processEvents();
            ++ticks;
        }
        return ticks;
    }

    // Ticks every 20 real milliseconds until done() or limitMs.
    void TickFor(int limitMs, const std::function<bool()>& done)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < limitMs) {
            controller->OnRunTick();
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }

    // Lets the event loop run until nothing is in flight any more (at most
    // 5 s).
    void Settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (controller->HasStepsInFlight() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::processEvents();
    }

    bool Logged(const QString& text) const { return LogCount(text) > 0; }
    int LogCount(const QString& text) const
    {
        int count = 0;
        for (const QString& line : log.Lines())
            if (line.contains(text))
                ++count;
        return count;
    }

    // Every stored row holds the statistics of its own values.
    void ExpectRowsMatchTheirValues() const
    {
        ASSERT_EQ(results.Stored.size(), results.StoredStats.size());
        for (qsizetype i = 0; i < results.Stored.size(); ++i) {
            const QStringList& values = results.Stored[i];
            EXPECT_EQ(results.StoredStats[i].value(QStringLiteral("Profit")),
                FakeHost::ProfitOf(values.value(0), values.value(1)))
                << values.join(QLatin1Char(',')).toStdString();
        }
    }

    bool realTime = false;
    QElapsedTimer steady;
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
    TasRandomGenerator random { 7 };
    FakeRunResults results;
    TasChartSnapshot chartSnapshot;
    quint64 clock = 100000;
    int tickCommits = 0;
    int settled = 0;
    std::function<void()> OnWait;
    std::function<void()> OnTickCommitted;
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

// --- Runs without faults --------------------------------------------------

TEST(RunController, TwoNodesRecordEveryCaseOnce)
{
    RunFixture run({ .TwoNodes = true });
    run.Start();
    ASSERT_TRUE(run.controller->IsRunning());
    EXPECT_TRUE(run.ticker.Enabled);
    EXPECT_TRUE(run.chartSnapshot.Exists);
    EXPECT_EQ(run.global.TotalCases, 9);
    ASSERT_EQ(run.global.NodeCount(), 2);
    EXPECT_EQ(run.global.Node(1)->NodeChartName(run.setup.Chart), QStringLiteral("__PC1__Chart"));
    // Original values come from the reference chart on the local node.
    EXPECT_EQ(run.generator.Item(0)->OriginalValue, QStringLiteral("10"));
    run.Tick(200);
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_FALSE(run.ticker.Enabled);
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
    EXPECT_EQ(run.generator.IterationCount, 9);
    EXPECT_GT(run.global.Node(0)->IterationCount, 0);
    EXPECT_GT(run.global.Node(1)->IterationCount, 0);
    EXPECT_EQ(run.LogCount(QStringLiteral("Optimization completed.")), 1);
    EXPECT_EQ(run.controller->LostCases(), 0);
    EXPECT_TRUE(run.remote.Commands.contains(QStringLiteral("APPUNBLOCKWINDOW __PC1__Chart 4")));
    EXPECT_EQ(run.settled, 1);
    EXPECT_FALSE(run.controller->HasStepsInFlight());
    // Every commit of the run is announced for the checkpoint.
    EXPECT_GT(run.tickCommits, 0);
    EXPECT_EQ(run.tickCommits, run.results.Commits);
}

// Cases that can never trade are stored as any other; the run log says why
// once per reason, on whichever node first computed such a case, with that
// case's values.
TEST(RunController, WhyCasesCanNeverTradeIsLoggedOncePerReason)
{
    RunFixture run({ .TwoNodes = true });
    auto neverTrades = [](const QString& p0, const QString& p1) {
        QStringList reasons;
        if (p0 == QLatin1String("2"))
            reasons << QStringLiteral("never trades with parameter 0 at 2");
        if (p1 == QLatin1String("12"))
            reasons << QStringLiteral("never trades with parameter 1 at 12");
        return reasons;
    };
    run.local.NeverTrades = neverTrades;
    run.remote.NeverTrades = neverTrades;
    run.Start();
    run.Tick(200);
    run.Settle();
    ASSERT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
    run.ExpectRowsMatchTheirValues();
    EXPECT_EQ(run.controller->LostCases(), 0);
    static const QRegularExpression first(QStringLiteral(
        "Node (PC1|NODE2_9200) \\(127\\.0\\.0\\.1:\\d+\\): never trades with parameter 0 at 2 \\(first case: 2, 1[012]\\)$"));
    static const QRegularExpression second(QStringLiteral(
        "Node (PC1|NODE2_9200) \\(127\\.0\\.0\\.1:\\d+\\): never trades with parameter 1 at 12 \\(first case: [123], 12\\)$"));
    int firstLines = 0, secondLines = 0;
    for (const QString& line : run.log.Lines()) {
        firstLines += first.match(line).hasMatch() ? 1 : 0;
        secondLines += second.match(line).hasMatch() ? 1 : 0;
    }
    EXPECT_EQ(firstLines, 1) << run.log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(secondLines, 1) << run.log.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(run.LogCount(QStringLiteral("never trades")), 2);
}

TEST(CaseWarnings, EachReasonOncePerRunAndNoMoreThanTheLimit)
{
    TasCaseWarnings warnings;
    EXPECT_EQ(warnings.Note({ QStringLiteral("A"), QStringLiteral("B") }, { QStringLiteral("1"), QStringLiteral("2") }),
        (QStringList { QStringLiteral("A (first case: 1, 2)"), QStringLiteral("B (first case: 1, 2)") }));
    EXPECT_TRUE(warnings.Note({ QStringLiteral("B"), QStringLiteral("A") }, { QStringLiteral("3") }).isEmpty());
    EXPECT_TRUE(warnings.Note({}, { QStringLiteral("3") }).isEmpty());
    warnings.Clear();
    EXPECT_EQ(warnings.Note({ QStringLiteral("A") }, { QStringLiteral("4") }),
        QStringList { QStringLiteral("A (first case: 4)") })
        << "a new run tells every reason again";

    // A node that words every case differently fills no log.
    TasCaseWarnings many;
    QStringList lines;
    for (int i = 0; i < 3 * TasCaseWarnings::MaxReasons; ++i)
        lines += many.Note({ QStringLiteral("reason %1").arg(i) }, { QString::number(i) });
    ASSERT_EQ(lines.size(), TasCaseWarnings::MaxReasons + 1);
    EXPECT_TRUE(lines.last().contains(QStringLiteral("further ones are not told"))) << lines.last().toStdString();
    EXPECT_TRUE(many.Note({ QStringLiteral("A") }, { QStringLiteral("5") }).isEmpty());
    many.Clear();
    EXPECT_EQ(many.Note({ QStringLiteral("A") }, { QStringLiteral("6") }).size(), 1);
}

// With a commit interval, the results counted over several ticks are
// committed together, and a checkpoint (which follows a commit only) never
// counts a case whose row is not committed: a kill between two commits
// loses no counted case, the cases counted since are computed again.
TEST(RunController, ResultsAreCommittedOnTimeAndCheckpointsCountOnlyCommittedCases)
{
    RunFixture run({ .TwoNodes = true, .CommitIntervalMs = 1000 });
    run.setup.Item(0)->OpLast = QStringLiteral("12"); // 36 cases
    qsizetype checkpoints = 0;
    run.OnTickCommitted = [&] {
        ++checkpoints;
        EXPECT_EQ(run.generator.IterationCount, run.results.CommittedRows)
            << "a checkpoint now would count only committed cases";
    };
    run.Start();
    ASSERT_TRUE(run.controller->IsRunning());
    quint64 lastCommitAt = 0;
    int commits = run.results.Commits;
    qsizetype mostUncommitted = 0;
    int ticks = 0;
    while (run.controller->IsRunning() && !run.controller->IsSuspended() && ticks < 400) {
        run.Tick(1);
        ++ticks;
        mostUncommitted = qMax(mostUncommitted, run.results.Stored.size() - run.results.CommittedRows);
        if (run.results.Commits != commits && run.controller->IsRunning()) {
            // Commits during the run are at least the interval apart.
            if (lastCommitAt != 0)
                EXPECT_GE(run.now() - lastCommitAt, 1000u);
            lastCommitAt = run.now();
            commits = run.results.Commits;
        }
    }
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(asSet(run.results.Stored).size(), 36);
    EXPECT_EQ(run.generator.IterationCount, 36);
    EXPECT_EQ(run.results.CommittedRows, 36) << "the end of the run commits the rest";
    EXPECT_GT(mostUncommitted, 0) << "rows of several ticks share a commit";
    EXPECT_LT(run.results.Commits, ticks / 2);
    EXPECT_EQ(run.tickCommits, run.results.Commits);
    EXPECT_EQ(checkpoints, run.tickCommits);
    EXPECT_EQ(run.LogCount(QStringLiteral("Optimization completed.")), 1);
}

// A commit that fails after several uncommitted ticks hands every case
// counted since the last commit back: none is counted without its row.
TEST(RunController, AFailedCommitOnTimeHandsBackEveryUncommittedCase)
{
    RunFixture run({ .TwoNodes = true, .CommitIntervalMs = 1000 });
    run.setup.Item(0)->OpLast = QStringLiteral("12");
    run.local.BusyPolls = 0;
    run.remote.BusyPolls = 0;
    run.Start();
    ASSERT_TRUE(run.controller->IsRunning());
    // Run until rows wait for their commit, then let the commit fail.
    int ticks = 0;
    while (run.results.Stored.size() - run.results.CommittedRows < 3 && ticks++ < 100)
        run.Tick(1);
    ASSERT_GE(run.results.Stored.size() - run.results.CommittedRows, 3);
    run.results.CommitFails = true;
    run.Tick(20);
    run.Settle();
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_TRUE(run.Logged(QStringLiteral("The results cannot be committed: optimization suspended.")));
    EXPECT_EQ(run.generator.IterationCount, run.results.CommittedRows);
    run.results.CommitFails = false;
    run.controller->Resume();
    run.Tick(400);
    run.Settle();
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(asSet(run.results.Stored).size(), 36);
}

TEST(RunController, FailingNodeIsGivenUpAndItsCaseComputedElsewhere)
{
    RunFixture run({ .TwoNodes = true, .FailureWindowMs = 5000 });
    run.setup.Item(0)->OpLast = QStringLiteral("20"); // 60 cases: longer than the failure window
    run.Start();
    run.Tick(6); // both nodes prepared and working
    run.remote.StopAnswering = true;
    run.Tick(400);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.global.Node(1)->BadNode);
    EXPECT_EQ(asSet(run.results.Stored).size(), 60);
    EXPECT_EQ(run.results.Stored.size(), 60);
    run.ExpectRowsMatchTheirValues();
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    // The run log names the node and what failed, once, and the giving up.
    EXPECT_EQ(run.LogCount(QStringLiteral("Node NODE2_9200 (127.0.0.1:9200): no reply to CHARTBUSY")), 1);
    EXPECT_TRUE(run.Logged(QStringLiteral("Node NODE2_9200 (127.0.0.1:9200): given up after failing for")));
}

TEST(RunController, SingleNodeThatStopsAnsweringSuspendsAndResumes)
{
    RunFixture run({ .FailureWindowMs = 5000 });
    run.Start();
    run.Tick(3);
    run.local.StopAnswering = true;
    const quint64 before = run.clock;
    run.Tick(1000);
    run.Settle();
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_GT(run.clock - before, 5000u);
    EXPECT_LE(run.global.PendingCount(), 1);
    EXPECT_TRUE(run.Logged(QStringLiteral("No node can work: optimization suspended.")));
    run.local.StopAnswering = false;
    run.controller->ToggleSuspend();
    EXPECT_TRUE(run.Logged(QStringLiteral("Resume optimization by user request.")));
    run.Tick(400);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
}

TEST(RunController, SuspendRequeuesCasesInFlightOnly)
{
    RunFixture run({ .TwoNodes = true });
    run.remote.Dead = true; // never gets a case
    run.Start();
    run.Tick(2);
    ASSERT_TRUE(run.global.Node(0)->ResultPending);
    const QStringList inFlight = run.global.Node(0)->CurrentCase(run.generator);
    run.controller->ToggleSuspend();
    run.Settle();
    EXPECT_TRUE(run.Logged(QStringLiteral("Suspend optimization by user request.")));
    EXPECT_TRUE(run.controller->IsSuspended());
    ASSERT_EQ(run.global.PendingCount(), 1);
    EXPECT_EQ(run.global.PendingAt(0), inFlight);
    EXPECT_FALSE(run.ticker.Enabled);
    EXPECT_EQ(run.settled, 1);

    // Start while suspended aborts the run.
    run.Start();
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.Logged(QStringLiteral("Abort optimization by user request.")));
}

// --- Nodes followed at the pace of their cases --------------------------------

// Once a node's case time is known, the node is asked when its case should
// be done and gets its next case at once, not on the next tick; a node that
// stays busy far beyond its case times goes back to the tick's pace.
TEST(RunController, AFollowedNodeGetsItsNextCaseWithoutWaitingForATick)
{
    RunFixture ticked;
    ticked.Start();
    const int ticksAlone = ticked.Tick(200);
    RunFixture run({ .FollowNodes = true });
    run.Start();
    const int ticks = run.Tick(200);
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
    EXPECT_EQ(run.LogCount(QStringLiteral("Optimization completed.")), 1);
    EXPECT_GE(ticksAlone, 18); // a tick to see a case done, and one to collect it
    EXPECT_LE(ticks, 4);       // the first case on the tick, the rest followed
}

TEST(RunController, AFollowedNodeStopsWithinAWaitAndANodeStuckBusyIsLeftToTheTick)
{
    {
        RunFixture run({ .FollowNodes = true });
        run.Start();
        int waits = 0;
        run.OnWait = [&] {
            if (++waits == 20)
                run.controller->Suspend();
        };
        run.Tick(200);
        run.Settle();
        EXPECT_TRUE(run.controller->IsSuspended());
        EXPECT_FALSE(run.controller->HasStepsInFlight());
        EXPECT_LT(run.results.Stored.size(), 9);
        EXPECT_EQ(run.controller->LostCases(), 0);
        EXPECT_FALSE(run.global.Node(0)->ResultPending);
        EXPECT_EQ(run.local.Commands.last(), QStringLiteral("APPUNBLOCKWINDOW Chart 4"));
    }
    {
        RunFixture run({ .FollowNodes = true });
        run.Start();
        run.OnWait = [&] {
            // After a few cases the chart never finishes one.
            if (run.results.Stored.size() == 3)
                run.local.BusyPolls = 1000000;
        };
        const int ticks = run.Tick(40);
        EXPECT_EQ(ticks, 40);
        EXPECT_GE(run.results.Stored.size(), 3);
        EXPECT_LT(run.results.Stored.size(), 9);
        EXPECT_TRUE(run.controller->IsRunning());
        // Followed for a while, then asked once per tick.
        const qsizetype asked = run.local.Commands.filter(QStringLiteral("CHARTBUSY")).size();
        run.Tick(10);
        EXPECT_EQ(run.local.Commands.filter(QStringLiteral("CHARTBUSY")).size(), asked + 10);
        run.controller->Suspend();
        run.Settle();
    }
}

// --- The tick and the steps in flight ----------------------------------------

TEST(RunController, TickWhileATickIsUnderWayReturnsAtOnce)
{
    RunFixture run;
    run.Start();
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

// Ticks far faster than the hosts answer: a node with a step in flight is
// skipped, so no host ever sees two commands at once.
TEST(RunController, ANodeWithAStepInFlightGetsNoSecondStep)
{
    RunFixture run({ .TwoNodes = true, .RealTime = true });
    run.local.ReplyDelayMs = 15;
    run.remote.ReplyDelayMs = 5;
    run.Start();
    ASSERT_TRUE(run.controller->IsRunning());
    run.TickFor(20000, [&] { return !run.controller->IsRunning(); });
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.local.MaxInFlight, 1);
    EXPECT_EQ(run.remote.MaxInFlight, 1);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    EXPECT_EQ(run.results.Stored.size(), 9);
    run.ExpectRowsMatchTheirValues();
}

// A node whose replies do not come holds up no other: while its first step
// waits out the silence, the others go on storing results.
TEST(RunController, ASilentNodeDoesNotHoldUpTheOthers)
{
    RunFixture run({ .TwoNodes = true, .FailureWindowMs = 60000, .RealTime = true });
    run.setup.Item(0)->OpLast = QStringLiteral("40"); // 120 cases
    run.local.ReplyDelayMs = 1;
    run.local.BusyPolls = 0;
    run.remote.Silent.insert(QStringLiteral("CHARTEXISTS"));
    run.remote.SilentDelayMs = 1500;
    run.Start();
    run.TickFor(10000, [&] { return run.Logged(QStringLiteral("no reply to CHARTEXISTS")); });
    EXPECT_TRUE(run.Logged(QStringLiteral("Node NODE2_9200 (127.0.0.1:9200): no reply to CHARTEXISTS")));
    EXPECT_GE(run.results.Stored.size(), 5);
    run.controller->Abort();
    run.Settle();
}

TEST(RunController, SuspendDuringAStepLetsItEndThenReleasesTheNode)
{
    RunFixture run;
    run.Start();
    run.Tick(3);
    bool asked = false;
    bool inFlightDuringStep = false;
    run.OnWait = [&] {
        if (!asked) {
            asked = true;
            run.controller->Suspend(); // e.g. the user, while the step waits
            inFlightDuringStep = run.controller->HasStepsInFlight() && run.controller->IsSuspended()
                && run.global.Node(0)->Connection != nullptr;
        }
    };
    run.Tick(5);
    run.Settle();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(inFlightDuringStep);
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_FALSE(run.controller->HasStepsInFlight());
    EXPECT_EQ(run.global.Node(0)->Connection, nullptr);
    EXPECT_EQ(run.local.Commands.last(), QStringLiteral("APPUNBLOCKWINDOW Chart 4"));
    EXPECT_EQ(run.settled, 1);
}

// Suspend, Resume and Abort while steps are in flight: the flags change at
// once, nothing new starts, the steps end, the cases in flight go back (or
// are dropped on Abort), the nodes are released, and Settled follows.
TEST(RunController, StopsWithStepsInFlightSettleBeforeTheNodesAreReleased)
{
    struct Case {
        const char* Name;
        std::function<void(TasRunController&)> Stop;
        bool Running, Suspended;
    };
    const QList<Case> cases = {
        { "suspend", [](TasRunController& c) { c.Suspend(); }, true, true },
        { "abort", [](TasRunController& c) { c.Abort(); }, false, false },
        { "suspend, then resume at once",
            [](TasRunController& c) {
                c.Suspend();
                c.Resume();
            },
            true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture run({ .TwoNodes = true, .RealTime = true });
        run.local.ReplyDelayMs = 20;
        run.remote.ReplyDelayMs = 20;
        run.Start();
        run.TickFor(5000, [&] { return run.global.Node(0)->ResultPending && run.global.Node(1)->ResultPending; });
        run.controller->OnRunTick(); // both nodes have a step in flight now
        ASSERT_TRUE(run.controller->HasStepsInFlight());
        c.Stop(*run.controller);
        EXPECT_EQ(run.controller->IsRunning(), c.Running);
        EXPECT_EQ(run.controller->IsSuspended(), c.Suspended);
        EXPECT_TRUE(run.controller->HasStepsInFlight());
        EXPECT_FALSE(run.ticker.Enabled); // until the stop has settled, even when resumed
        run.Settle();
        EXPECT_FALSE(run.controller->HasStepsInFlight());
        if (!c.Running || c.Suspended) {
            EXPECT_EQ(run.settled, 1);
            EXPECT_EQ(run.local.Commands.last(), QStringLiteral("APPUNBLOCKWINDOW Chart 4"));
            EXPECT_EQ(run.remote.Commands.last(), QStringLiteral("APPUNBLOCKWINDOW __PC1__Chart 4"));
        }
        // Abort drops the cases in flight.
        if (!c.Running) {
            EXPECT_EQ(run.global.PendingCount(), 0);
        }
        if (c.Running) {
            if (c.Suspended)
                run.controller->Resume();
            run.TickFor(20000, [&] { return !run.controller->IsRunning(); });
            run.Settle();
            EXPECT_EQ(asSet(run.results.Stored).size(), 9);
            EXPECT_EQ(run.results.Stored.size(), 9);
            run.ExpectRowsMatchTheirValues();
        }
    }
}

// --- The questions of a start -------------------------------------------------

TEST(RunController, StartQuestions)
{
    struct Case {
        const char* Name;
        std::function<void(RunFixture&)> Arrange;
        QList<int> Answers;
        QStringList Asked;
        bool Running;
        bool Erased;
        const char* Logged;
    };
    const QString incompatible = QStringLiteral(
        "New optimization settings not compatible with existing recorded results. Erase all to proceed?");
    const QString erase = QStringLiteral(
        "Previous results will be erased. YES to erase. NO to keep existing records. CANCEL to abort.");
    const QString limit = QStringLiteral("Number of cases to process exceeded limitation. Abort.");
    auto threeRules = [](RunFixture& run) { run.setup.AddItem(ParameterRule("2", 1, 2)); };
    auto clearToStart = [](RunFixture& run) { run.setup.ClearToStart = true; };
    const QList<Case> cases = {
        { "incompatible, erase", threeRules, { MessageResult::Yes }, { incompatible }, true, true,
            "Start optimization." },
        { "incompatible, keep", threeRules, { MessageResult::No }, { incompatible }, false, false,
            "Start optimization." },
        { "previous results erased", clearToStart, { MessageResult::Yes }, { erase }, true, true,
            "Start optimization." },
        { "previous results kept", clearToStart, { MessageResult::No }, { erase }, true, false, "Start optimization." },
        { "previous results, cancel", clearToStart, { MessageResult::Cancel }, { erase }, false, false,
            "Start optimization." },
        { "snapshot fails",
            [](RunFixture& run) {
                run.setup.UpdateChart = true;
                run.local.Refuse.insert(QStringLiteral("APPGETWINDOW"));
            },
            {}, {}, false, false, "Failed to obtain snapshot from reference chart" },
        { "too many cases",
            [](RunFixture& run) {
                for (TOptimizationSetupItem* rule : { run.setup.Item(0), run.setup.Item(1) })
                    rule->OpLast = QStringLiteral("2000000000");
                run.setup.AddItem(ParameterRule("2", 1, 2000000000));
                run.snapshot = run.setup;
            },
            { MessageResult::Yes }, { limit }, false, false, "Number of cases to process exceeded limitation. Abort." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture run;
        run.setup.ClearToStart = false;
        run.results.Table.Store({ QStringLiteral("7"), QStringLiteral("70") });
        run.chartSnapshot.Exists = true;
        run.chartSnapshot.Lines = { QStringLiteral("old") };
        c.Arrange(run);
        for (int answer : c.Answers)
            run.dialog.Answer(answer);
        run.Start();
        run.Settle();
        QStringList asked;
        for (const TasScriptedMessageDialog::Question& question : run.dialog.Questions())
            asked.append(question.Text);
        EXPECT_EQ(asked, c.Asked);
        EXPECT_EQ(run.controller->IsRunning(), c.Running);
        EXPECT_EQ(run.results.Table.RowCount() == 0, c.Erased);
        EXPECT_TRUE(run.Logged(QLatin1String(c.Logged)));
        if (!c.Running) {
            EXPECT_FALSE(run.ticker.Enabled);
            EXPECT_EQ(run.settled, 1);
        }
        // A snapshot that could not be taken leaves the old one.
        if (QLatin1String(c.Name) == QLatin1String("snapshot fails")) {
            EXPECT_EQ(run.chartSnapshot.Lines, QStringList { QStringLiteral("old") });
        }
    }
}

TEST(RunController, StartRefusedWithoutLocalNodeOrWithZeroValues)
{
    RunFixture unreachable;
    unreachable.local.Dead = true;
    unreachable.Start();
    EXPECT_FALSE(unreachable.controller->IsRunning());
    EXPECT_TRUE(unreachable.Logged(QStringLiteral("Verification of data failure. Optimization not started.")));
    EXPECT_EQ(unreachable.dialog.Questions().value(0).Text, HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), 9123));

    RunFixture empty;
    empty.setup.Item(1)->OpStart = QStringLiteral("12");
    empty.setup.Item(1)->OpLast = QStringLiteral("10");
    empty.setup.Item(1)->OpInc = QStringLiteral("-1");
    empty.Start();
    EXPECT_FALSE(empty.controller->IsRunning());
    EXPECT_EQ(empty.dialog.Questions().value(0).Text, QStringLiteral("Rule 2 has zero combination."));
}

// An interrupt (SIGTERM, Ctrl+C) while the start verifies calls the start
// off: no run, nothing more asked, Settled; a later start works.
TEST(RunController, InterruptDuringVerificationCallsTheStartOff)
{
    RunFixture run;
    run.local.Charts.clear();
    run.local.OpensWindows = false; // the chart takes its time to open
    run.OnWait = [&] { run.controller->Suspend(); };
    run.Start();
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_FALSE(run.controller->IsSuspended());
    EXPECT_EQ(run.settled, 1);
    EXPECT_TRUE(run.Logged(QStringLiteral("Start of optimization aborted by user request.")));
    ASSERT_EQ(run.dialog.Questions().size(), 1); // "Open it now?", but no "Chart not opened"
    EXPECT_EQ(run.global.NodeCount(), 0);

    run.OnWait = nullptr;
    run.local.Charts = { QStringLiteral("Chart") };
    run.Start();
    EXPECT_TRUE(run.controller->IsRunning());
    run.Tick(200);
    EXPECT_EQ(run.results.Stored.size(), 9);
}

// --- Refinement ---------------------------------------------------------------

TEST(RunController, RefineAnsweredNo)
{
    RunFixture run;
    run.global.AppendPending({ QStringLiteral("1"), QStringLiteral("10") });
    run.dialog.SetFallbackAnswer(MessageResult::No);
    Await(run.controller->Refine());
    EXPECT_EQ(run.global.PendingCount(), 0);

    RunFixture none;
    Await(none.controller->Refine());
    EXPECT_EQ(none.dialog.Questions().value(0).Text, QStringLiteral("No new cases generated for refinement"));
}

TEST(RunController, RefinementRunServesThePendingCasesWithoutCompletionLine)
{
    RunFixture run;
    run.global.AppendPending({ QStringLiteral("2"), QStringLiteral("11") });
    run.global.AppendPending({ QStringLiteral("3"), QStringLiteral("12") });
    Await(run.controller->Refine());
    ASSERT_TRUE(run.controller->IsRunning());
    EXPECT_EQ(run.global.TotalCases, 2);
    run.Tick(100);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(asSet(run.results.Stored), (QSet<QString> { "2,11", "3,12" }));
    EXPECT_FALSE(run.Logged(QStringLiteral("Optimization completed.")));
}

// "Refine optimization?" while a run is running, asked in a modal dialog
// whose event loop lets the run's steps go on: No changes nothing; Yes lets
// the steps in flight end and replaces the run by the refinement.
TEST(RunController, RefineWhileRunning)
{
    for (int answer : { MessageResult::No, MessageResult::Yes }) {
        SCOPED_TRACE(answer == MessageResult::Yes ? "yes" : "no");
        ModalDialog modal;
        RunFixture run({ .TwoNodes = true, .RealTime = true, .Dialog = &modal });
        run.local.ReplyDelayMs = 5;
        run.remote.ReplyDelayMs = 5;
        run.setup.Item(0)->OpLast = QStringLiteral("20"); // 60 cases
        run.Start();
        run.TickFor(5000, [&] { return run.results.Stored.size() >= 2; });
        run.controller->OnRunTick();
        ASSERT_TRUE(run.controller->HasStepsInFlight());
        run.global.AppendPending({ QStringLiteral("99"), QStringLiteral("98") });
        modal.Answer = answer;
        Await(run.controller->Refine());
        EXPECT_EQ(modal.Asked, QStringList { QStringLiteral("Refine optimization?") });
        ASSERT_TRUE(run.controller->IsRunning());
        if (answer == MessageResult::Yes) {
            // The refinement: its case, and the cases the replaced run had in
            // flight (one of them may be the refinement's own).
            EXPECT_TRUE(run.snapshot.InternalMode);
            EXPECT_GE(run.global.TotalCases, 1);
            EXPECT_LE(run.global.TotalCases, 3);
        } else {
            EXPECT_FALSE(run.snapshot.InternalMode);
            EXPECT_EQ(run.global.TotalCases, 60);
        }
        run.TickFor(30000, [&] { return !run.controller->IsRunning(); });
        run.Settle();
        EXPECT_FALSE(run.controller->IsRunning());
        EXPECT_TRUE(asSet(run.results.Stored).contains(QStringLiteral("99,98")));
        EXPECT_EQ(asSet(run.results.Stored).size(), run.results.Stored.size());
        run.ExpectRowsMatchTheirValues();
        if (answer == MessageResult::No) {
            EXPECT_EQ(run.results.Stored.size(), 61);
        }
    }
}

// --- Faults of the nodes --------------------------------------------------------

// A host restarted inside the failure window (its connection lost, its
// charts back at their workspace values or gone) has its chart prepared
// again, and the case it held goes to the next free node: no row holds the
// statistics of other values.
TEST(RunController, HostRestartedInsideTheFailureWindowIsPreparedAgain)
{
    for (bool keepWorkspace : { true, false }) {
        SCOPED_TRACE(keepWorkspace ? "with its workspace" : "without its workspace");
        RunFixture run({ .TwoNodes = true });
        run.Start();
        run.Tick(5);
        ASSERT_TRUE(run.global.Node(1)->ResultPending);
        run.remote.Restart(keepWorkspace);
        run.Tick(400);
        run.Settle();
        EXPECT_FALSE(run.controller->IsRunning());
        EXPECT_EQ(run.results.Stored.size(), 9);
        EXPECT_EQ(asSet(run.results.Stored).size(), 9);
        run.ExpectRowsMatchTheirValues();
        EXPECT_TRUE(run.Logged(QStringLiteral("Node NODE2_9200 (127.0.0.1:9200): connection lost; its case goes back "
                                              "to the pending list and its chart is "
                                              "prepared again")));
        EXPECT_EQ(run.remote.Commands.count(QStringLiteral("APPBLOCKWINDOW __PC1__Chart 4")), 2);
        // Without its workspace the host gets its copy of the chart again.
        EXPECT_EQ(run.remote.Commands.count(QStringLiteral("APPOPENCREATEWINDOW __PC1__ __PC1__Chart 4")),
            keepWorkspace ? 1 : 2);
        EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    }
}

// A chart that does not settle before its tick replay: the case goes back,
// the node is prepared again, and no row comes from a plain reload.
TEST(RunController, TickReplayWaitThatTimesOutHandsTheCaseBack)
{
    RunFixture run;
    run.setup.TickPreciseStyle = 1;
    run.setup.TimeRangeMode = 1; // every preparation reloads
    run.setup.TimeRangeFrom = DateTime::FromDate(QDate(2012, 1, 1));
    run.setup.TimeRangeTo = DateTime::FromDate(QDate(2012, 3, 31));
    run.local.BusyAfterUnblock = 1000000;
    run.Start();
    for (int tick = 0; tick < 400 && run.controller->IsRunning(); ++tick) {
        run.Tick(1);
        if (run.local.BusyAfterUnblock > 0 && run.Logged(QStringLiteral("chart still busy before the tick replay"))) {
            run.local.BusyAfterUnblock = 0;
            run.local.m_busyLeft = 0;
        }
    }
    run.Settle();
    EXPECT_TRUE(run.Logged(QStringLiteral("Node PC1 (127.0.0.1:9123): chart still busy before the tick replay")));
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
    for (const QHash<QString, double>& stats : run.results.StoredStats)
        EXPECT_EQ(stats.value(QStringLiteral("Replayed")), 1.0);
    EXPECT_EQ(run.local.Commands.count(QStringLiteral("APPBLOCKWINDOW Chart 4")), 3); // two preparations
}

// One node of two misbehaves, once or always: every case ends up stored
// once under its own statistics, or, when a node that still answers spoils
// the same case twice, logged with its values and counted as lost.
TEST(RunController, FaultsOfOneNodeNeverStoreAWrongRowNorLoseACaseUnseen)
{
    struct Case {
        const char* Name;
        std::function<void(FakeHost&)> Fault;
        bool GivenUp; // the faulty node ends up given up
    };
    const QList<Case> cases = {
        { "OPEN refused", [](FakeHost& h) { h.Dead = true; }, true },
        { "CHARTBUSY silent", [](FakeHost& h) { h.Silent.insert(QStringLiteral("CHARTBUSY")); }, true },
        { "CHARTBUSY refused", [](FakeHost& h) { h.Refuse.insert(QStringLiteral("CHARTBUSY")); }, true },
        { "CHARTBUSY silent once", [](FakeHost& h) { h.SilentNext.insert(QStringLiteral("CHARTBUSY"), 1); }, false },
        { "CHARTSETVALUE silent", [](FakeHost& h) { h.Silent.insert(QStringLiteral("CHARTSETVALUE")); }, true },
        { "CHARTSETVALUE refused", [](FakeHost& h) { h.Refuse.insert(QStringLiteral("CHARTSETVALUE")); }, true },
        { "CHARTSETVALUE refused once", [](FakeHost& h) { h.RefuseNext.insert(QStringLiteral("CHARTSETVALUE"), 1); },
            false },
        { "CHARTCOMPLETERECALC silent", [](FakeHost& h) { h.Silent.insert(QStringLiteral("CHARTCOMPLETERECALC")); },
            true },
        { "CHARTCOMPLETERECALC refused", [](FakeHost& h) { h.Refuse.insert(QStringLiteral("CHARTCOMPLETERECALC")); },
            true },
        { "CHARTGETALLSTATS silent", [](FakeHost& h) { h.Silent.insert(QStringLiteral("CHARTGETALLSTATS")); }, true },
        { "CHARTGETALLSTATS refused", [](FakeHost& h) { h.Refuse.insert(QStringLiteral("CHARTGETALLSTATS")); }, true },
        { "CHARTGETALLSTATS refused once",
            [](FakeHost& h) { h.RefuseNext.insert(QStringLiteral("CHARTGETALLSTATS"), 1); }, false },
        { "CHARTSTOPPROCESSING silent once",
            [](FakeHost& h) { h.SilentNext.insert(QStringLiteral("CHARTSTOPPROCESSING"), 1); }, false },
        { "CHARTSTARTPROCESSING silent once",
            [](FakeHost& h) { h.SilentNext.insert(QStringLiteral("CHARTSTARTPROCESSING"), 1); }, false },
        { "APPBLOCKWINDOWMESSAGE silent once",
            [](FakeHost& h) { h.SilentNext.insert(QStringLiteral("APPBLOCKWINDOWMESSAGE"), 1); }, false },
        { "CHARTINDICATORPARAMS silent once",
            [](FakeHost& h) { h.SilentNext.insert(QStringLiteral("CHARTINDICATORPARAMS"), 1); }, false },
        { "CHARTINDICATORPARAMS refused",
            [](FakeHost& h) { h.Refuse.insert(QStringLiteral("CHARTINDICATORPARAMS")); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture run({ .TwoNodes = true, .FailureWindowMs = 2000 });
        run.setup.Item(0)->OpLast = QStringLiteral("6"); // 18 cases
        run.Start();
        run.Tick(4);
        c.Fault(run.remote);
        run.Tick(2000);
        run.Settle();
        EXPECT_FALSE(run.controller->IsRunning());
        EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
        EXPECT_EQ(asSet(run.results.Stored).size(), run.results.Stored.size());
        run.ExpectRowsMatchTheirValues();
        // A case the faulty node spoiled goes to the healthy one first.
        EXPECT_EQ(run.LogCount(QStringLiteral("Case lost")), 0);
        EXPECT_EQ(run.controller->LostCases(), 0);
        EXPECT_EQ(run.results.Stored.size(), 18);
        EXPECT_EQ(run.global.Node(1)->BadNode, c.GivenUp);
        EXPECT_TRUE(run.Logged(QStringLiteral("Node NODE2_9200 (127.0.0.1:9200): ")));
    }
}

// A node that refuses every computation at once, beside a slow healthy one
// and a failure window longer than the run: once every case has gone out,
// the cases it spoiled wait for the healthy node instead of going back to
// it, and none is lost.
TEST(RunController, ACaseSpoiledByAFastFaultyNodeWaitsForAnotherNode)
{
    RunFixture run({ .TwoNodes = true });
    run.local.BusyPolls = 8;
    run.remote.Refuse.insert(QStringLiteral("CHARTCOMPLETERECALC"));
    run.Start();
    run.Tick(2000);
    run.Settle();
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(run.controller->LostCases(), 0);
    EXPECT_EQ(run.results.Stored.size(), 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
    EXPECT_FALSE(run.global.Node(1)->BadNode);
}

// The case a node spoiled waits for another node only while there is one:
// once the other is given up, it goes back to the node that spoiled it.
TEST(RunController, ACaseSpoiledOnceGoesBackWhenNoOtherNodeIsLeft)
{
    RunFixture run({ .TwoNodes = true, .FailureWindowMs = 2000 });
    run.Start();
    run.Tick(4);
    run.local.StopAnswering = true;
    run.remote.RefuseNext.insert(QStringLiteral("CHARTCOMPLETERECALC"), 1);
    run.Tick(2000);
    run.Settle();
    EXPECT_TRUE(run.global.Node(0)->BadNode);
    EXPECT_FALSE(run.controller->IsRunning());
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(run.controller->LostCases(), 0);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    run.ExpectRowsMatchTheirValues();
}

// A case whose statistics the table cannot take is computed once more, then
// logged as lost; the run still completes.
TEST(RunController, UnusableRowIsComputedOnceMoreThenLost)
{
    RunFixture run;
    int offered = 0;
    run.results.Outcome = [&offered](const QStringList& values) {
        if (values == QStringList { QStringLiteral("2"), QStringLiteral("11") }) {
            ++offered;
            return TasStoreOutcome::Unusable;
        }
        return TasStoreOutcome::Stored;
    };
    run.Start();
    run.Tick(400);
    run.Settle();
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(run.results.Stored.size(), 8);
    EXPECT_EQ(run.controller->LostCases(), 1);
    EXPECT_TRUE(run.Logged(QStringLiteral("the second time): 2, 11")));
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(run.generator.IterationCount, 9);
}

// A table that cannot take rows, or a commit that fails, stops the run:
// suspended, with its case (or the uncommitted ones) pending again, and no
// completion line; resumed once the table works, every case is stored.
TEST(RunController, ResultsThatCannotBeWrittenStopTheRun)
{
    struct Case {
        const char* Name;
        std::function<void(FakeRunResults&)> Break;
        const char* Logged;
    };
    const QList<Case> cases = {
        { "store fails",
            [](FakeRunResults& r) { r.Outcome = [](const QStringList&) { return TasStoreOutcome::Failed; }; },
            "The results table cannot take rows: optimization suspended." },
        { "commit fails", [](FakeRunResults& r) { r.CommitFails = true; },
            "The results cannot be committed: optimization suspended." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture run;
        run.Start();
        run.Tick(4);
        const qsizetype before = run.results.Stored.size();
        c.Break(run.results);
        run.Tick(20);
        run.Settle();
        EXPECT_TRUE(run.controller->IsSuspended());
        EXPECT_TRUE(run.controller->ResultsFailed());
        EXPECT_TRUE(run.Logged(QLatin1String(c.Logged)));
        EXPECT_FALSE(run.Logged(QStringLiteral("Optimization completed.")));
        EXPECT_GE(run.global.PendingCount(), 1);
        // Only what was committed counts; the rest is computed again.
        EXPECT_EQ(run.generator.IterationCount, before);
        run.results.Outcome = nullptr;
        run.results.CommitFails = false;
        run.controller->Resume();
        run.Tick(400);
        run.Settle();
        EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
        EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    }
}

// While a case's values go to a node, the case is the node's whole
// (ResultPending, every value noted): a suspension or a checkpoint taken
// meanwhile hands back the case the node is getting, not a mix of two.
TEST(RunController, ACaseBeingSentIsTheNodesWholeAllAlong)
{
    RunFixture run({ .TwoNodes = true });
    int computations = 0;
    auto watch = [&](FakeHost& host, int index) {
        auto seen = std::make_shared<QList<std::pair<bool, QStringList>>>();
        host.OnCommand = [&run, &computations, index, seen](const QString& line) {
            const TOptimizationStateObject* node = run.global.Node(index);
            if (!node || !run.controller->IsRunning())
                return;
            if (line.startsWith(QStringLiteral("CHARTSETVALUE")))
                seen->append({ node->ResultPending, node->CurrentCase(run.generator) });
            if (!line.startsWith(QStringLiteral("CHARTCOMPLETE")))
                return;
            for (const auto& [pending, values] : std::as_const(*seen)) {
                EXPECT_TRUE(pending) << line.toStdString();
                EXPECT_EQ(values, node->CurrentCase(run.generator)) << line.toStdString();
            }
            seen->clear();
            ++computations;
        };
    };
    watch(run.local, 0);
    watch(run.remote, 1);
    run.Start();
    run.Tick(200);
    run.Settle();
    EXPECT_EQ(computations, 9);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
}

// Something else sets the chart's values and computes it between a case's
// computation and the fetch of its statistics (another optimizer on the
// same chart): no row of those statistics is stored, the log says so, and
// the case is computed again with every value sent anew.
TEST(RunController, ChartValuesChangedUnderACaseStoreNoWrongRow)
{
    RunFixture run;
    int interfere = 1;
    run.local.OnCommand = [&run, &interfere](const QString& line) {
        if (!line.startsWith(QStringLiteral("CHARTGETALLSTATS")) || interfere-- <= 0)
            return;
        run.local.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("7"));
        run.local.Compute(QStringLiteral("Chart"), false);
    };
    run.Start();
    run.Tick(400);
    run.Settle();
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_TRUE(run.Logged(QStringLiteral("Node PC1 (127.0.0.1:9123): the values of chart \"Chart\" changed under a "
                                          "case (rule 1 (I1_P0_) held 7, not 1)")));
    EXPECT_EQ(run.controller->LostCases(), 0);
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
    EXPECT_EQ(run.results.Stored.size(), 9);
    run.ExpectRowsMatchTheirValues();
}

// A chart that something else keeps changing (another optimizer sharing the
// node) spoils cases, but the node answers and computes: it is not given up
// however long the changes go on, and the run completes on it.
TEST(RunController, ChartValuesChangedByAnotherOptimizerNeverGiveTheNodeUp)
{
    RunFixture run({ .FailureWindowMs = 100 });
    int interfere = 4;
    run.local.OnCommand = [&run, &interfere](const QString& line) {
        if (!line.startsWith(QStringLiteral("CHARTGETALLSTATS")) || interfere-- <= 0)
            return;
        run.local.Values.insert(QStringLiteral("Chart|IndicatorParam1|1"), QStringLiteral("99"));
        run.local.Compute(QStringLiteral("Chart"), false);
    };
    run.Start();
    run.Tick(400);
    run.Settle();
    EXPECT_EQ(run.LogCount(QStringLiteral("Node PC1 (127.0.0.1:9123): the values of chart \"Chart\" changed under a "
                                          "case")),
        4);
    EXPECT_FALSE(run.Logged(QStringLiteral("given up")));
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(qint64(asSet(run.results.Stored).size()) + run.controller->LostCases(), 9);
    run.ExpectRowsMatchTheirValues();
}

// A value that every node refuses stops the run at once, naming the rule and
// the value, instead of losing its cases and giving the nodes up; a value
// that one node refuses is computed by the other.
TEST(RunController, AValueEveryNodeRefusesSuspendsTheRunNamingIt)
{
    struct Case {
        const char* Name;
        bool TwoNodes;
        bool LocalRefuses;
        bool RemoteRefuses;
        bool Suspends;
    };
    const QList<Case> cases = {
        { "the only node", false, true, false, true },
        { "both nodes", true, true, true, true },
        { "one node of two", true, false, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RunFixture run({ .TwoNodes = c.TwoNodes });
        if (c.LocalRefuses)
            run.local.RefusedValues.insert(QStringLiteral("2"));
        if (c.RemoteRefuses)
            run.remote.RefusedValues.insert(QStringLiteral("2"));
        run.Start();
        run.Tick(400);
        run.Settle();
        const QString text = QStringLiteral("The nodes refuse the value 2 of rule 1 (I1_P0_): optimization suspended.");
        EXPECT_EQ(run.controller->IsSuspended(), c.Suspends);
        EXPECT_EQ(run.Logged(text), c.Suspends);
        bool shown = false;
        for (const TasScriptedMessageDialog::Question& question : run.dialog.Questions())
            shown = shown || (question.Text.startsWith(text) && question.Type == MessageType::Error);
        EXPECT_EQ(shown, c.Suspends);
        EXPECT_TRUE(run.Logged(QStringLiteral("CHARTSETVALUE refused: rule 1 value 2")));
        EXPECT_FALSE(run.Logged(QStringLiteral("given up")));
        EXPECT_EQ(run.Logged(QStringLiteral("Optimization completed.")), !c.Suspends);
        if (!c.Suspends) {
            EXPECT_EQ(run.results.Stored.size(), 9);
        }
        run.ExpectRowsMatchTheirValues();
    }
}

// The suspension for a refused value says what gets the run going again:
// Resume keeps the rules the run started with, so it meets the value again;
// a new start after the rule was changed reads the new values and completes.
TEST(RunController, ARefusedValueTellsToStartAgainWithChangedRules)
{
    RunFixture run;
    run.local.RefusedValues.insert(QStringLiteral("2"));
    run.Start();
    run.Tick(400);
    run.Settle();
    const QString text = QStringLiteral("The nodes refuse the value 2 of rule 1 (I1_P0_): optimization suspended. "
                                        "Change the rule's values, abort the run and start it again.");
    ASSERT_TRUE(run.controller->IsSuspended());
    EXPECT_EQ(run.LogCount(text), 1);

    run.controller->Resume();
    run.Tick(400);
    run.Settle();
    EXPECT_TRUE(run.controller->IsSuspended());
    EXPECT_EQ(run.LogCount(text), 2);

    run.setup.Item(0)->OpStart = QStringLiteral("3");
    run.Start(); // "Abort" while a run is active
    run.Settle();
    ASSERT_FALSE(run.controller->IsRunning());
    run.Start();
    run.Tick(400);
    run.Settle();
    EXPECT_TRUE(run.Logged(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(run.LogCount(text), 2);
    QSet<QString> firstValues;
    for (const QStringList& row : std::as_const(run.results.Stored))
        firstValues.insert(row.value(0));
    EXPECT_EQ(firstValues, QSet<QString> { QStringLiteral("3") });
    run.ExpectRowsMatchTheirValues();
}

// One node listed under several names, or the local node listed as a
// network node, takes part once.
TEST(RunController, ANodeListedUnderSeveralNamesTakesPartOnce)
{
    RunFixture run({ .TwoNodes = true });
    run.selection.AddCustom(QStringLiteral("AGAIN"), QStringLiteral("localhost"), 9200);
    run.selection.AddCustom(QStringLiteral("HERE"), QStringLiteral("127.0.0.1"), 9123);
    run.Start();
    ASSERT_EQ(run.global.NodeCount(), 2);
    EXPECT_EQ(run.global.Node(1)->ComputerName, QStringLiteral("NODE2_9200"));
    EXPECT_TRUE(run.Logged(QStringLiteral("Node AGAIN_9200 (127.0.0.1:9200) is the node NODE2_9200 listed again: it "
                                          "takes part once.")));
    EXPECT_TRUE(
        run.Logged(QStringLiteral("Node HERE_9123 (127.0.0.1:9123) is the node PC1 listed again: it takes part once.")));
    run.Tick(400);
    run.Settle();
    EXPECT_EQ(asSet(run.results.Stored).size(), 9);
}

// The two ways a refused value stops a run: every node still in the run
// refused it (a lone node after its second try), or cases were lost in a
// row for refused values of one rule.
TEST(RefusedValues, EveryNodeOrLostInARow)
{
    int a = 0, b = 0, c = 0;
    const QList<const void*> three = { &a, &b, &c };
    TasRefusedValues refused;
    EXPECT_FALSE(refused.NoteRefusal(0, QStringLiteral("2"), &a, three));
    EXPECT_FALSE(refused.NoteRefusal(0, QStringLiteral("2"), &b, three));
    EXPECT_FALSE(refused.NoteRefusal(1, QStringLiteral("2"), &c, three)); // another rule
    EXPECT_FALSE(refused.NoteRefusal(0, QStringLiteral("3"), &c, three)); // another value
    EXPECT_TRUE(refused.NoteRefusal(0, QStringLiteral("2"), &c, three));
    // A node alone: its second refusal.
    TasRefusedValues alone;
    EXPECT_FALSE(alone.NoteRefusal(0, QStringLiteral("2"), &a, { &a }));
    EXPECT_TRUE(alone.NoteRefusal(0, QStringLiteral("2"), &a, { &a }));

    TasRefusedValues lost;
    EXPECT_FALSE(lost.NoteLost(0));
    EXPECT_FALSE(lost.NoteLost(0));
    EXPECT_FALSE(lost.NoteLost(-1)); // lost for another reason: the row starts anew
    EXPECT_FALSE(lost.NoteLost(0));
    EXPECT_FALSE(lost.NoteLost(1));
    EXPECT_FALSE(lost.NoteLost(1));
    EXPECT_TRUE(lost.NoteLost(1));
}

// Only cases lost one after the other make a row: a case stored between
// two losses starts it anew, so losses far apart in a long run never add up.
TEST(RefusedValues, AStoredCaseEndsTheRowOfLosses)
{
    struct Step {
        int LostRule; // -2: a case stored
        bool Stops;
    };
    struct Case {
        const char* Name;
        QList<Step> Steps;
    };
    const QList<Case> cases = {
        { "three in a row", { { 0, false }, { 0, false }, { 0, true } } },
        { "a stored case after two", { { 0, false }, { 0, false }, { -2, false }, { 0, false }, { 0, false } } },
        { "a stored case after one", { { 0, false }, { -2, false }, { 0, false }, { 0, false }, { 0, true } } },
        { "stored cases between each", { { 0, false }, { -2, false }, { 0, false }, { -2, false }, { 0, false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TasRefusedValues refused;
        for (qsizetype i = 0; i < c.Steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.Steps[i];
            if (step.LostRule == -2)
                refused.NoteStored();
            else
                EXPECT_EQ(refused.NoteLost(step.LostRule), step.Stops);
        }
    }
}
