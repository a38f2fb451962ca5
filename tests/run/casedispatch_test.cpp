#include "run/casedispatch.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"

#include <gtest/gtest.h>

namespace {

TOptimizationSetupItem parameterRule()
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemType = itIndicator;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QStringLiteral("0");
    rule.OpType = otInteger;
    rule.OpBy = obRange;
    rule.OpStart = QStringLiteral("5");
    rule.OpLast = QStringLiteral("6");
    rule.OpInc = QStringLiteral("1");
    return rule;
}

TOptimizationSetupItem symbolRule(bool enabled)
{
    TOptimizationSetupItem rule;
    rule.Enable = enabled;
    rule.ItemType = itData;
    rule.ItemId = QStringLiteral("0");
    rule.Property = QStringLiteral("Symbol");
    rule.PropertyId = QStringLiteral("0");
    rule.OpType = otString;
    rule.OpBy = obList;
    rule.OpList = {QStringLiteral("SPX"), QStringLiteral("NDX")};
    return rule;
}

// One node of a run with its case source, over a fake host.
struct DispatchFixture {
    explicit DispatchFixture(const TOptimizationSetupObject& s, bool local = true)
        : setup(s)
        , sequences(setup, TasValueFormat(QLocale::c()))
    {
        generator.ResetFromSetup(setup);
        for (int i = 0; i < setup.ItemCount(); ++i)
            generator.Item(i)->OriginalValue = QStringLiteral("orig%1").arg(i);
        node = &global.AddNode(local ? QStringLiteral("PC1") : QStringLiteral("NODE2"), QStringLiteral("127.0.0.1"),
                               QStringLiteral("PC1"), local, local ? 0 : 9200);
        node->ResetFromSetup(setup);
        TasCaseSourceContext context;
        context.Setup = &setup;
        context.Sequences = &sequences;
        context.Global = &global;
        context.Generator = &generator;
        context.Random = &random;
        context.Results = &results;
        context.TickCount = [this] { return clock; };
        source = std::make_unique<TasCaseSource>(context);
        TasCaseSource::ComputeTotalCases(setup, sequences, global);
        TasDispatchServices services;
        services.Connector = &connector;
        services.TcpPort = [] { return 9123; };
        services.Wait = [this](int ms) { clock += quint64(ms); };
        services.TickCount = [this] { return clock; };
        services.Now = [this] { return 41000.0 + double(clock) / 86400000.0; };
        services.BlockTitle = [] { return QStringLiteral("Paramora - test.opj"); };
        services.BlockStatus = [] { return QStringLiteral("N/A"); };
        services.CompletionCheck = [this] { ++completionChecks; };
        dispatch = std::make_unique<TasCaseDispatch>(setup, global, *source, &results, &snapshot, services);
        connection = std::make_unique<FakeConnection>(host);
    }

    TOptimizationSetupObject setup;
    TasSetupSequences sequences;
    TOptimizationGlobalStateObject global;
    TOptimizationStateObject generator;
    TOptimizationStateObject* node = nullptr;
    TasRandomGenerator random{1};
    FakeRunResults results;
    FakeHost host;
    FakeConnector connector;
    QStringList snapshot = {QStringLiteral("a"), QStringLiteral("b")};
    quint64 clock = 1000;
    int completionChecks = 0;
    std::unique_ptr<TasCaseSource> source;
    std::unique_ptr<TasCaseDispatch> dispatch;
    std::unique_ptr<FakeConnection> connection;
};

TOptimizationSetupObject baseSetup()
{
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("Chart");
    setup.System = QStringLiteral("[1] Sys");
    setup.AddItem(parameterRule());
    setup.AddItem(symbolRule(false));
    return setup;
}

} // namespace

