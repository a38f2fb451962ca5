#include "run/casedispatch.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"
#include "tests/support/await.h"
#include "tests/support/rules.h"

#include <gtest/gtest.h>

using pmtest::Await;

namespace {

TOptimizationSetupItem parameterRule()
{
    return pmtest::ParameterRange(otInteger, "5", "6", "1");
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
    rule.OpList = { QStringLiteral("SPX"), QStringLiteral("NDX") };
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
        snapshot.Exists = true;
        snapshot.Lines = { QStringLiteral("a"), QStringLiteral("b") };
        TasDispatchServices services;
        services.Connector = &connector;
        services.TcpPort = [] { return 9123; };
        services.Wait = [this](int ms) { return AdvanceClock(clock, ms); };
        services.TickCount = [this] { return clock; };
        services.Now = [this] { return 41000.0 + double(clock) / 86400000.0; };
        services.BlockTitle = [] { return QStringLiteral("Paramora - test.opj"); };
        services.BlockStatus = [] { return QStringLiteral("N/A"); };
        dispatch = std::make_unique<TasCaseDispatch>(setup, global, *source, &results, &snapshot, services);
        connection = std::make_unique<FakeConnection>(host);
    }

    TasExchangeResult Prepare() { return Await(dispatch->PrepareFirstCase(*connection, *node)); }
    TasExchangeResult Next() { return Await(dispatch->SendNextCase(*connection, *node)); }
    TasExchangeResult Collect() { return Await(dispatch->CollectResult(*connection, *node)); }

