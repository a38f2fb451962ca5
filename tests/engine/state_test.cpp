/*
 * Tests the run-state objects: a per-node TOptimizationStateObject whose items come from a setup's
 * rules, and a TOptimizationGlobalStateObject that holds nodes and a queue of pending cases. The
 * round-trip tests write an object into a TasKeyValueList with WriteKeys and read a fresh object
 * back with ReadKeys, using the same key prefix on both sides. The checks sort fields into two
 * groups: those that survive the round trip and those that read back at their initial values.
 * ResetFromSetup is called before any Item access, because the items it creates are the ones the
 * later lines use.
 */
#include "engine/optimizationsetupobject.h"
#include "engine/optimizationstate.h"

#include <gtest/gtest.h>

namespace {

// Builds a setup with exactly two rules, as the tests index items 0 and 1: the first is enabled
// and keeps the default item type, and the second is of type itData with the default Enable.
TOptimizationSetupObject twoRules()
{
    TOptimizationSetupObject setup;
    TOptimizationSetupItem a;
    a.Enable = true;
    setup.AddItem(a);
    TOptimizationSetupItem b;
    b.ItemType = itData;
    setup.AddItem(b);
    return setup;
}

} // namespace

TEST(RunState, NodeStateRoundTripKeepsKeyedFieldsOnly)
{
    TOptimizationStateObject node;
    node.ResetFromSetup(twoRules());
    node.ComputerName = QStringLiteral("TRADER1_9123");
    node.LocalNode = false;
    node.LocalName = QStringLiteral("PC1");
    node.IP = QStringLiteral("10.1.2.3");
    node.Port = 9124;
    node.RecalcRequested = true;
    node.ResultPending = true;
    node.BadNode = true;
    node.Excluded = true;
    node.FailureCount = 3;
    node.FailureStart = 1234;
    // 7000000000 is beyond the signed 32-bit range, so the round trip shows that IterationCount
    // keeps all 64 bits.
    node.IterationCount = 7000000000LL;
    node.GeneratedCombinations = 12;
    node.TimeConsumed = 0.125;
    node.CurrentStart = 41000.5;
    node.SmartSearchState = 3;
    node.Item(0)->LastValue = QStringLiteral("2.5");
    // The CR LF inside this value feeds the final loop, which expects no written line to contain a
    // line break.
    node.Item(1)->OriginalValue = QStringLiteral("line one\r\nline two");
    node.Item(1)->FirstUse = false;

    TasKeyValueList list;
    // ReadKeys is given the same prefix that WriteKeys used.
    node.WriteKeys(list, QStringLiteral("State_0_"));
    TOptimizationStateObject back;
    back.ReadKeys(list, QStringLiteral("State_0_"));
    EXPECT_EQ(back.ComputerName, node.ComputerName);
    EXPECT_FALSE(back.LocalNode);
    EXPECT_EQ(back.LocalName, node.LocalName);
    EXPECT_EQ(back.IP, node.IP);
    EXPECT_TRUE(back.RecalcRequested);
    EXPECT_TRUE(back.ResultPending);
    EXPECT_TRUE(back.BadNode);
    EXPECT_EQ(back.IterationCount, node.IterationCount);
    EXPECT_EQ(back.GeneratedCombinations, 12);
    EXPECT_EQ(back.TimeConsumed, 0.125);
    EXPECT_EQ(back.CurrentStart, 41000.5);
    EXPECT_EQ(back.SmartSearchState, 3);
    ASSERT_EQ(back.ItemCount(), 2);
    // Items are compared whole through their equality operator. The multi-line OriginalValue and
    // FirstUse of item 1 therefore have to come back as well.
    EXPECT_EQ(*back.Item(0), *node.Item(0));
    EXPECT_EQ(*back.Item(1), *node.Item(1));
    // Fields that live only while the program runs come back initial.
    EXPECT_EQ(back.Port, 0);
    EXPECT_FALSE(back.Excluded);
    EXPECT_EQ(back.FailureCount, 0);
    EXPECT_EQ(back.FailureStart, 0u);
    EXPECT_EQ(back.Connection, nullptr);
    // Every line of the file stays one key.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_FALSE(list.Line(i).contains(QLatin1Char('\n')));
}

// The key list is written by hand and holds only a count and one value. It shows the defaults
// ReadKeys uses for absent keys: FirstUse reads false, unlike the true that ResetFromSetup gives,
// and LocalNode reads false.
TEST(RunState, MissingFirstUseReadsFalse)
{
    TasKeyValueList list;
    list.SetText(QStringLiteral("StateItemCount=2\nStateItem_0_LastValue=5\n"));
    TOptimizationStateObject state;
    // An empty prefix reads the keys by their bare names, as written in the text above.
    state.ReadKeys(list, QString());
    ASSERT_EQ(state.ItemCount(), 2);
    EXPECT_FALSE(state.Item(0)->FirstUse);
    EXPECT_FALSE(state.LocalNode);
}

