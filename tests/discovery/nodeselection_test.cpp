/*
 * Tests TasNodeSelection over a TasNodeList fed with four announcement datagrams, one of them from
 * the computer the list treats as local ("MYPC"). The fixture registers the announcements and
 * calls Refresh once, so each test starts from the same snapshot of A, B, C and MYPC. Keys are the
 * upper-cased name, "_" and the port, and are matched without regard to case. The tests cover run
 * order with all nodes visible and with a hand-made selection, when the local node takes part,
 * visibility that waits for Refresh, ClearAll confirmed through a scripted dialog, and nodes
 * entered by hand. The static DistinctRunNodes is checked on its own: it drops repeated
 * address/port pairs.
 */
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodeselection.h"
#include "ui/scriptedmessagedialog.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Names in list order, local entries included, for comparisons where the exact list matters.
QStringList keysOf(const QList<TasNetworkNodeInfo>& list)
{
    QStringList keys;
    for (const TasNetworkNodeInfo& n : list)
        keys.append(n.Name);
    return keys;
}

// Leaves out entries with Local set, so the network part of a run list can be compared on its own.
QStringList networkKeysOf(const QList<TasNetworkNodeInfo>& list)
{
    QStringList keys;
    for (const TasNetworkNodeInfo& n : list) {
        if (!n.Local)
            keys.append(n.Name);
    }
    return keys;
}

class NodeSelectionTest : public ::testing::Test {
protected:
    NodeSelectionTest()
    {
        // Announced out of key order (C first) so that the sorted order seen later comes from the
        // selection. Each datagram is name, address and port; "MYPC" matches the local name that
        // the list is given below.
        for (const char* datagram : { "C 10.0.0.3 9123", "A 10.0.0.1 9123", "MYPC 127.0.0.1 9123", "B 10.0.0.2 9123" })
            nodes.RegisterAnnouncement(QByteArray(datagram));
        // Takes the snapshot. Announcements registered after this stay invisible until the next
        // Refresh.
        selection.Refresh();
    }

    static QString key(const char* k) { return QString::fromLatin1(k); }

    TasNetworkSettings settings;
    // Supplies the local computer name; the announcement carrying this name becomes the local
    // entry.
    TasNodeList nodes { settings, [] { return QStringLiteral("MYPC"); } };
    TasNodeSelection selection { nodes };
    // Records each question it is asked and returns the answer scripted with Answer.
    TasScriptedMessageDialog dialog;
};

} // namespace

TEST_F(NodeSelectionTest, NeverEnabledMeansTheLocalNodeOnly)
{
    // While never enabled, no node is picked for a run, but the local node still takes part.
    EXPECT_TRUE(selection.GetRunNodes().isEmpty());
    EXPECT_TRUE(selection.UseLocalNode());
}

TEST_F(NodeSelectionTest, AllVisibleNodesRunInKeyOrder)
{
    selection.SetEnabled(true);
    // Key order, not announcement order (C, A, B). networkKeysOf drops the local entry that
    // GetRunNodes also returns.
    EXPECT_EQ(networkKeysOf(selection.GetRunNodes()), (QStringList { key("A_9123"), key("B_9123"), key("C_9123") }));
    // A, the first by key, comes ahead of any local entry.
    EXPECT_EQ(selection.GetRunNodes()[0].IP, QStringLiteral("10.0.0.1"));
}

TEST_F(NodeSelectionTest, SelectedNodesRunInTheOrderAdded)
{
    selection.SetEnabled(true);
    selection.SetAllVisible(false);
    EXPECT_TRUE(selection.Add(key("C_9123")));
    // A lower-case key finds A and is stored under the announced key "A_9123", as the list below
    // shows.
    EXPECT_TRUE(selection.Add(key("a_9123")));
    EXPECT_FALSE(selection.Add(key("C_9123"))); // already selected
    EXPECT_FALSE(selection.Add(key("Z_9123"))); // not visible
    // Nodes run in the order they were added (C before A), not in key order.
    EXPECT_EQ(keysOf(selection.GetRunNodes()), (QStringList { key("C_9123"), key("A_9123") }));

    EXPECT_TRUE(selection.Delete(key("A_9123")));
    EXPECT_FALSE(selection.Delete(key("A_9123")));
    EXPECT_EQ(keysOf(selection.GetRunNodes()), QStringList { key("C_9123") });
}