    TOptimizationSetupObject setup;
    TasSetupSequences sequences;
    TOptimizationGlobalStateObject global;
    TOptimizationStateObject generator;
    TOptimizationStateObject* node = nullptr;
    TasRandomGenerator random { 1 };
    FakeRunResults results;
    FakeHost host;
    FakeConnector connector;
    TasChartSnapshot snapshot;
    quint64 clock = 1000;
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

// Both rules enabled, nothing to synchronise: cases (5, SPX), (6, SPX),
// (5, NDX), (6, NDX).
TOptimizationSetupObject twoRuleSetup()
{
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("Chart");
    setup.System = QStringLiteral("[1] Sys");
    setup.SyncChart = false;
    setup.SyncIndicator = false;
    setup.AddItem(parameterRule());
    setup.AddItem(symbolRule(true));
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
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_EQ(f.host.Commands,
        (QStringList { "CHARTEXISTS Chart", "CHARTBUSY Chart", "APPBLOCKWINDOW Chart 4", "APPWINDOWBLOCKED Chart 4",
            "CHARTSTOPPROCESSING Chart", "APPSYNCWINDOW Chart 4 Y 2", "CHARTBUSY Chart", "CHARTSYNCINDICATOR Chart",
            "CHARTINDICATORNAMETOINDEX Chart [1] Sys", "CHARTSETVALUE Chart LastDate 0 @D20120331",
            "CHARTSETVALUE Chart CalendarDate 0 1", "CHARTSETVALUE Chart DaysToLoad 0 96",
            "CHARTSETVALUE Chart SystemStartDate 1 @D20120101", "CHARTSETVALUE Chart SystemEndDate 1 @D20120331",
            "CHARTSETVALUE Chart IndicatorParam1 0 5", "CHARTSTARTPROCESSING Chart",
            "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Reload", "CHARTCOMPLETERELOAD Chart" }));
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
    f.snapshot.Clear();
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_FALSE(f.host.Commands.contains(QStringLiteral("APPSYNCWINDOW Chart 4 Y 2")));
    EXPECT_EQ(f.host.Commands.last(), QStringLiteral("CHARTCOMPLETERECALC Chart"));
}

// A snapshot taken with "Update" during a run is used from the next
// preparation on.
TEST(CaseDispatch, ASnapshotTakenDuringTheRunIsUsedAtTheNextPreparation)
{
    DispatchFixture f(baseSetup());
    f.snapshot.Clear();
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_FALSE(f.host.Commands.join(QLatin1Char('\n')).contains(QStringLiteral("APPSYNCWINDOW")));

    f.snapshot.Exists = true;
    f.snapshot.Lines = { QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z") };
    f.node->RecalcRequested = false;
    f.host.Commands.clear();
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_TRUE(f.host.Commands.contains(QStringLiteral("APPSYNCWINDOW Chart 4 Y 3")));
}

TEST(CaseDispatch, RemoteNodeWithoutChartGetsItsWindowFirst)
{
    DispatchFixture f(baseSetup(), false);
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_EQ(
        f.host.Commands, (QStringList { "CHARTEXISTS __PC1__Chart", "APPOPENCREATEWINDOW __PC1__ __PC1__Chart 4" }));
    EXPECT_FALSE(f.node->RecalcRequested);
    f.host.Commands.clear();
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_TRUE(f.host.Commands.contains(QStringLiteral("APPSYNCWINDOW __PC1__Chart 4 N 2")));
    EXPECT_TRUE(f.node->ResultPending);
}

TEST(CaseDispatch, NextCaseSendsOnlyChangedValues)
{
    DispatchFixture f(twoRuleSetup());
    ASSERT_FALSE(f.Prepare().Failed); // (5, SPX)
    f.host.Commands.clear();
    ASSERT_FALSE(f.Next().Failed); // (6, SPX): a parameter only
    EXPECT_EQ(f.host.Commands,
        (QStringList { "CHARTSTOPPROCESSING Chart", "CHARTSETVALUE Chart IndicatorParam1 0 6",
            "CHARTSTARTPROCESSING Chart", "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Recalc",
            "CHARTCOMPLETERECALC Chart" }));
    f.host.Commands.clear();
    ASSERT_FALSE(f.Next().Failed); // (5, NDX): a symbol too
    EXPECT_EQ(f.host.Commands,
        (QStringList { "CHARTSTOPPROCESSING Chart", "CHARTSETVALUE Chart IndicatorParam1 0 5",
            "CHARTSETVALUE Chart Symbol 0 NDX", "CHARTGETVALUE Chart Symbol 0", "CHARTSTARTPROCESSING Chart",
            "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Complete Reload", "CHARTCOMPLETERELOAD Chart" }));
    // How the host keeps a text value is read once, right after it is set.
    ASSERT_FALSE(f.Next().Failed); // (6, NDX)
    f.host.Commands.clear();
    ASSERT_FALSE(f.Next().Failed); // no case left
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
    ASSERT_FALSE(f.Prepare().Failed);
    EXPECT_EQ(f.host.Commands.mid(f.host.Commands.size() - 2),
        (QStringList {
            "APPBLOCKWINDOWMESSAGE Chart 4 Paramora - test.opj Tick Replay", "CHARTTICKREPLAY Chart 1 5 20120201" }));
    f.host.Commands.clear();
    ASSERT_FALSE(f.Next().Failed);
    EXPECT_EQ(f.host.Commands.last(), QStringLiteral("CHARTTICKREPLAY Chart 1 5 20120201"));
}

TEST(CaseDispatch, ReplayAfterReloadWaitsWithALimit)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.TickPreciseStyle = 1;
    DispatchFixture settles(setup);
    settles.host.BusyAfterUnblock = 3;
    ASSERT_FALSE(settles.Prepare().Failed);
    const QStringList& commands = settles.host.Commands;
    const qsizetype unblock = commands.indexOf(QStringLiteral("APPUNBLOCKWINDOW Chart 4"));
    ASSERT_GE(unblock, 0);
    EXPECT_EQ(commands.mid(unblock + 1, 4),
        (QStringList { "CHARTBUSY Chart", "CHARTBUSY Chart", "CHARTBUSY Chart", "CHARTBUSY Chart" }));
    EXPECT_EQ(commands.last(),
        QStringLiteral("CHARTTICKREPLAY Chart 0 5 ")
            + DateTime::ToDate(setup.TickPreciseFromDate).toString(QStringLiteral("yyyyMMdd")));

    // A chart that never settles fails the node after the limit; its case
    // goes back, never to be collected from a plain reload, and the node's
    // chart (its window left unblocked) is prepared again.
    DispatchFixture stuck(setup);
    stuck.host.BusyAfterUnblock = 1000000;
    const quint64 before = stuck.clock;
    const TasExchangeResult result = stuck.Prepare();
    EXPECT_TRUE(result.Failed);
    EXPECT_GE(stuck.clock - before, 60000u);
    EXPECT_EQ(result.Back, TasExchangeResult::Handback::Returned);
    EXPECT_EQ(result.Case, (QStringList { "5", "orig1" }));
    EXPECT_FALSE(stuck.node->ResultPending);
    EXPECT_FALSE(stuck.node->RecalcRequested);
    EXPECT_FALSE(stuck.host.Commands.last().startsWith(QStringLiteral("CHARTTICKREPLAY")));
}

TEST(CaseDispatch, CollectResultSplitsWalkForward)
{
    TOptimizationSetupObject setup = baseSetup();
    setup.WalkForward = 1;
    setup.WFWFLastN = 30;
    DispatchFixture f(setup);
    f.node->ResultPending = true;
    f.node->Item(0)->LastValue = QStringLiteral("5");
    f.node->Item(1)->LastValue = QStringLiteral("orig1");
    f.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("5"));
    const TasExchangeResult result = f.Collect();
    EXPECT_TRUE(result.Collected);
    EXPECT_EQ(f.host.Commands,
        (QStringList { "CHARTINDICATORNAMETOINDEX Chart [1] Sys", "CHARTGETVALUE Chart SystemFirstDate 1",
            "CHARTGETVALUE Chart SystemLastDate 1", "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE Chart 1 20120101 20120301",
            "CHARTINDICATORPARAMS Chart 1", "CHARTGETALLSTATS Chart 1",
            "CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE Chart 1 20120302 20120331",
            "CHARTGETALLSTATS Chart 1", "CHARTINDICATORPARAMS Chart 1" }));
    EXPECT_EQ(f.results.Stored, (QVector<QStringList> { { "5", "orig1" } }));
    EXPECT_FALSE(f.node->ResultPending);
}

