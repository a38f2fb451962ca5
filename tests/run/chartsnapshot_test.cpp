/*
 * Tests the chart snapshot operations (taking, updating, syncing, clearing, activating values and
 * node sync) against fake hosts, a scripted message dialog and a fake millisecond clock owned by
 * each fixture. Each fixture routes the local and network addresses to two fake hosts, so every
 * test can inspect the exact command list each host received. Tests also check the questions the
 * dialog was asked, and how far the clock advanced, to confirm waits and ordering without real
 * delays.
 */
#include "run/chartsnapshot.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"
#include "tests/support/await.h"
#include "ui/scriptedmessagedialog.h"

#include <gtest/gtest.h>

using pmtest::Await;

namespace {

// Expected dialog text after any refused or failed host command, shared by the update and sync
// tests.
const QString Communication = QStringLiteral("Communication Error - Operation Abort");

// The operations over a fake local node on 127.0.0.1:9123 and a network
// node on 10.0.0.7:9123, with a clock of the test's own.
struct SnapshotFixture {
    // A new fixture is built for every case, so commands, questions and clock never carry over
    // between cases.
    SnapshotFixture()
    {
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9123"), &local);
        connector.Hosts.insert(QStringLiteral("10.0.0.7:9123"), &remote);
        // The network node starts with no charts, so node sync must create its prefixed copy
        // before syncing.
        remote.Charts.clear();
        TasLocalNodeAccess access;
        access.Connector = &connector;
        access.TcpPort = [] { return 9123; };
        // Waits advance the fixture's own clock rather than sleeping, which lets tests assert how
        // many milliseconds were waited.
        access.Wait = [this](int ms) { return AdvanceClock(clock, ms); };
        access.TickCount = [this] { return clock; };
        // Time is a day count: the clock's milliseconds divided by 86400000 are added to day
        // 41000, so 1000 ms adds about 0.0000116 of a day.
        access.Now = [this] { return 41000.0 + double(clock) / 86400000.0; };
        access.Dialog = &dialog;
        operations = std::make_unique<TasSnapshotOperations>(access);
        // Any question not given a scripted answer is answered Yes.
        dialog.SetFallbackAnswer(MessageResult::Yes);
    }

    // Collects the question texts in the order they were asked.
    QStringList Asked() const
    {
        QStringList texts;
        for (const TasScriptedMessageDialog::Question& question : dialog.Questions())
            texts.append(question.Text);
        return texts;
    }

    FakeHost local;
    FakeHost remote;
    FakeConnector connector;
    TasScriptedMessageDialog dialog;
    quint64 clock = 0;
    std::unique_ptr<TasSnapshotOperations> operations;
};

// Builds an enabled optimization rule whose type, id, property and property id are taken verbatim
// from the arguments.
TOptimizationSetupItem rule(int itemType, const char* property, const char* id, const char* propertyId)
{
    TOptimizationSetupItem item;
    item.Enable = true;
    item.ItemType = itemType;
    item.ItemId = QLatin1String(id);
    item.Property = QLatin1String(property);
    item.PropertyId = QLatin1String(propertyId);
    return item;
}

} // namespace