TEST(CaseDispatch, PrepareFirstCaseSequence)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.TimeRangeMode = 1;
    setup.TimeRangeFrom = DateTime::FromDate(QDate(2012, 1, 1));
    setup.TimeRangeTo = DateTime::FromDate(QDate(2012, 3, 31));
    DispatchFixture f(setup);
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node));
    EXPECT_EQ(f.host.Commands,
              (QStringList{"CHARTEXISTS Chart", "CHARTBUSY Chart", "APPBLOCKWINDOW Chart 4", "APPWINDOWBLOCKED Chart 4",
                           "CHARTSTOPPROCESSING Chart", "APPSYNCWINDOW Chart 4 Y 2", "CHARTBUSY Chart",
                           "CHARTSYNCINDICATOR Chart", "CHARTINDICATORNAMETOINDEX Chart [1] Sys",
                           "CHARTSETVALUE Chart LastDate 0 @D20120331", "CHARTSETVALUE Chart CalendarDate 0 1",
                           "CHARTSETVALUE Chart DaysToLoad 0 96", "CHARTSETVALUE Chart SystemStartDate 1 @D20120101",
                           "CHARTSETVALUE Chart SystemEndDate 1 @D20120331", "CHARTSETVALUE Chart IndicatorParam1 0 5",
                           "CHARTSTARTPROCESSING Chart",
                           "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Reload",
                           "CHARTCOMPLETERELOAD Chart"}));
    EXPECT_TRUE(f.node->RecalcRequested);
    EXPECT_TRUE(f.node->ResultPending);
    // The disabled rule is only noted, with its original value.
    EXPECT_EQ(f.node->Item(1)->LastValue, QStringLiteral("orig1"));
}

TEST(CaseDispatch, WithoutSnapshotOrSyncACaseOfParametersRecalculates)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.SyncIndicator = false;
    DispatchFixture f(setup);
    f.dispatch->SetSnapshot(nullptr);
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node));
    EXPECT_FALSE(f.host.Commands.contains(QStringLiteral("APPSYNCWINDOW Chart 4 Y 2")));
    EXPECT_EQ(f.host.Commands.last(), QStringLiteral("CHARTCOMPLETERECALC Chart"));
}

TEST(CaseDispatch, RemoteNodeWithoutChartGetsItsWindowFirst)
{
    DispatchFixture f(baseSetup(), false);
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node));
    EXPECT_EQ(f.host.Commands, (QStringList{"CHARTEXISTS __PC1__Chart",
                                            "APPOPENCREATEWINDOW __PC1__ __PC1__Chart 4"}));
    EXPECT_FALSE(f.node->RecalcRequested);
    f.host.Commands.clear();
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node));
    EXPECT_TRUE(f.host.Commands.contains(QStringLiteral("APPSYNCWINDOW __PC1__Chart 4 N 2")));
    EXPECT_TRUE(f.node->ResultPending);
}

TEST(CaseDispatch, NextCaseSendsOnlyChangedValues)
{
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("Chart");
    setup.System = QStringLiteral("[1] Sys");
    setup.SyncChart = false;
    setup.SyncIndicator = false;
    setup.AddItem(parameterRule());
    setup.AddItem(symbolRule(true));
    DispatchFixture f(setup);
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node)); // (5, SPX)
    f.host.Commands.clear();
    ASSERT_TRUE(f.dispatch->SendNextCase(*f.connection, *f.node)); // (6, SPX): a parameter only
    EXPECT_EQ(f.host.Commands, (QStringList{"CHARTSTOPPROCESSING Chart", "CHARTSETVALUE Chart IndicatorParam1 0 6",
                                            "CHARTSTARTPROCESSING Chart",
                                            "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Recalc",
                                            "CHARTCOMPLETERECALC Chart"}));
    f.host.Commands.clear();
    ASSERT_TRUE(f.dispatch->SendNextCase(*f.connection, *f.node)); // (5, NDX): a symbol too
    EXPECT_EQ(f.host.Commands, (QStringList{"CHARTSTOPPROCESSING Chart", "CHARTSETVALUE Chart IndicatorParam1 0 5",
                                            "CHARTSETVALUE Chart Symbol 0 NDX", "CHARTSTARTPROCESSING Chart",
                                            "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Reload",
                                            "CHARTCOMPLETERELOAD Chart"}));
    ASSERT_TRUE(f.dispatch->SendNextCase(*f.connection, *f.node)); // (6, NDX)
    f.host.Commands.clear();
    ASSERT_TRUE(f.dispatch->SendNextCase(*f.connection, *f.node)); // no case left
    EXPECT_TRUE(f.host.Commands.isEmpty());
    EXPECT_FALSE(f.node->ResultPending);
    EXPECT_TRUE(f.global.LastIterationComplete);
}

