// A run over sixteen nodes on loopback sockets while a timer of the main
// thread, standing in for the window, keeps its pace.
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodeselection.h"
#include "host/protocol/protocolcodec.h"
#include "host/quorvantaconnector.h"
#include "run/runcontroller.h"
#include "tests/host/scriptedhost.h"
#include "tests/run/runfakes.h"
#include "tests/run/scriptednode.h"
#include "tests/support/await.h"
#include "ui/runlog.h"
#include "ui/scriptedmessagedialog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int NodeCount = 16;
constexpr int ComputeMs = 60;

// Ignores the controller's requests to enable or pace its ticker, so the only run ticks are the
// ones the test's own QTimer delivers.
class NoTicker final : public TasRunTicker {
public:
    void SetEnabled(bool) override { }
    void SetPeriod(int) override { }
};

} // namespace

// The run's every wait is a co_await: with sixteen nodes at work, a timer of
// the main thread fires within 100 ms of its period all along.
TEST(RunBesideWindow, ATimerKeepsItsPaceWhileSixteenNodesRun)
{
    // The local node also answers the verification's connection.
    std::vector<std::unique_ptr<ScriptedHost>> hosts;
    for (int i = 0; i < NodeCount; ++i)
        hosts.push_back(std::make_unique<ScriptedHost>(ScriptedNode(i, ComputeMs), i == 0 ? 2 : 1));

    TasNetworkSettings network;
    TasNodeList nodes(network, [] { return QStringLiteral("PC1"); });
    TasNodeSelection selection(nodes);
    selection.SetEnabled(true);
    selection.SetAllVisible(false);
    // Index 0 is skipped because host 0 serves as the local node, reached through the TcpPort
    // service below rather than a custom entry; hosts 1 to 15 are added as NODE1 to NODE15 on
    // loopback.
    for (int i = 1; i < NodeCount; ++i)
        selection.AddCustom(QStringLiteral("NODE%1").arg(i), QStringLiteral("127.0.0.1"), hosts[i]->port());

    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("Chart");
    setup.System = QStringLiteral("[1] Sys");
    setup.SyncChart = false;
    setup.SyncIndicator = false;
    setup.UpdateChart = false;
    setup.AddItem(ParameterRule("0", 1, 40));
    setup.AddItem(ParameterRule("1", 10, 19));

    TasScriptedMessageDialog dialog;
    dialog.SetFallbackAnswer(MessageResult::Yes);
    TasRunLog log;
    TasQuorvantaConnector connector(TasHostTimeouts { 200, 1000, 1000 });
    NoTicker ticker;
    TasRunServices services;
    services.Dialog = &dialog;
    services.Log = &log;
    services.Connector = &connector;
    services.Ticker = &ticker;
    services.Selection = &selection;
    services.TcpPort = [&] { return int(hosts[0]->port()); };
    services.LocalComputerName = [] { return QStringLiteral("PC1"); };
    services.CaptureSetup = [&] { return setup; };
    services.Format = TasValueFormat(QLocale::c());
    TasRunController controller(services);
    // The workspace gets its own copy of the setup, taken before the start.
    TOptimizationSetupObject snapshot = setup;
    TOptimizationGlobalStateObject global;
    TOptimizationStateObject generator;
    TasRandomGenerator random(3);
    FakeRunResults results;
    TasChartSnapshot chartSnapshot;
    controller.AttachWorkspace({ &snapshot, &global, &generator, &random, &results, &chartSnapshot }, false, false);

    // Start runs to completion before either timer is armed; the assertion prints the run log when
    // the start fails.
    pmtest::Await(controller.Start());
    ASSERT_TRUE(controller.IsRunning()) << log.Lines().join(QLatin1Char('\n')).toStdString();

    // The run tick at the highest CPU level, and the window's timer.
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, &controller, [&] { controller.OnRunTick(); });
    tick.start(50);
    constexpr int PeriodMs = 40;
    QTimer window;
    window.setTimerType(Qt::PreciseTimer);
    QElapsedTimer sinceLast;
    qint64 longestGap = 0;
    int fired = 0;
    QObject::connect(&window, &QTimer::timeout, [&] {
        // The first firing only restarts the clock, so the gap from start() to the first timeout
        // is never counted; later firings record the gap since the previous one, e.g. gaps of 40,
        // 40 and 160 ms leave longestGap at 160.
        if (fired++ > 0)
            longestGap = qMax(longestGap, sinceLast.elapsed());
        sinceLast.restart();
    });
    sinceLast.start();
    window.start(PeriodMs);

    QEventLoop loop;
    // The loop ends when the run settles or after 3 s, whichever comes first.
    QTimer::singleShot(3000, &loop, &QEventLoop::quit);
    QObject::connect(&controller, &TasRunController::Settled, &loop, &QEventLoop::quit);
    loop.exec();
    tick.stop();
    window.stop();
    // Abort stops the run, and the loop below drains the steps still in flight, for at most 5 s,
    // before the hosts and the controller go out of scope.
    controller.Abort();
    QElapsedTimer settling;
    settling.start();
    while (controller.HasStepsInFlight() && settling.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    // A 3 s loop at a 40 ms period allows about 75 firings, so more than 20 shows the timer was
    // not starved.
    EXPECT_GT(fired, 20);
    // The bound is 140 ms, and a single late firing is enough to fail it.
    EXPECT_LT(longestGap, PeriodMs + 100);
    // Every node worked.
    QSet<int> working;
    // Each stored row's "Node" statistic is collected; sixteen distinct values mean every host
    // stored at least one row.
    for (const QHash<QString, double>& stats : results.StoredStats)
        working.insert(int(stats.value(QStringLiteral("Node"))));
    EXPECT_EQ(working.size(), NodeCount) << log.Lines().join(QLatin1Char('\n')).toStdString();
    // Node faults are logged on lines starting with "Node ", so no such line means no node failed
    // during the run.
    EXPECT_EQ(log.Lines().filter(QStringLiteral("Node ")).size(), 0)
        << log.Lines().join(QLatin1Char('\n')).toStdString();
}