// The snapshot waits for a busy reference chart (up to 30 s, then asks for
// the definition all the same); a snapshot that cannot be taken leaves the
// old one.
TEST(ChartSnapshot, TakeWaitsForTheChartAndKeepsTheOldSnapshotOnFailure)
{
    // BusyPolls is the expected count of CHARTBUSY commands; the busy-for-five case expects six,
    // which is five busy answers and one idle answer.
    struct Case {
        const char* Name;
        std::function<void(FakeHost&)> Arrange;
        bool Taken;
        int BusyPolls;
    };
    const QList<Case> cases = {
        { "idle chart", [](FakeHost&) {}, true, 1 },
        { "busy for five polls", [](FakeHost& h) { h.m_busyLeft = 5; }, true, 6 },
        { "busy for ever", [](FakeHost& h) { h.m_busyLeft = 1000000; }, true, 301 },
        { "no such chart", [](FakeHost& h) { h.Charts.clear(); }, false, 0 },
        { "definition refused", [](FakeHost& h) { h.Refuse.insert(QStringLiteral("APPGETWINDOW")); }, false, 1 },
        { "node down", [](FakeHost& h) { h.Dead = true; }, false, 0 },
    };
    // A missing chart or a dead node gives zero busy polls, so those failures are detected before
    // any polling starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SnapshotFixture f;
        c.Arrange(f.local);
        TasChartSnapshot snapshot;
        snapshot.Exists = true;
        snapshot.Lines = { QStringLiteral("old") };
        snapshot.Time = 40000;
        // The old lines and time 40000 are kept on failure, so the expected values differ from
        // what a fresh take would write.
        EXPECT_EQ(Await(f.operations->TakeSnapshot(snapshot, QStringLiteral("Chart"))), c.Taken);
        EXPECT_EQ(f.local.Commands.count(QStringLiteral("CHARTBUSY Chart")), c.BusyPolls);
        if (c.Taken) {
            EXPECT_EQ(snapshot.Lines, f.local.SnapshotLines);
            EXPECT_EQ(f.local.Commands.last(), QStringLiteral("APPGETWINDOW Chart 4"));
            // The snapshot time is read from the fake clock after all waits, so it reflects time
            // spent polling.
            EXPECT_DOUBLE_EQ(snapshot.Time, 41000.0 + double(f.clock) / 86400000.0);
        } else {
            EXPECT_EQ(snapshot.Lines, QStringList { QStringLiteral("old") });
            EXPECT_EQ(snapshot.Time, 40000);
        }
        // The endless-busy case must have waited at least 30000 ms of fake time before asking for
        // the definition anyway.
        if (QLatin1String(c.Name) == QLatin1String("busy for ever")) {
            EXPECT_GE(f.clock, 30000u);
        }
    }
}

TEST(ChartSnapshot, UpdateAsksBeforeReplacingAndReportsAFailure)
{
    // With no existing snapshot, nothing is asked and the snapshot is simply taken.
    SnapshotFixture fresh;
    TasChartSnapshot none;
    EXPECT_TRUE(Await(fresh.operations->UpdateSnapshot(none, QStringLiteral("Chart"))));
    EXPECT_TRUE(fresh.Asked().isEmpty());
    EXPECT_TRUE(none.Exists);

    SnapshotFixture kept;
    TasChartSnapshot old;
    old.Exists = true;
    old.Lines = { QStringLiteral("old") };
    // Answering No stops the update before any command reaches the host, and the question defaults
    // to No.
    kept.dialog.Answer(MessageResult::No);
    EXPECT_FALSE(Await(kept.operations->UpdateSnapshot(old, QStringLiteral("Chart"))));
    EXPECT_EQ(kept.Asked(), QStringList { QStringLiteral("Replace current chart snapshot?") });
    EXPECT_EQ(kept.dialog.Questions().first().DefaultButton, MessageButton::No);
    EXPECT_TRUE(kept.local.Commands.isEmpty());

    // A missing chart after a Yes answer adds the communication error and leaves the old lines in
    // place.
    SnapshotFixture failing;
    failing.local.Charts.clear();
    EXPECT_FALSE(Await(failing.operations->UpdateSnapshot(old, QStringLiteral("Chart"))));
    EXPECT_EQ(failing.Asked(), (QStringList { QStringLiteral("Replace current chart snapshot?"), Communication }));
    EXPECT_EQ(old.Lines, QStringList { QStringLiteral("old") });
}