// Every way a fetch of statistics can end: a refusal or an unusable result
// loses the case (to be computed once more), a missed reply leaves it with
// the node, a table that cannot take rows hands it back.
TEST(CaseDispatch, CollectResultOutcomes)
{
    using Back = TasExchangeResult::Handback;
    struct Case {
        const char* Name;
        std::function<void(DispatchFixture&)> Arrange;
        bool Collected, Failed, Drop, StoreFailed, StillPending;
        Back Handback;
    };
    const QList<Case> cases = {
        { "stored", [](DispatchFixture&) {}, true, false, false, false, false, Back::None },
        { "already recorded",
            [](DispatchFixture& f) {
                f.results.Table.Store({ "5", "orig1" });
            },
            true, false, false, false, false, Back::None },
        { "statistics refused", [](DispatchFixture& f) { f.host.Refuse.insert("CHARTGETALLSTATS"); }, false, true,
            false, false, false, Back::Lost },
        { "system snapshot refused", [](DispatchFixture& f) { f.host.Refuse.insert("CHARTSNAPSHOTSYSTEMRESULT"); },
            false, true, false, false, false, Back::Lost },
        { "statistics unanswered", [](DispatchFixture& f) { f.host.Silent.insert("CHARTGETALLSTATS"); }, false, true,
            true, false, true, Back::None },
        { "node gone", [](DispatchFixture& f) { f.host.StopAnswering = true; }, false, true, true, false, true,
            Back::None },
        { "row unusable",
            [](DispatchFixture& f) {
                f.results.Outcome = [](const QStringList&) { return TasStoreOutcome::Unusable; };
            },
            false, true, false, false, false, Back::Lost },
        { "table failed",
            [](DispatchFixture& f) { f.results.Outcome = [](const QStringList&) { return TasStoreOutcome::Failed; }; },
            false, false, false, true, false, Back::Returned },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DispatchFixture f(baseSetup());
        f.node->ResultPending = true;
        f.node->Item(0)->LastValue = QStringLiteral("5");
        f.node->Item(1)->LastValue = QStringLiteral("orig1");
        f.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("5"));
        c.Arrange(f);
        const TasExchangeResult result = f.Collect();
        EXPECT_EQ(result.Collected, c.Collected);
        EXPECT_EQ(result.Failed, c.Failed);
        EXPECT_EQ(result.DropConnection, c.Drop);
        EXPECT_EQ(result.StoreFailed, c.StoreFailed);
        EXPECT_EQ(f.node->ResultPending, c.StillPending);
        EXPECT_EQ(result.Back, c.Handback);
        if (c.Handback != Back::None) {
            EXPECT_EQ(result.Case, (QStringList { "5", "orig1" }));
        }
        EXPECT_EQ(f.results.Stored.size(), c.Collected && QLatin1String(c.Name) == QLatin1String("stored") ? 1 : 0);
    }
}

