/*
 * Tests TasNodeList, which keys each discovered node by its upper-cased name, an underscore and
 * the port text as first received, or "default" when none was sent. Announcements whose keys match
 * without regard to case update one entry. The port is the port text when it reads as a number,
 * else the TCP setting at that moment. A node is local when its name matches the name the callable
 * gives and its port is the TCP port; that flag keeps its first value. The copied list comes back
 * sorted by key.
 */
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class NodeListTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so settings exists before nodes takes it; the lambda
    // reads localName at each call, so a test can change it later.
    NodeListTest()
        : nodes(settings, [this] { return localName; })
    {
    }

    void announce(const char* datagram) { nodes.RegisterAnnouncement(QByteArray(datagram)); }

    QStringList keys() const
    {
        QStringList k;
        // CopyNodeList hands back a copy, so each helper reads a snapshot of the list at that
        // moment.
        for (const TasNetworkNodeInfo& n : nodes.CopyNodeList())
            k.append(n.Name);
        return k;
    }

    TasNetworkNodeInfo node(const QString& key) const
    {
        for (const TasNetworkNodeInfo& n : nodes.CopyNodeList()) {
            if (n.Name == key)
                return n;
        }
        // ADD_FAILURE fails the test without leaving it; the empty node returned lets the caller's
        // own check fail as well.
        ADD_FAILURE() << "no node " << key.toStdString();
        return {};
    }

    QString localName = QStringLiteral("MYPC");
    TasNetworkSettings settings;
    TasNodeList nodes;
};

} // namespace

TEST_F(NodeListTest, SameNameInOtherCaseUpdatesOneNode)
{
    announce("TRADER1 10.0.0.5 9123");
    announce("trader1 10.0.0.6 9123");
    EXPECT_EQ(keys(), QStringList { QStringLiteral("TRADER1_9123") });
    EXPECT_EQ(node(QStringLiteral("TRADER1_9123")).IP, QStringLiteral("10.0.0.6"));
    EXPECT_EQ(node(QStringLiteral("TRADER1_9123")).Port, 9123);
}

TEST_F(NodeListTest, EachAnnouncedPortIsItsOwnNode)
{
    announce("TRADER1 10.0.0.5 9124");
    announce("TRADER1 10.0.0.5 9123");
    EXPECT_EQ(keys(), (QStringList { QStringLiteral("TRADER1_9123"), QStringLiteral("TRADER1_9124") }));
    EXPECT_EQ(node(QStringLiteral("TRADER1_9124")).Port, 9124);
}

TEST_F(NodeListTest, WithoutAUsablePortTheTcpSettingApplies)
{
    announce("TRADER1 10.0.0.5");
    // Without a port text the key ends in "default" and the port is the TCP setting; after
    // SetTcpPort(9200) the same key is updated to 9200.
    EXPECT_EQ(node(QStringLiteral("TRADER1_default")).Port, 9123);
    settings.SetTcpPort(9200);
    announce("TRADER1 10.0.0.5");
    EXPECT_EQ(node(QStringLiteral("TRADER1_default")).Port, 9200);

    announce("TRADER1 10.0.0.5 12ab");
    // "12ab" is not a number, so the port is the TCP setting 9200 while the key keeps the text.
    EXPECT_EQ(node(QStringLiteral("TRADER1_12ab")).Port, 9200);
    // The port text is part of the key as received; keys match without case.
    announce("TRADER1 10.0.0.7 12AB");
    EXPECT_EQ(keys(), (QStringList { QStringLiteral("TRADER1_12ab"), QStringLiteral("TRADER1_default") }));
    EXPECT_EQ(node(QStringLiteral("TRADER1_12ab")).IP, QStringLiteral("10.0.0.7"));
}

TEST_F(NodeListTest, LocalIsThisComputerOnTheTcpPortAndKeepsItsFirstValue)
{
    const struct {
        const char* datagram;
        const char* key;
        bool local;
    } cases[] = {
        { "mypc 127.0.0.1 9123", "MYPC_9123", true },
        { "MYPC 127.0.0.1", "MYPC_default", true },
        { "MYPC 127.0.0.1 9124", "MYPC_9124", false },
        { "OTHER 10.0.0.1 9123", "OTHER_9123", false },
    };
    for (const auto& c : cases) {
        announce(c.datagram);
        EXPECT_EQ(node(QString::fromLatin1(c.key)).Local, c.local) << c.datagram;
    }
    settings.SetTcpPort(9124);
    announce("MYPC 127.0.0.1 9123");
    announce("MYPC 127.0.0.1 9124");
    // After the TCP port moves to 9124, neither node changes its flag: MYPC_9123 stays local and
    // MYPC_9124 stays not local.
    EXPECT_TRUE(node(QStringLiteral("MYPC_9123")).Local);
    EXPECT_FALSE(node(QStringLiteral("MYPC_9124")).Local);
}

TEST_F(NodeListTest, NamelessAnnouncementIsNeverLocal)
{
    localName.clear(); // the computer's name could not be read
    // A single word is the address, so the name is empty, the key is "_default", and an empty name
    // matches no computer name.
    announce("10.0.0.9");
    EXPECT_EQ(keys(), QStringList { QStringLiteral("_default") });
    EXPECT_FALSE(node(QStringLiteral("_default")).Local);
}

TEST_F(NodeListTest, KeysAreSortedWithoutRegardToCaseAndFieldsTrimmed)
{
    nodes.RegisterNode(QStringLiteral("c"), QStringLiteral("1"), QStringLiteral("1"));
    // Names and addresses are trimmed of blanks, tabs and CR LF before use, so " a\t" keys as
    // "A_1".
    nodes.RegisterNode(QStringLiteral(" a\t"), QStringLiteral(" 10.0.0.1\r\n"), QStringLiteral("1"));
    nodes.RegisterNode(QStringLiteral("B"), QStringLiteral("2"), QStringLiteral("1"));
    EXPECT_EQ(keys(), (QStringList { QStringLiteral("A_1"), QStringLiteral("B_1"), QStringLiteral("C_1") }));
    EXPECT_EQ(node(QStringLiteral("A_1")).IP, QStringLiteral("10.0.0.1"));
}