// "Sync" pushes the snapshot into the reference chart in a fixed order, each
// command only after the previous one succeeded.
TEST(ChartSnapshot, SyncSendsTheSnapshotInOrder)
{
    // The trailing 2 in the sync command matches the two snapshot lines set below.
    const QStringList all = { "APPBLOCKWINDOW Chart 4", "CHARTSTOPPROCESSING Chart", "APPSYNCWINDOW Chart 4 Y 2",
        "CHARTSTARTPROCESSING Chart", "APPUNBLOCKWINDOW Chart 4" };
    struct Case {
        const char* Name;
        bool HaveSnapshot;
        int Answer;
        const char* Refused;
        QStringList Asked;
        QStringList Sent;
    };
    const QString question
        = QStringLiteral("Synchronize will overwrite current chart definition in Quorvanta. Continue?");
    // A refused command ends the sequence right after it, so the sent list is the prefix up to and
    // including the refused command.
    const QList<Case> cases = {
        { "no snapshot", false, MessageResult::Yes, nullptr, { QStringLiteral("No snapshot available") }, {} },
        { "answered No", true, MessageResult::No, nullptr, { question }, {} },
        { "all succeed", true, MessageResult::Yes, nullptr, { question }, all },
        { "block refused", true, MessageResult::Yes, "APPBLOCKWINDOW", { question, Communication }, all.mid(0, 1) },
        { "sync refused", true, MessageResult::Yes, "APPSYNCWINDOW", { question, Communication }, all.mid(0, 3) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SnapshotFixture f;
        if (c.Refused)
            f.local.Refuse.insert(QLatin1String(c.Refused));
        f.dialog.Answer(c.Answer);
        TasChartSnapshot snapshot;
        snapshot.Exists = c.HaveSnapshot;
        snapshot.Lines = { QStringLiteral("a"), QStringLiteral("b") };
        const bool synced = Await(f.operations->SyncSnapshot(snapshot, QStringLiteral("Chart")));
        // Success is reported only when all five commands went out.
        EXPECT_EQ(synced, c.Sent == all);
        EXPECT_EQ(f.Asked(), c.Asked);
        EXPECT_EQ(f.local.Commands, c.Sent);
        // The window is given a second to block before the definition goes.
        EXPECT_EQ(f.clock, c.Sent.size() > 1 ? 1000u : 0u);
    }
}

TEST(ChartSnapshot, ClearAsksOnlyWhenThereIsASnapshot)
{
    SnapshotFixture f;
    TasChartSnapshot none;
    // With no snapshot there is nothing to confirm, and the status text reads "No snapshot".
    f.operations->ClearSnapshot(none);
    EXPECT_TRUE(f.Asked().isEmpty());
    EXPECT_EQ(none.StatusText(), QStringLiteral("No snapshot"));

    TasChartSnapshot snapshot;
    snapshot.Exists = true;
    snapshot.Lines = { QStringLiteral("a") };
    snapshot.Time = DateTime::FromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
    // The status text uses a two-digit year followed by month, day and time, as the 2024-03-05
    // 14:07:09 example shows.
    EXPECT_EQ(snapshot.StatusText(), QStringLiteral("24/03/05 14:07:09"));
    f.dialog.Answer(MessageResult::No);
    // The first clear is answered No and keeps the snapshot; the second uses the fallback Yes and
    // clears it, so the question appears twice.
    f.operations->ClearSnapshot(snapshot);
    EXPECT_TRUE(snapshot.Exists);
    f.operations->ClearSnapshot(snapshot);
    EXPECT_FALSE(snapshot.Exists);
    EXPECT_EQ(f.Asked(), (QStringList(2, QStringLiteral("Current snapshot cannot be recovered. Continue?"))));
}

// Activation applies every rule's value and recalculates, or reloads when a
// data or chart-setting rule is among them; the window stays unblocked.
TEST(ChartSnapshot, ActivationRecalculatesOrReloads)
{
    TOptimizationSetupObject parameters;
    parameters.Chart = QStringLiteral("Chart");
    // Values pair with rules in order: "Parameter" with id "1" becomes IndicatorParam1 and
    // "System" becomes IndicatorSystem1, each followed by the property id and then the value.
    parameters.AddItem(rule(itIndicator, "Parameter", "1", "0"));
    parameters.AddItem(rule(itIndicator, "System", "1", "2"));
    TOptimizationSetupObject withData = parameters;
    // A data-type rule turns the final recalc into a complete reload.
    withData.AddItem(rule(itData, "Symbol", "0", "0"));

    SnapshotFixture recalc;
    EXPECT_TRUE(Await(recalc.operations->ActivateValues(parameters, { "12", "**FLATRATE,1,1,@10" })));
    EXPECT_EQ(recalc.local.Commands,
        (QStringList { "CHARTSTOPPROCESSING Chart", "CHARTSETVALUE Chart IndicatorParam1 0 12",
            "CHARTSETVALUE Chart IndicatorSystem1 2 **FLATRATE,1,1,@10", "CHARTSTARTPROCESSING Chart",
            "CHARTCOMPLETERECALC Chart" }));

    SnapshotFixture reload;
    // Every CHARTSETVALUE is refused here, yet activation still succeeds without asking anything.
    reload.local.Refuse.insert(QStringLiteral("CHARTSETVALUE")); // failures of single rules are silent
    EXPECT_TRUE(Await(reload.operations->ActivateValues(withData, { "12", "x", "NDX" })));
    EXPECT_EQ(reload.local.Commands.last(), QStringLiteral("CHARTCOMPLETERELOAD Chart"));
    EXPECT_EQ(reload.local.Commands.count(QStringLiteral("CHARTSETVALUE Chart Symbol 0 NDX")), 1);
    EXPECT_TRUE(reload.Asked().isEmpty());
}

// The debug window's "Sync Chart" brings one network node's prefixed copy of
// the chart in line with the snapshot, creating it first when it is missing.
TEST(ChartSnapshot, NodeSyncCreatesThePrefixedCopyAndSyncsIt)
{
    TasChartSnapshot snapshot;
    snapshot.Exists = true;
    snapshot.Lines = { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") };

    SnapshotFixture unresolved;
    // An empty address fails at once with "IP not resolved".
    EXPECT_FALSE(Await(
        unresolved.operations->SyncNodeChart(QString(), QStringLiteral("PC1"), QStringLiteral("Chart"), snapshot)));
    EXPECT_EQ(unresolved.Asked(), QStringList { QStringLiteral("IP not resolved") });

    SnapshotFixture f;
    // The padded chart name is trimmed and prefixed with "__PC1__"; the trailing 3 in the sync
    // command matches the three snapshot lines.
    EXPECT_TRUE(Await(f.operations->SyncNodeChart(
        QStringLiteral("10.0.0.7"), QStringLiteral("PC1"), QStringLiteral(" Chart "), snapshot)));
    EXPECT_EQ(f.remote.Commands,
        (QStringList { "CHARTEXISTS __PC1__Chart", "APPOPENCREATEWINDOW __PC1__ __PC1__Chart 4",
            "CHARTBUSY __PC1__Chart", "APPBLOCKWINDOW __PC1__Chart 4", "APPWINDOWBLOCKED __PC1__Chart 4",
            "CHARTSTOPPROCESSING __PC1__Chart", "APPSYNCWINDOW __PC1__Chart 4 N 3", "CHARTSTARTPROCESSING __PC1__Chart",
            "APPUNBLOCKWINDOW __PC1__Chart 4" }));
    EXPECT_EQ(f.clock, 5000u); // the new window is given five seconds to load
    // Node sync talks only to the network node, never to the local one.
    EXPECT_TRUE(f.local.Commands.isEmpty());

    // Unlike taking a snapshot, node sync gives up on the first busy answer, so only two commands
    // are sent.
    SnapshotFixture busy;
    busy.remote.Charts = { QStringLiteral("__PC1__Chart") };
    busy.remote.m_busyLeft = 1;
    EXPECT_FALSE(Await(busy.operations->SyncNodeChart(
        QStringLiteral("10.0.0.7"), QStringLiteral("PC1"), QStringLiteral("Chart"), snapshot)));
    EXPECT_EQ(busy.remote.Commands, (QStringList { "CHARTEXISTS __PC1__Chart", "CHARTBUSY __PC1__Chart" }));
}
