/*
 * Checks the node rules: the custom-node entry check and the address picked for a resolved host
 * name, the node table model, and chart sync to a chosen node. The chart-sync test builds a node
 * list, registers one node, refreshes a selection and adds a custom node. It then wires a local
 * node access whose connector only records targets, whose waits finish at once and whose dialog is
 * scripted. Each case then compares the sync result, the dialog texts and the recorded targets.
 */
#include "gui/nodes/customnodeentry.h"
#include "gui/nodes/nodechartsync.h"
#include "gui/nodes/nodetablemodel.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodeselection.h"
#include "tests/gui/support/printers.h"
#include "tests/gui/support/nullhostconnection.h"
#include "ui/scriptedmessagedialog.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

namespace {

using Field = TasCustomNodeEntry::Field;
using Kind = TasCustomNodeEntry::AddressKind;

// The check stops at the first field that fails, in the order name, address, port; "name with a
// tab" fails on the name even though its address and port are empty.
TEST(CustomNodeEntry, ChecksNameAddressAndPortInThatOrder)
{
    struct Case {
        const char* Name;
        QString Node;
        QString Address;
        QString Port;
        Field Failed;
        Kind AddressKind;
        QString Stored;
        QString Message;
    };
    const QString blank = QStringLiteral("A node name cannot contain blanks.");
    const QString badPort = QStringLiteral("The port must be a whole number from 1 to 65535.");
    const QList<Case> cases = {
        {"IPv4 address", "trader2", " 10.0.0.7 ", "9124", Field::None, Kind::IPv4, "10.0.0.7", ""},
        {"leading zeros dropped", "T", "010.000.0.07", "1", Field::None, Kind::IPv4, "10.0.0.7", ""},
        {"highest port", "T", "10.0.0.7", " 65535 ", Field::None, Kind::IPv4, "10.0.0.7", ""},
        {"host name", "T", "trader-2.example.com", "9123", Field::None, Kind::HostName, "trader-2.example.com", ""},
        {"host name with root dot", "T", "trader2.lan.", "9123", Field::None, Kind::HostName, "trader2.lan.", ""},
        {"single label host", "T", "localhost", "9123", Field::None, Kind::HostName, "localhost", ""},
        {"underscore as in Windows names", "T", "trader_2", "9123", Field::None, Kind::HostName, "trader_2", ""},
        {"no name", "  ", "10.0.0.7", "9123", Field::Name, Kind::Invalid, "", "Enter a name for the node."},
        {"name with a blank", "my node", "10.0.0.7", "9123", Field::Name, Kind::Invalid, "", blank},
        {"name with a tab", "my\tnode", "", "", Field::Name, Kind::Invalid, "", blank},
        {"no address", "T", " ", "9123", Field::Address, Kind::Invalid, "",
         "Enter the node's IPv4 address or host name."},
        {"octet above 255", "T", "10.0.0.256", "9123", Field::Address, Kind::Invalid, "",
         "\"10.0.0.256\" is not a valid IPv4 address."},
        {"three octets", "T", "10.0.7", "9123", Field::Address, Kind::Invalid, "",
         "\"10.0.7\" is not a valid IPv4 address."},
        {"empty octet", "T", "10..0.7", "9123", Field::Address, Kind::Invalid, "",
         "\"10..0.7\" is not a valid IPv4 address."},
        {"four digits", "T", "10.0.0.0007", "9123", Field::Address, Kind::Invalid, "",
         "\"10.0.0.0007\" is not a valid IPv4 address."},
        {"IPv6 address", "T", "::1", "9123", Field::Address, Kind::Invalid, "",
         "\"::1\" is neither an IPv4 address nor a host name."},
        {"address and port", "T", "10.0.0.7:9123", "9123", Field::Address, Kind::Invalid, "",
         "\"10.0.0.7:9123\" is neither an IPv4 address nor a host name."},
        {"URL", "T", "http://trader2", "9123", Field::Address, Kind::Invalid, "",
         "\"http://trader2\" is neither an IPv4 address nor a host name."},
        {"label starting with a hyphen", "T", "-trader.lan", "9123", Field::Address, Kind::Invalid, "",
         "\"-trader.lan\" is neither an IPv4 address nor a host name."},
        {"label of 64 characters", "T", QString(64, QLatin1Char('a')) + ".lan", "9123", Field::Address,
         Kind::Invalid, "", "\"" + QString(64, QLatin1Char('a')) + ".lan\" is neither an IPv4 address nor a host name."},
        {"port 0", "T", "10.0.0.7", "0", Field::Port, Kind::IPv4, "10.0.0.7", badPort},
        {"port 65536", "T", "10.0.0.7", "65536", Field::Port, Kind::IPv4, "10.0.0.7", badPort},
        {"port not a number", "T", "10.0.0.7", "91a", Field::Port, Kind::IPv4, "10.0.0.7", badPort},
        {"no port", "T", "10.0.0.7", "", Field::Port, Kind::IPv4, "10.0.0.7", badPort},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const TasCustomNodeEntry::Check check = TasCustomNodeEntry::CheckEntries(test.Node, test.Address, test.Port);
        EXPECT_EQ(check.Failed, test.Failed);
        EXPECT_EQ(check.Message, test.Message);
        EXPECT_EQ(check.Kind, test.AddressKind);
        EXPECT_EQ(check.Address, test.Stored);
        // Only a check that passes with a host name needs resolving; an IPv4 address is used as
        // given.
        EXPECT_EQ(check.NeedsResolving(), test.Failed == Field::None && test.AddressKind == Kind::HostName);
    }
}

// The IPv6 link-local entry is skipped in favour of the first IPv4 address in list order. When no
// IPv4 entry exists, the IPv6 address comes back as text, and an empty list gives a null string.
TEST(CustomNodeEntry, AResolvedNameStandsForItsFirstIPv4Address)
{
    const QHostAddress v6(QStringLiteral("fe80::1"));
    const QHostAddress first(QStringLiteral("192.168.1.20"));
    const QHostAddress second(QStringLiteral("192.168.1.21"));
    EXPECT_EQ(TasCustomNodeEntry::PickAddress({v6, first, second}), "192.168.1.20");
    EXPECT_EQ(TasCustomNodeEntry::PickAddress({v6}), "fe80::1");
    EXPECT_EQ(TasCustomNodeEntry::PickAddress({}), QString());
}

// The key goes into Name, which the model shows in its Name column and matches in RowOfKey.
TasNetworkNodeInfo node(const char* key, const char* ip, int port)
{
    TasNetworkNodeInfo info;
    info.Name = QString::fromLatin1(key);
    info.IP = QString::fromLatin1(ip);
    info.Port = port;
    return info;
}

TEST(NodeTableModel, ShowsKeyAndAddressAndFindsRowsByKey)
{
    TasNodeTableModel model;
    // In Fatal mode the tester checks the model's invariants on every change, so SetNodes must
    // signal its row changes correctly or the test aborts.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    model.SetNodes({node("ALPHA_9123", "10.0.0.1", 9123), node("BETA_9200", "10.0.0.2", 9200)});
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(TasNodeTableModel::NameColumn, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(model.headerData(TasNodeTableModel::IPColumn, Qt::Horizontal).toString(), "IP");
    EXPECT_EQ(model.index(1, TasNodeTableModel::NameColumn).data().toString(), "BETA_9200");
    EXPECT_EQ(model.index(1, TasNodeTableModel::IPColumn).data().toString(), "10.0.0.2");
    // The port has no column of its own; it is read through PortRole on the IP column's index.
    EXPECT_EQ(model.index(1, TasNodeTableModel::IPColumn).data(TasNodeTableModel::PortRole).toInt(), 9200);
    // RowOfKey matches regardless of case and gives -1 for an unknown key. Key gives an empty
    // string for rows out of range on either side.
    EXPECT_EQ(model.RowOfKey("beta_9200"), 1);
    EXPECT_EQ(model.RowOfKey("GAMMA_9123"), -1);
    EXPECT_EQ(model.Key(0), "ALPHA_9123");
    EXPECT_EQ(model.Key(2), QString());
    EXPECT_EQ(model.Key(-1), QString());
    model.SetNodes({});
    EXPECT_EQ(model.rowCount(), 0);
}

// Records where connections go; every command fails.
class RecordingConnector final : public TasHostConnector {
public:
    // Holds one "address:port" entry per Connect call, in call order.
    QStringList Targets;
    // Connecting always succeeds with a NullHostConnection, so any case that reaches a node goes
    // on to send commands and ends in R::Failed.
    QCoro::Task<std::unique_ptr<TasHostConnection>> Connect(const QString& address, int port) override
    {
        Targets.append(address + QLatin1Char(':') + QString::number(port));
        co_return std::unique_ptr<TasHostConnection>(std::make_unique<NullHostConnection>());
    }
};

// Keys are trimmed and matched regardless of case, and the port comes from the node's own entry
// (9200, 9300), not the local TcpPort of 9123. An unknown key and a missing snapshot each end with
// one message and no connection attempt.
TEST(NodeChartSync, ReachesTheNamedNodeOnItsOwnPortOrTellsWhyNot)
{
    struct Case {
        const char* Name;
        QString Key;
        bool Snapshot;
        TasNodeChartSync::Result Result;
        QStringList Messages;
        QStringList Targets;
    };
    using R = TasNodeChartSync::Result;
    const QList<Case> cases = {
        {"announced port", " trader2_9200 ", true, R::Failed, {}, {"10.0.0.2:9200"}},
        {"custom node", "CUSTOM_9300", true, R::Failed, {}, {"10.0.0.3:9300"}},
        {"unknown node", "TRADER3_9123", true, R::NodeNotResolved, {"IP not resolved"}, {}},
        {"no snapshot", "TRADER2_9200", false, R::NoSnapshot, {"No snapshot available"}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        TasNetworkSettings settings;
        TasNodeList nodes(settings, [] { return QStringLiteral("MYPC"); });
        nodes.RegisterNode("TRADER2", "10.0.0.2", "9200");
        TasNodeSelection selection(nodes);
        selection.Refresh();
        ASSERT_TRUE(selection.AddCustom("custom", "10.0.0.3", 9300));
        RecordingConnector connector;
        TasScriptedMessageDialog dialog;
        TasLocalNodeAccess access;
        access.Connector = &connector;
        // Wait completes at once and TickCount stays at 0, so the sync runs without real delays.
        access.TcpPort = [] { return 9123; };
        access.Wait = [](int) -> QCoro::Task<> { co_return; };
        access.TickCount = [] { return quint64(0); };
        access.Dialog = &dialog;
        TasChartSnapshot snapshot;
        // A snapshot left at its defaults is the "no snapshot" case, which ends in R::NoSnapshot
        // before any node is contacted.
        if (test.Snapshot) {
            snapshot.Exists = true;
            snapshot.Lines = QStringList{"QuorvantaChart=1"};
        }
        const TasNodeChartSync sync(selection, access, [] { return QStringLiteral("MYPC"); });
        // waitFor runs the coroutine to its end, so the result and the recorded side effects are
        // final before they are compared.
        EXPECT_EQ(QCoro::waitFor(sync.SyncChart(test.Key, "Chart", snapshot)), test.Result);
        QStringList messages;
        for (const auto& question : dialog.Questions())
            messages.append(question.Text);
        EXPECT_EQ(messages, test.Messages);
        EXPECT_EQ(connector.Targets, test.Targets);
    }
}

} // namespace