TEST_F(NodeSelectionTest, LocalNodesAreShownInNeitherGrid)
{
    EXPECT_EQ(keysOf(selection.VisibleNodes()).size(), 4);
    // VisibleNodes counts all four, MYPC included; the grid rows leave the local entry out.
    EXPECT_EQ(keysOf(selection.VisibleRows()), (QStringList { key("A_9123"), key("B_9123"), key("C_9123") }));
    selection.Add(key("MYPC_9123"));
    selection.Add(key("B_9123"));
    // Selecting the local key leaves no row for it in the selected grid.
    EXPECT_EQ(keysOf(selection.SelectedRows()), QStringList { key("B_9123") });
}

TEST_F(NodeSelectionTest, LocalNodeTakesPartUnlessEnabledAndExcluded)
{
    // Leaving the local node out has no effect while the selection is disabled; only enabled plus
    // excluded drops it.
    selection.SetUseLocal(false);
    EXPECT_TRUE(selection.UseLocalNode());
    selection.SetEnabled(true);
    EXPECT_FALSE(selection.UseLocalNode());
    selection.SetUseLocal(true);
    EXPECT_TRUE(selection.UseLocalNode());
}

TEST_F(NodeSelectionTest, NodesHeardLaterAreVisibleOnlyAfterARefresh)
{
    selection.SetEnabled(true);
    nodes.RegisterAnnouncement("D 10.0.0.4 9123");
    // D is unknown until Refresh, so its address is an empty string. The run keeps 4 entries: A,
    // B, C and the local one.
    EXPECT_EQ(selection.FindNodeAddress(key("D_9123")), QString());
    EXPECT_EQ(selection.GetRunNodes().size(), 4);
    selection.Refresh();
    EXPECT_EQ(selection.FindNodeAddress(key("d_9123")), QStringLiteral("10.0.0.4"));
    // After Refresh, D is found even with a lower-case key, and it joins the run as the fifth
    // entry.
    EXPECT_EQ(selection.GetRunNodes().size(), 5);
}

TEST_F(NodeSelectionTest, ClearAllAsksAndOnlyYesClears)
{
    selection.Add(key("A_9123"));
    selection.Add(key("B_9123"));

    dialog.Answer(MessageResult::No);
    EXPECT_FALSE(selection.ClearAll(dialog));
    EXPECT_EQ(selection.SelectedNodes().size(), 2);
    // Each ClearAll call asks exactly one question; its text, type and buttons are checked here.
    ASSERT_EQ(dialog.Questions().size(), 1);
    EXPECT_EQ(dialog.Questions()[0].Text, QStringLiteral("Clear all selected computers. Continue?"));
    EXPECT_EQ(dialog.Questions()[0].Type, MessageType::Confirmation);
    EXPECT_EQ(dialog.Questions()[0].Buttons, MessageButton::YesNo);

    EXPECT_FALSE(selection.ClearAll(dialog)); // Escape
    EXPECT_EQ(selection.SelectedNodes().size(), 2);

    dialog.Answer(MessageResult::Yes);
    EXPECT_TRUE(selection.ClearAll(dialog));
    EXPECT_TRUE(selection.SelectedNodes().isEmpty());
}