TEST(CaseDispatch, TickReplayEndsEveryCase)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.SyncChart = false;
    setup.SyncIndicator = false;
    setup.TickPreciseStyle = 2;
    setup.TickPreciseLastNDays = 5;
    setup.TickPreciseFromDate = int(DateTime::FromDate(QDate(2012, 2, 1)));
    DispatchFixture f(setup);
    ASSERT_TRUE(f.dispatch->PrepareFirstCase(*f.connection, *f.node));
    EXPECT_EQ(f.host.Commands.mid(f.host.Commands.size() - 2),
              (QStringList{"APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Tick Replay",
                           "CHARTTICKREPLAY Chart 1 5 20120201"}));
    f.host.Commands.clear();
    ASSERT_TRUE(f.dispatch->SendNextCase(*f.connection, *f.node));
    EXPECT_EQ(f.host.Commands.last(), QStringLiteral("CHARTTICKREPLAY Chart 1 5 20120201"));
}

TEST(CaseDispatch, ReplayAfterReloadWaitsWithALimit)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.TickPreciseStyle = 1;
    DispatchFixture settles(setup);
    settles.host.BusyAfterUnblock = 3;
    ASSERT_TRUE(settles.dispatch->PrepareFirstCase(*settles.connection, *settles.node));
    const QStringList& commands = settles.host.Commands;
    const qsizetype unblock = commands.indexOf(QStringLiteral("APPUNBLOCKWINDOW Chart 4"));
    ASSERT_GE(unblock, 0);
    EXPECT_EQ(commands.mid(unblock + 1, 4), (QStringList{"CHARTBUSY Chart", "CHARTBUSY Chart", "CHARTBUSY Chart",
                                                         "CHARTBUSY Chart"}));
    EXPECT_EQ(commands.last(), QStringLiteral("CHARTTICKREPLAY Chart 0 5 ") + DateTime::ToDate(setup.TickPreciseFromDate).toString(QStringLiteral("yyyyMMdd")));

    // A chart that never settles makes the node count as failing after the
    // limit instead of holding the run for ever.
    DispatchFixture stuck(setup);
    stuck.host.BusyAfterUnblock = 1000000;
    const quint64 before = stuck.clock;
    EXPECT_FALSE(stuck.dispatch->PrepareFirstCase(*stuck.connection, *stuck.node));
    EXPECT_GE(stuck.clock - before, 60000u);
    EXPECT_FALSE(stuck.host.Commands.last().startsWith(QStringLiteral("CHARTTICKREPLAY")));
}

TEST(CaseDispatch, CollectResultSplitsWalkForward)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.WalkForward = 1;
    setup.WFWFLastN = 30;
    DispatchFixture f(setup);
    f.node->Item(0)->LastValue = QStringLiteral("5");
    f.node->Item(1)->LastValue = QStringLiteral("orig1");
    f.dispatch->CollectResult(*f.connection, *f.node);
    EXPECT_EQ(f.host.Commands,
              (QStringList{"CHARTINDICATORNAMETOINDEX Chart [1] Sys", "CHARTGETVALUE Chart SystemFirstDate 1",
                           "CHARTGETVALUE Chart SystemLastDate 1",
                           "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE Chart 1 20120101 20120301", "CHARTGETALLSTATS Chart 1",
                           "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE Chart 1 20120302 20120331",
                           "CHARTGETALLSTATS Chart 1"}));
    EXPECT_EQ(f.results.Stored, (QVector<QStringList>{{"5", "orig1"}}));

    // A command refused by a host that still answers loses the case.
    DispatchFixture lost(baseSetup());
    lost.host.StopAnswering = true;
    EXPECT_TRUE(lost.dispatch->CollectResult(*lost.connection, *lost.node));
    EXPECT_TRUE(lost.results.Stored.isEmpty());

    // A node gone with its finished case keeps the case: the node fails.
    DispatchFixture gone(baseSetup());
    gone.host.Dead = true;
    EXPECT_FALSE(gone.dispatch->CollectResult(*gone.connection, *gone.node));
    EXPECT_TRUE(gone.results.Stored.isEmpty());
}