// Why a case can never trade travels with a case that counts, with its
// values; a host that says nothing of the kind (any host that does not know
// of it) gives none, and a case that is lost or handed back says nothing yet.
TEST(CaseDispatch, WhyACaseCanNeverTradeGoesWithACaseThatCounts)
{
    const QStringList said = { QStringLiteral("never trades: A"), QStringLiteral("never trades: B") };
    struct Case {
        const char* Name;
        QStringList Warnings;
        std::function<void(DispatchFixture&)> Arrange;
        bool Told;
    };
    const QList<Case> cases = {
        { "stored", said, [](DispatchFixture&) {}, true },
        { "already recorded", said, [](DispatchFixture& f) { f.results.Table.Store({ "5", "orig1" }); }, true },
        { "a host that says nothing", {}, [](DispatchFixture&) {}, false },
        { "row unusable", said,
            [](DispatchFixture& f) {
                f.results.Outcome = [](const QStringList&) { return TasStoreOutcome::Unusable; };
            },
            false },
        { "table failed", said,
            [](DispatchFixture& f) { f.results.Outcome = [](const QStringList&) { return TasStoreOutcome::Failed; }; },
            false },
        { "chart changed under the case", said,
            [](DispatchFixture& f) { f.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("6")); },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DispatchFixture f(baseSetup());
        f.node->ResultPending = true;
        f.node->Item(0)->LastValue = QStringLiteral("5");
        f.node->Item(1)->LastValue = QStringLiteral("orig1");
        f.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("5"));
        f.host.ComputedWarnings = c.Warnings;
        c.Arrange(f);
        const TasExchangeResult result = f.Collect();
        EXPECT_EQ(result.Warnings, c.Told ? said : QStringList());
        EXPECT_EQ(result.WarnedCase, c.Told ? QStringList({ "5", "orig1" }) : QStringList());
    }
}