TEST_F(NodeSelectionTest, NodeEnteredByHandIsSelectedAndStaysVisible)
{
    selection.SetEnabled(true);
    selection.SetAllVisible(false);
    // Name and address are trimmed, and the name is upper-cased into the key FAR_9300. The node is
    // selected at once, even with all-visible off.
    EXPECT_TRUE(selection.AddCustom(QStringLiteral(" far "), QStringLiteral(" 10.1.2.3 "), 9300));
    EXPECT_EQ(keysOf(selection.GetRunNodes()), QStringList { key("FAR_9300") });
    // A node entered by hand survives Refresh and is listed after the announced nodes.
    selection.Refresh();
    EXPECT_EQ(selection.FindNodeAddress(key("FAR_9300")), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(keysOf(selection.VisibleRows()),
        (QStringList { key("A_9123"), key("B_9123"), key("C_9123"), key("FAR_9300") }));

    EXPECT_TRUE(selection.AddCustom(QStringLiteral("FAR"), QStringLiteral("10.1.2.4"), 9300));
    EXPECT_EQ(selection.GetRunNodes().size(), 1);
    EXPECT_EQ(selection.GetRunNodes()[0].IP, QStringLiteral("10.1.2.4"));
    EXPECT_FALSE(selection.GetRunNodes()[0].Local);

    // Refused: an empty name, a blank address, port 0 and port 65536.
    EXPECT_FALSE(selection.AddCustom(QString(), QStringLiteral("10.1.2.3"), 9300));
    EXPECT_FALSE(selection.AddCustom(QStringLiteral("X"), QStringLiteral(" "), 9300));
    EXPECT_FALSE(selection.AddCustom(QStringLiteral("X"), QStringLiteral("10.1.2.3"), 0));
    EXPECT_FALSE(selection.AddCustom(QStringLiteral("X"), QStringLiteral("10.1.2.3"), 65536));
}

// A node is its address and port: the names it is listed under (announced,
// typed by hand, twice) do not make it two nodes of a run.
TEST(NodeSelectionDistinct, EachAddressAndPortOnce)
{
    auto node = [](const char* name, const char* ip, int port, bool local = false) {
        TasNetworkNodeInfo n;
        n.Name = QLatin1String(name);
        n.IP = QLatin1String(ip);
        n.Port = port;
        n.Local = local;
        return n;
    };
    struct Case {
        const char* Name;
        QList<TasNetworkNodeInfo> Nodes;
        const char* LocalName; // empty: the local node takes no part
        QStringList Kept;
        QStringList Repeats;
    };
    const QList<Case> cases = {
        { "distinct", { node("A", "10.0.0.1", 9123), node("B", "10.0.0.2", 9123), node("C", "10.0.0.1", 9124) }, "PC",
            { "A", "B", "C" }, {} },
        { "same address and port", { node("A", "127.0.0.1", 9200), node("B", "127.0.0.1", 9200) }, "PC", { "A" },
            { "B (127.0.0.1:9200) is the node A" } },
        { "localhost is the loopback address", { node("A", "127.0.0.1", 9200), node("B", "LocalHost", 9200) }, "PC",
            { "A" }, { "B (127.0.0.1:9200) is the node A" } },
        { "port 0 is the local port", { node("A", "10.0.0.1", 0), node("B", "10.0.0.1", 9123) }, "PC", { "A" },
            { "B (10.0.0.1:9123) is the node A" } },
        { "the local node itself", { node("A", "127.0.0.1", 9123), node("B", "127.0.0.1", 9200) }, "PC", { "B" },
            { "A (127.0.0.1:9123) is the node PC" } },
        { "the local node taking no part", { node("A", "127.0.0.1", 9123) }, "", { "A" }, {} },
        { "local entries are left out", { node("MYPC", "127.0.0.1", 9123, true), node("A", "10.0.0.1", 9123) }, "PC",
            { "A" }, {} },
        { "host names without regard to case", { node("A", "Farm1", 9123), node("B", "farm1", 9123) }, "PC", { "A" },
            { "B (farm1:9123) is the node A" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QStringList repeats;
        const QList<TasNetworkNodeInfo> kept
            = TasNodeSelection::DistinctRunNodes(c.Nodes, QLatin1String(c.LocalName), 9123, &repeats);
        EXPECT_EQ(keysOf(kept), c.Kept);
        EXPECT_EQ(repeats, c.Repeats);
    }
}