TEST(RunState, GlobalStateRoundTripWithPendingCases)
{
    TOptimizationGlobalStateObject global;
    global.OriginalValueInit = true;
    global.TotalCases = 25;
    global.SmartSearchIteration = 5;
    global.SmartSearchLastID = 17;
    global.HasRandomSeed = true;
    // 4000000000 is above the signed 32-bit maximum, so RandomSeed has to keep its unsigned range
    // through the text form.
    global.RandomSeed = 4000000000u;
    global.AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), true, 0);
    // The second node is not local and its local name is PC1. After the round trip it prefixes
    // chart names as "__PC1__", while the local first node leaves them unchanged.
    global.AddNode(QStringLiteral("NODE_9124"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), false, 9124);
    global.AppendPending({QStringLiteral("1"), QStringLiteral("first\r\nsecond")});
    // The blanks around this value are not kept: the test expects "padded" back. The empty second
    // value comes back empty.
    global.AppendPending({QStringLiteral("  padded  "), QString()});

    TasKeyValueList list;
    global.WriteKeys(list, QString());
    // The test expects OriginalValueInit to be the first key written.
    EXPECT_EQ(list.Name(0), QStringLiteral("OriginalValueInit"));
    // A multi-line value is stored as a line count plus one key per line, numbered from 0. For
    // example, "first\r\nsecond" gives LineCount 2, and Line_1 holds "second".
    EXPECT_EQ(list.Get(QStringLiteral("PendingCase_0_StateArrayItem_1_LineCount")), QStringLiteral("2"));
    EXPECT_EQ(list.Get(QStringLiteral("PendingCase_0_StateArrayItem_1_Line_1")), QStringLiteral("second"));

    TOptimizationGlobalStateObject back;
    back.ReadKeys(list, QString());
    EXPECT_TRUE(back.OriginalValueInit);
    // LastIterationComplete was never set, so it reads back false.
    EXPECT_FALSE(back.LastIterationComplete);
    EXPECT_EQ(back.TotalCases, 25);
    EXPECT_EQ(back.SmartSearchIteration, 5);
    EXPECT_EQ(back.SmartSearchLastID, 17);
    EXPECT_TRUE(back.HasRandomSeed);
    EXPECT_EQ(back.RandomSeed, 4000000000u);
    ASSERT_EQ(back.NodeCount(), 2);
    EXPECT_EQ(back.Node(1)->ComputerName, QStringLiteral("NODE_9124"));
    EXPECT_EQ(back.Node(1)->NodeChartName(QStringLiteral("EURUSD")), QStringLiteral("__PC1__EURUSD"));
    EXPECT_EQ(back.Node(0)->NodeChartName(QStringLiteral("EURUSD")), QStringLiteral("EURUSD"));
    ASSERT_EQ(back.PendingCount(), 2);
    EXPECT_EQ(back.TakeFirstPending(), (QStringList{QStringLiteral("1"), QStringLiteral("first\r\nsecond")}));
    EXPECT_EQ(back.TakeFirstPending(), (QStringList{QStringLiteral("padded"), QString()}));
    // Taking from the emptied queue returns an empty list.
    EXPECT_TRUE(back.TakeFirstPending().isEmpty());
}

TEST(RunState, ResetsAndCurrentCase)
{
    TOptimizationGlobalStateObject global;
    global.TotalCases = 3;
    global.AppendPending({QStringLiteral("x")});
    global.AddNode(QStringLiteral("A"), QStringLiteral("1"), QString(), true, 0);
    // Reset(true) clears the nodes and TotalCases but keeps the pending cases; Reset(false) then
    // clears the pending cases as well.
    global.Reset(true);
    EXPECT_EQ(global.PendingCount(), 1);
    EXPECT_EQ(global.NodeCount(), 0);
    EXPECT_EQ(global.TotalCases, 0);
    global.Reset(false);
    EXPECT_EQ(global.PendingCount(), 0);

    const TOptimizationSetupObject setup = twoRules();
    TOptimizationStateObject generator;
    generator.ResetFromSetup(setup);
    generator.Item(1)->OriginalValue = QStringLiteral("MSFT");
    TOptimizationStateObject node;
    node.BadNode = true;
    // ResetFromSetup leaves BadNode as it was set before the call, and it sets FirstUse of item 0
    // to true.
    node.ResetFromSetup(setup);
    EXPECT_TRUE(node.BadNode);
    EXPECT_TRUE(node.Item(0)->FirstUse);
    node.Item(0)->LastValue = QStringLiteral("5");
    node.Item(1)->LastValue = QStringLiteral("IBM");
    // CurrentCase takes item 0 from this node's LastValue ("5"). For the itData item it takes the
    // generator's OriginalValue and ignores the node's own LastValue.
    EXPECT_EQ(node.CurrentCase(generator), (QStringList{QStringLiteral("5"), QStringLiteral("MSFT")}));
}