// A case must not be computed under values the chart did not take, nor
// collected from a computation the node refused.
TEST(CaseDispatch, RefusedValuesOrComputationLoseTheCaseBeforeItRuns)
{
    struct Case {
        const char* Name;
        const char* Refused;
        bool FirstCase; // refused while preparing, else on the next case
        bool PreparedAfter; // the node keeps its prepared chart
    };
    const QList<Case> cases = {
        { "value refused while preparing", "CHARTSETVALUE", true, false },
        { "value refused on the next case", "CHARTSETVALUE", false, false },
        { "recalculation refused", "CHARTCOMPLETERECALC", false, true },
        { "reload refused while preparing", "CHARTCOMPLETERELOAD", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DispatchFixture f(twoRuleSetup());
        if (!c.FirstCase) {
            ASSERT_FALSE(f.Prepare().Failed); // (5, SPX)
            f.node->ResultPending = false;
        }
        f.host.Refuse.insert(QLatin1String(c.Refused));
        const int computations = f.host.Computations;
        const TasExchangeResult result = c.FirstCase ? f.Prepare() : f.Next();
        EXPECT_TRUE(result.Failed);
        EXPECT_FALSE(result.DropConnection);
        EXPECT_EQ(result.Back, TasExchangeResult::Handback::Lost);
        EXPECT_EQ(result.Case, c.FirstCase ? QStringList({ "5", "SPX" }) : QStringList({ "6", "SPX" }));
        EXPECT_FALSE(f.node->ResultPending);
        EXPECT_EQ(f.node->RecalcRequested, c.PreparedAfter);
        EXPECT_EQ(f.host.Computations, computations);
        if (QLatin1String(c.Refused) == QLatin1String("CHARTSETVALUE")) {
            EXPECT_FALSE(f.host.Commands.last().startsWith(QStringLiteral("CHARTCOMPLETE")));
        }
    }
}

// A node that stops answering fails where it stops; the connection is to be
// replaced, and a case it held stays with it (to be handed back when the
// connection is replaced) or comes back at once when the preparation had
// not yet handed it over.
TEST(CaseDispatch, UnansweredCommandsFailTheNodeAndDropTheConnection)
{
    struct Case {
        const char* Name;
        const char* Silent;
        bool FirstCase;
        bool StillPending;
        TasExchangeResult::Handback Back;
    };
    const QList<Case> cases = {
        { "exists", "CHARTEXISTS", true, false, TasExchangeResult::Handback::None },
        { "busy", "CHARTBUSY", true, false, TasExchangeResult::Handback::None },
        { "value while preparing", "CHARTSETVALUE", true, false, TasExchangeResult::Handback::Returned },
        { "value on the next case", "CHARTSETVALUE", false, true, TasExchangeResult::Handback::None },
        { "recalculation", "CHARTCOMPLETERECALC", false, true, TasExchangeResult::Handback::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DispatchFixture f(twoRuleSetup());
        if (!c.FirstCase) {
            ASSERT_FALSE(f.Prepare().Failed);
            f.node->ResultPending = false;
        }
        f.host.Silent.insert(QLatin1String(c.Silent));
        const TasExchangeResult result = c.FirstCase ? f.Prepare() : f.Next();
        EXPECT_TRUE(result.Failed);
        EXPECT_TRUE(result.DropConnection);
        EXPECT_EQ(result.Failure, QStringLiteral("no reply to ") + QLatin1String(c.Silent));
        EXPECT_EQ(f.node->ResultPending, c.StillPending);
        EXPECT_EQ(result.Back, c.Back);
        EXPECT_TRUE(f.host.Commands.last().startsWith(QLatin1String(c.Silent)));
    }
}

// "FAILED" to CHARTBUSY does not say the chart is idle: no preparation on
// a chart in an unknown state.
TEST(CaseDispatch, BusyRefusedStopsThePreparation)
{
    DispatchFixture f(baseSetup());
    f.host.Refuse.insert(QStringLiteral("CHARTBUSY"));
    const TasExchangeResult result = f.Prepare();
    EXPECT_TRUE(result.Failed);
    EXPECT_EQ(result.Failure, QStringLiteral("CHARTBUSY refused"));
    EXPECT_EQ(f.host.Commands, (QStringList { "CHARTEXISTS Chart", "CHARTBUSY Chart" }));
}

TEST(CaseDispatch, ReleaseUnblocksTheWindowAndFreesTheConnection)
{
    DispatchFixture f(baseSetup(), false);
    f.node->Connection = std::make_unique<FakeConnection>(f.host);
    Await(TasCaseDispatch::ReleaseNode(*f.node, QStringLiteral("Chart")));
    EXPECT_EQ(f.host.Commands, (QStringList { "APPUNBLOCKWINDOW __PC1__Chart 4" }));
    EXPECT_EQ(f.node->Connection, nullptr);
}

// What a host writes back for a value may be another text of the same
// value: the read-back compares values, not texts.
TEST(CaseReadBack, SameValueComparesValuesOfTheRulesKind)
{
    struct Case {
        const char* Name;
        const char* Expected;
        const char* Found;
        int Kind;
        bool Same;
    };
    const QList<Case> cases = {
        { "same integer", "5", "5", otInteger, true },
        { "integer padded", "5", " 5\r\n", otInteger, true },
        { "other integer", "5", "7", otInteger, false },
        { "real in storage form", "2.5", "@2.5", otReal, true },
        { "real within 1e-8", "0.1", "0.100000000001", otReal, true },
        { "real beyond 1e-8", "0.1", "0.1000001", otReal, false },
        { "date in storage form", "2007-03-15", "@D20070315", otDate, true },
        { "other date", "2007-03-15", "@D20070316", otDate, false },
        { "time in storage form", "09:30:00", "@T093000", otTime, true },
        { "choice in other case", "Exponential", "EXPONENTIAL", otString, true },
        { "other choice", "Simple", "Exponential", otString, false },
        { "composite with storage reals", "**FLATRATE,1,1,2.5", "**FLATRATE,1,1,@2.5", otString, true },
        { "composite with another real", "**FLATRATE,1,1,2.5", "**FLATRATE,1,1,@3", otString, false },
        { "composite of another length", "**PERUNIT,2,1,1,1,0.01", "**PERUNIT,1,1,1", otString, false },
        { "empty against a value", "5", "", otInteger, false },
        { "text that is no number", "abc", "abd", otInteger, false },
    };
    const TasValueFormat format(QLocale::c());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TasCaseReadBack::SameValue(QLatin1String(c.Expected), QLatin1String(c.Found), c.Kind, format), c.Same);
    }
    // The decimal comma of the user's locale is no separator.
    EXPECT_TRUE(TasCaseReadBack::SameValue(
        QStringLiteral("2,5"), QStringLiteral("2.5"), otReal, TasValueFormat(QLocale(QLocale::German))));
}

