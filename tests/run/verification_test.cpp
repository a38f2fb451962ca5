/*
 * Runs VerifySetupBeforeStart against a fake host and a scripted dialog, and checks which failure
 * message it shows first and which commands it sends. Each test builds a fresh VerifyFixture per
 * case, changes one thing in its host, setup or dialog, calls Verify and reads the last question
 * shown. Waits go to a counter rather than a real clock, so timeouts cost no real time.
 */
#include "run/setupverification.h"
#include "host/hostmessages.h"
#include "tests/run/fakehost.h"
#include "tests/run/runfakes.h"
#include "tests/support/await.h"
#include "ui/scriptedmessagedialog.h"

#include <gtest/gtest.h>

namespace {

struct VerifyFixture {
    VerifyFixture()
    {
        connector.Hosts.insert(QStringLiteral("127.0.0.1:9123"), &host);
        services.Connector = &connector;
        services.TcpPort = 9123;
        services.Dialog = &dialog;
        // A wait only adds ms to clock, and TickCount reads that same clock, so a timeout passes
        // at once and the test can check how much time was spent.
        services.Wait = [this](int ms) { return AdvanceClock(clock, ms); };
        services.TickCount = [this] { return clock; };
        services.Format = TasValueFormat(QLocale::c());
        // The spaces around the name are trimmed by the verification, as the "Chart" in the
        // missing-system message shows.
        setup.Chart = QStringLiteral(" Chart ");
    }
    bool Verify() { return pmtest::Await(VerifySetupBeforeStart(setup, services)); }
    QString Shown() const { return dialog.Questions().isEmpty() ? QString() : dialog.Questions().last().Text; }

    FakeHost host;
    FakeConnector connector;
    TasScriptedMessageDialog dialog;
    TasVerificationServices services;
    TOptimizationSetupObject setup;
    quint64 clock = 0;
};

// A range from 10 down to 0 by -2 with no other fields set; when enabled, the verification reports
// it as having zero combinations.
TOptimizationSetupItem fallingRange(bool enabled)
{
    TOptimizationSetupItem rule;
    rule.Enable = enabled;
    rule.OpStart = QStringLiteral("10");
    rule.OpLast = QStringLiteral("0");
    rule.OpInc = QStringLiteral("-2");
    return rule;
}

} // namespace

// Each case fails at one later check, in order: blank chart name, unreachable host, missing
// trading system, then a rule.
TEST(Verification, ChecksInOrder)
{
    VerifyFixture blank;
    blank.setup.Chart = QStringLiteral("  ");
    EXPECT_FALSE(blank.Verify());
    EXPECT_EQ(blank.Shown(), QStringLiteral("Chart name is blank"));

    VerifyFixture down;
    down.host.Dead = true;
    EXPECT_FALSE(down.Verify());
    EXPECT_EQ(down.Shown(), HostMessages::NotAccessible(QStringLiteral("127.0.0.1"), 9123));

    VerifyFixture noSystem;
    noSystem.setup.System = QStringLiteral("Such Chart");
    noSystem.host.Refuse.insert(QStringLiteral("CHARTINDICATORNAMETOINDEX"));
    EXPECT_FALSE(noSystem.Verify());
    EXPECT_EQ(noSystem.Shown(), QStringLiteral("The chart \"Chart\" has no trading system \"Such Chart\"."));

    VerifyFixture rules;
    rules.setup.AddItem(fallingRange(false)); // a disabled rule without values passes
    EXPECT_TRUE(rules.Verify());
    EXPECT_TRUE(rules.dialog.Questions().isEmpty());
    rules.setup.AddItem(fallingRange(true));
    EXPECT_FALSE(rules.Verify());
    EXPECT_EQ(rules.Shown(), QStringLiteral("Rule 2 has zero combination."));
}

TEST(Verification, OffersToOpenTheChart)
{
    VerifyFixture closed;
    closed.host.Charts.clear();
    closed.dialog.Answer(MessageResult::No);
    EXPECT_FALSE(closed.Verify());
    EXPECT_EQ(closed.Shown(), QStringLiteral("Chart not opened yet. Open it now?"));
    EXPECT_EQ(closed.dialog.Questions().last().DefaultButton, MessageButton::Yes);

    closed.dialog.Answer(MessageResult::Yes);
    EXPECT_TRUE(closed.Verify()); // the fake opens it on APPOPENWINDOW
    EXPECT_TRUE(closed.host.Commands.contains(QStringLiteral("APPOPENWINDOW Chart 4")));

    VerifyFixture never;
    never.host.Charts.clear();
    never.host.OpensWindows = false; // CHARTEXISTS answers "no" for ever
    never.dialog.Answer(MessageResult::Yes);
    EXPECT_FALSE(never.Verify());
    EXPECT_EQ(never.Shown(), QStringLiteral("Chart not opened"));
    // The chart-open wait gave up only after at least 5000 ms on the fake clock.
    EXPECT_GE(never.clock, 5000u);
}