// Only values that may come back in a form of the host's own are read right
// after they were set: numbers of numeric rules never are, also where the
// user's locale writes reals with a decimal comma.
TEST(CaseReadBack, OnlyValuesThatAreNoNumbersOfTheirRuleAreLearnt)
{
    TOptimizationSetupItem real = parameterRule();
    real.OpType = otReal;
    TOptimizationSetupItem disabled = parameterRule();
    disabled.Enable = false;
    TOptimizationSetupObject setup;
    setup.AddItem(parameterRule()); // integer
    setup.AddItem(real);
    setup.AddItem(symbolRule(true)); // text
    setup.AddItem(disabled);
    struct Case {
        const char* Name;
        int Rule;
        const char* Value;
        bool Learnt;
    };
    const QList<Case> cases = {
        { "integer", 0, "5", false },
        { "real with a decimal comma", 1, "2,5", false },
        { "negative real with a decimal comma", 1, "-0,25", false },
        // Values are written without group separators: this is none of ours.
        { "real with a group separator", 1, "1.234,5", true },
        { "real in storage form", 1, "@2.5", false },
        { "composite of a numeric rule", 1, "**FLATRATE,1,1,2,5", true },
        { "word in a numeric rule", 1, "abc", true },
        { "text", 2, "SPX", true },
        { "disabled rule", 3, "abc", false },
        { "no such rule", 7, "abc", false },
    };
    const TasCaseReadBack readBack(setup, TasValueFormat(QLocale(QLocale::German)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(readBack.NeedsLearning(QStringLiteral("127.0.0.1:9123"), c.Rule, QLatin1String(c.Value)), c.Learnt);
    }
}

// After the statistics, one CHARTINDICATORPARAMS per indicator and one
// CHARTGETVALUE per other enabled rule; a value that changed under the case
// spoils it, and the log line names the chart, the rule and both values.
TEST(CaseReadBack, ACaseIsStoredOnlyWhenTheChartStillHoldsItsValues)
{
    TOptimizationSetupObject setup = twoRuleSetup();
    TOptimizationSetupItem second = parameterRule();
    second.PropertyId = QStringLiteral("1");
    setup.AddItem(second);
    DispatchFixture f(setup);
    ASSERT_FALSE(f.Prepare().Failed); // (5, SPX, 5)
    f.host.Commands.clear();
    TasExchangeResult held = f.Collect();
    EXPECT_TRUE(held.Collected);
    EXPECT_EQ(f.host.Commands.mid(f.host.Commands.size() - 2),
        (QStringList { "CHARTINDICATORPARAMS Chart 1", "CHARTGETVALUE Chart Symbol 0" }));
    EXPECT_EQ(f.results.Stored.size(), 1);

    // Another program moves the chart to other values after the computation.
    ASSERT_FALSE(f.Next().Failed); // (6, SPX, 5)
    f.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QStringLiteral("9"));
    const TasExchangeResult changed = f.Collect();
    EXPECT_FALSE(changed.Collected);
    EXPECT_TRUE(changed.Failed);
    EXPECT_TRUE(changed.ChartChanged);
    EXPECT_FALSE(changed.DropConnection);
    EXPECT_EQ(changed.Back, TasExchangeResult::Handback::Lost);
    EXPECT_EQ(changed.Case, (QStringList { "6", "SPX", "5" }));
    EXPECT_TRUE(changed.Failure.contains(QStringLiteral("chart \"Chart\" changed under a case")));
    EXPECT_TRUE(changed.Failure.contains(QStringLiteral("rule 1 (I1_P0_) held 9, not 6")));
    EXPECT_FALSE(f.node->ResultPending);
    EXPECT_EQ(f.results.Stored.size(), 1);

    // Another client of the chart moves it while the statistics are read:
    // away from the case's values, or (working through the same cases) to
    // them from its own case's. Either spoils the case.
    for (const auto& [held, whileRead] : { std::pair { "6", "9" }, std::pair { "9", "6" } }) {
        SCOPED_TRACE(std::string(held) + " then " + whileRead);
        DispatchFixture g(setup);
        ASSERT_FALSE(g.Prepare().Failed); // (5, SPX, 5)
        ASSERT_TRUE(g.Collect().Collected);
        ASSERT_FALSE(g.Next().Failed); // (6, SPX, 5)
        g.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), QLatin1String(held));
        g.host.OnCommand = [&g, value = QString::fromLatin1(whileRead)](const QString& command) {
            if (command.startsWith(QLatin1String("CHARTGETALLSTATS")))
                g.host.Values.insert(QStringLiteral("Chart|IndicatorParam1|0"), value);
        };
        const TasExchangeResult moved = g.Collect();
        EXPECT_TRUE(moved.ChartChanged);
        EXPECT_EQ(g.results.Stored.size(), 1);
    }

    // A read-back that goes unanswered leaves the case with the node.
    f.node->ResultPending = true;
    f.host.Silent.insert(QStringLiteral("CHARTINDICATORPARAMS"));
    const TasExchangeResult unanswered = f.Collect();
    EXPECT_TRUE(unanswered.DropConnection);
    EXPECT_EQ(unanswered.Back, TasExchangeResult::Handback::None);
    EXPECT_TRUE(f.node->ResultPending);
}

// Statistics refused by a chart that is busy again were lost to another
// client of the chart: the case is spoiled by a chart change, which the run
// does not count against the node. Refused by an idle chart they stay the
// node's failure.
TEST(CaseReadBack, StatisticsRefusedByABusyChartSpoilTheCaseAsAChartChange)
{
    for (const char* command : { "CHARTSNAPSHOTSYSTEMRESULT", "CHARTGETALLSTATS" }) {
        for (const bool busyAgain : { true, false }) {
            SCOPED_TRACE(std::string(command) + (busyAgain ? " busy" : " idle"));
            DispatchFixture f(twoRuleSetup());
            ASSERT_FALSE(f.Prepare().Failed); // (5, SPX)
            f.host.RefuseNext.insert(QLatin1String(command), 1);
            f.host.m_busyLeft = busyAgain ? 1 : 0;
            const TasExchangeResult result = f.Collect();
            EXPECT_FALSE(result.Collected);
            EXPECT_EQ(result.ChartChanged, busyAgain);
            EXPECT_FALSE(result.DropConnection);
            EXPECT_EQ(result.Back, TasExchangeResult::Handback::Lost);
            EXPECT_EQ(result.Case, (QStringList { "5", "SPX" }));
            EXPECT_FALSE(f.node->ResultPending);
            EXPECT_TRUE(f.results.Stored.isEmpty());
            if (busyAgain) {
                EXPECT_EQ(result.Failure,
                    QStringLiteral("chart \"Chart\" was changed or recomputed under a case (%1 refused while it "
                                   "was busy): its statistics are not stored")
                        .arg(QLatin1String(command)));
            }
        }
    }
}

// A missed reply at any step of a case's start hands back that case, never
// the one the node computed before it.
TEST(CaseDispatch, AMissedReplyAtTheStartOfACaseLeavesTheNodeWithThatCase)
{
    for (const char* silent : { "CHARTSTOPPROCESSING", "CHARTSETVALUE", "CHARTSTARTPROCESSING",
             "APPBLOCKWINDOWMESSAGE", "CHARTCOMPLETERECALC" }) {
        SCOPED_TRACE(silent);
        DispatchFixture f(twoRuleSetup());
        ASSERT_FALSE(f.Prepare().Failed); // (5, SPX)
        f.node->ResultPending = false;
        f.host.Silent.insert(QLatin1String(silent));
        const TasExchangeResult result = f.Next(); // (6, SPX)
        EXPECT_TRUE(result.DropConnection);
        EXPECT_TRUE(f.node->ResultPending);
        EXPECT_EQ(f.node->CurrentCase(f.generator), (QStringList { "6", "SPX" }));
    }
}

// A value the host refuses is named with its rule, so that the run can tell
// a value no node takes.
TEST(CaseDispatch, ARefusedValueNamesItsRule)
{
    DispatchFixture f(twoRuleSetup());
    f.host.Refuse.insert(QStringLiteral("CHARTSETVALUE"));
    const TasExchangeResult result = f.Prepare();
    EXPECT_EQ(result.RefusedRule, 0);
    EXPECT_EQ(result.RefusedValue, QStringLiteral("5"));
    EXPECT_EQ(result.Failure, QStringLiteral("CHARTSETVALUE refused: rule 1 value 5"));
}

// A host that keeps a value in a form of its own (a bar type "Daily" as its
// composite) has that form read once, right after the value is set; the
// read-back after the statistics accepts it, and still sees a change.
TEST(CaseReadBack, AHostsOwnFormOfAValueIsLearntWhenSet)
{
    DispatchFixture f(twoRuleSetup());
    f.host.KeepAs = [](const QString& name, const QString& value) {
        return name == QLatin1String("Symbol") ? QStringLiteral("**SYM,1,0,") + value : value;
    };
    ASSERT_FALSE(f.Prepare().Failed); // (5, SPX)
    EXPECT_TRUE(f.host.Commands.contains(QStringLiteral("CHARTGETVALUE Chart Symbol 0")));
    EXPECT_TRUE(f.Collect().Collected);
    ASSERT_FALSE(f.Next().Failed); // (6, SPX)
    f.host.Values.insert(QStringLiteral("Chart|Symbol|0"), QStringLiteral("**SYM,1,0,NDX"));
    const TasExchangeResult changed = f.Collect();
    EXPECT_TRUE(changed.ChartChanged);
    EXPECT_TRUE(changed.Failure.contains(QStringLiteral("rule 2 (D0_Symbol) held **SYM,1,0,NDX, not SPX")))
        << changed.Failure.toStdString();
}
