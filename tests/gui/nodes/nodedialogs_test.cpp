/*
 * Exercises the node dialogs: Network Setup's port editing, Grid Computing's choice of computers,
 * the Add Custom node form with its asynchronous host lookup, and the Debug Window's chart
 * synchronisation. Forms are built on real settings, node list and selection objects and driven by
 * clicks. A TasScriptedMessageDialog records each message it is asked to show, and the tests read
 * those records and the grid columns back. The Debug Window tests start a node process, take a
 * chart snapshot through the local node access, and then connect to the node to see whether the
 * chart arrived.
 */
#include "gui/nodes/addcustomnodeform.h"
#include "gui/nodes/debugwindowform.h"
#include "gui/nodes/distributedoptimizationsetupform.h"
#include "gui/nodes/networksetupform.h"
#include "host/discovery/networksettings.h"
#include "host/discovery/nodelist.h"
#include "host/discovery/nodelistener.h"
#include "host/discovery/nodeselection.h"
#include "host/quorvantaconnector.h"
#include "run/optimizersession.h"
#include "tests/e2e/processes.h"
#include "tests/gui/support/modal.h"
#include "tests/gui/support/printers.h"
#include "tests/gui/support/silentnode.h"
#include "tests/support/screenshots.h"
#include "tests/support/testsupport.h"
#include "threads/asyncwait.h"
#include "threads/schedule.h"
#include "ui/scriptedmessagedialog.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Finds a named child widget of the given type. When it is absent, it records a non-fatal failure
// naming it and still returns nullptr, so callers that dereference the result must check it first.
template <typename T>
T* child(QWidget& parent, const char* name)
{
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Texts of the messages the scripted dialog has recorded, in the order they were raised.
QStringList messages(const TasScriptedMessageDialog& dialog)
{
    QStringList texts;
    for (const auto& question : dialog.Questions())
        texts.append(question.Text);
    return texts;
}

// Display text of one column of a grid's model, top to bottom.
QStringList column(const QTableView& grid, int column = 0)
{
    QStringList texts;
    for (int row = 0; row < grid.model()->rowCount(); ++row)
        texts.append(grid.model()->index(row, column).data().toString());
    return texts;
}

// Node names in list order, so node lists can be compared as strings.
QStringList keys(const QList<TasNetworkNodeInfo>& nodes)
{
    QStringList texts;
    for (const TasNetworkNodeInfo& node : nodes)
        texts.append(node.Name);
    return texts;
}

// ---- Network Setup -------------------------------------------------------

TEST(NetworkSetupForm, AppliesValidPortsAndPutsTheFocusOnTheFirstBadOne)
{
    // Each case gives the texts typed into the UDP and TCP fields, the expected message, the field
    // that should get focus (nullptr when both are valid), and the ports the settings should hold
    // after OK.
    struct Case {
        const char* Name;
        QString Udp;
        QString Tcp;
        QString Message;
        const char* Focus;
        int UdpAfter;
        int TcpAfter;
    };
    // The defaults are 9234 for UDP and 9123 for TCP. Surrounding spaces are accepted, as in "
    // 9300 ". When both fields are bad, only the UDP message is shown and UDP gets focus. Any bad
    // field leaves both ports unchanged, not only the bad one.
    const QList<Case> cases = {
        {"both valid", " 9300 ", "9400", "", nullptr, 9300, 9400},
        {"UDP zero, TCP not a number: UDP only", "0", "x", "UDP Port setting incorrect", "Edit_UDP", 9234, 9123},
        {"TCP negative", "9300", "-5", "TCP Port setting incorrect", "Edit_TCP", 9234, 9123},
        {"TCP above 65535", "9300", "70000", "TCP Port setting incorrect", "Edit_TCP", 9234, 9123},
        {"UDP empty", "", "9400", "UDP Port setting incorrect", "Edit_UDP", 9234, 9123},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        // Fresh settings, node list and listener for each case, so every case starts from the
        // default ports.
        TasNetworkSettings settings;
        TasNodeList nodes(settings);
        // A schedule whose callback does nothing; the listener needs one to be built.
        TasSchedule schedule([](const QPointer<QObject>&, quint32, int) {});
        TasNodeListener listener(nodes, &schedule);
        // The listener starts on the settings' UDP port. It is expected to move to the new UDP
        // port after an accepted OK and to stay put after a refusal.
        listener.SetListenPort(settings.UdpPort());
        TasScriptedMessageDialog dialog;
        TNetworkSetupForm form(settings, &listener, dialog);
        form.show();
        QLineEdit* udp = child<QLineEdit>(form, "Edit_UDP");
        QLineEdit* tcp = child<QLineEdit>(form, "Edit_TCP");
        ASSERT_TRUE(udp && tcp);
        EXPECT_EQ(udp->text(), "9234");
        EXPECT_EQ(tcp->text(), "9123");
        udp->setText(test.Udp);
        tcp->setText(test.Tcp);
        child<QPushButton>(form, "BB_OK")->click();

        EXPECT_EQ(settings.UdpPort(), test.UdpAfter);
        EXPECT_EQ(settings.TcpPort(), test.TcpAfter);
        EXPECT_EQ(listener.ListenPort(), test.UdpAfter);
        if (!test.Focus) {
            EXPECT_TRUE(dialog.Questions().isEmpty());
            EXPECT_FALSE(form.isVisible());
            EXPECT_EQ(form.result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(messages(dialog), QStringList{test.Message});
        EXPECT_EQ(dialog.Questions().first().Type, MessageType::Error);
        // A refusal is an error with a Retry button, and the form stays open.
        EXPECT_EQ(dialog.Questions().first().Buttons, MessageButton::Retry);
        EXPECT_TRUE(form.isVisible());
        ASSERT_NE(form.focusWidget(), nullptr);
        EXPECT_EQ(form.focusWidget()->objectName(), test.Focus);
        // The focused field should have all its text selected, so the user can retype it straight
        // away.
        auto* failed = static_cast<QLineEdit*>(form.focusWidget());
        EXPECT_EQ(failed->selectedText(), failed->text());
    }
}

TEST(NetworkSetupForm, CancelChangesNothingAndTheNextShowHasTheCurrentPorts)
{
    TasNetworkSettings settings;
    TasScriptedMessageDialog dialog;
    // A null listener: the form is expected to work without one.
    TNetworkSetupForm form(settings, nullptr, dialog);
    form.show();
    child<QLineEdit>(form, "Edit_UDP")->setText("1");
    child<QLineEdit>(form, "Edit_TCP")->setText("2");
    pmtest::saveScreenshot(&form, "network_setup");
    child<QPushButton>(form, "BB_Cancel")->click();
    EXPECT_EQ(settings.UdpPort(), 9234);
    EXPECT_EQ(settings.TcpPort(), 9123);

    // Each show is expected to reload the fields from the settings, so a change made between shows
    // appears.
    settings.SetTcpPort(9500);
    form.show();
    EXPECT_EQ(child<QLineEdit>(form, "Edit_UDP")->text(), "9234");
    EXPECT_EQ(child<QLineEdit>(form, "Edit_TCP")->text(), "9500");
}

// ---- Grid Computing ------------------------------------------------------

class GridComputing : public ::testing::Test {
protected:
    // Node keys join the name and the port with an underscore; ALPHA on 9200 becomes ALPHA_9200.
    // MYPC matches the name the node list below is given for this computer.
    GridComputing()
    {
        // This computer's own Quorvanta is heard too; it never shows.
        Nodes.RegisterNode("MYPC", "127.0.0.1", "9123");
        Nodes.RegisterNode("TRADER2", "10.0.0.2", "9123");
        Nodes.RegisterNode("ALPHA", "10.0.0.9", "9200");
    }

    // Makes the row's first cell current, which is what Add and Delete act on.
    void SelectRow(QTableView* grid, int row) { grid->setCurrentIndex(grid->model()->index(row, 0)); }
    void DoubleClickRow(QTableView* grid, int row)
    {
        // Clicks the centre of the row's first cell.
        const QRect cell = grid->visualRect(grid->model()->index(row, 0));
        // As the system delivers one: press, release, double-click, release.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }

    TasNetworkSettings Settings;
    TasNodeList Nodes{Settings, [] { return QStringLiteral("MYPC"); }};
    TasNodeSelection Selection{Nodes};
    TasScriptedMessageDialog Dialog;
    // The last lambda gives the default port that the Add Custom form shows, 9555 here.
    TDistributedOptimizationSetupForm Form{Selection, Dialog, [] { return 9555; }};
};

TEST_F(GridComputing, EverythingButEnableOkAndCancelFollowsTheEnableBox)
{
    Form.show();
    // These widgets should be enabled only while CB_Enable is checked. CB_Enable itself, OK and
    // Cancel stay enabled throughout.
    const char* followers[] = {"RB_Local_UseInOptimization", "RB_Local_ExcludeFromOptimization", "RB_AllComputers",
                               "RB_SelectedComputers", "Grid_NetworkComputers", "Grid_Selected",
                               "Label_NetworkComputers", "Label_Selected", "Button_RefreshList", "Button_Add",
                               "Button_Delete", "Button_ClearAll", "Button_AddCustom"};
    QCheckBox* enable = child<QCheckBox>(Form, "CB_Enable");
    ASSERT_NE(enable, nullptr);
    EXPECT_FALSE(enable->isChecked());
    // The box starts unchecked, then is checked and unchecked again, clicked only when its state
    // must change. Selection.IsEnabled is expected to follow it each time.
    for (bool on : {false, true, false}) {
        SCOPED_TRACE(on ? "enabled" : "disabled");
        if (enable->isChecked() != on)
            enable->click();
        EXPECT_EQ(Selection.IsEnabled(), on);
        for (const char* name : followers)
            EXPECT_EQ(child<QWidget>(Form, name)->isEnabled(), on) << name;
        EXPECT_TRUE(enable->isEnabled());
        EXPECT_TRUE(child<QWidget>(Form, "BB_OK")->isEnabled());
        EXPECT_TRUE(child<QWidget>(Form, "BB_Cancel")->isEnabled());
    }
}

TEST_F(GridComputing, BuildsTheSelectionTheRunWillUse)
{
    Form.show();
    child<QCheckBox>(Form, "CB_Enable")->click();
    auto* visible = child<QTableView>(Form, "Grid_NetworkComputers");
    auto* selected = child<QTableView>(Form, "Grid_Selected");
    ASSERT_TRUE(visible && selected);
    // The testers check that both grid models keep to Qt's model rules while rows are added and
    // removed.
    QAbstractItemModelTester visibleTester(visible->model());
    QAbstractItemModelTester selectedTester(selected->model());
    // Nodes are listed in key order, not in the order they were registered, with the IP address in
    // column 1.
    EXPECT_EQ(column(*visible), (QStringList{"ALPHA_9200", "TRADER2_9123"}));
    EXPECT_EQ(column(*visible, 1), (QStringList{"10.0.0.9", "10.0.0.2"}));

    // TRADER2 by the button, ALPHA by a double-click, TRADER2 once more.
    SelectRow(visible, 1);
    child<QPushButton>(Form, "Button_Add")->click();
    DoubleClickRow(visible, 0);
    SelectRow(visible, 1);
    child<QPushButton>(Form, "Button_Add")->click();
    // Adding TRADER2 a second time leaves a single entry, so each node appears once in the order
    // it was first added.
    EXPECT_EQ(column(*selected), (QStringList{"TRADER2_9123", "ALPHA_9200"}));

    child<QRadioButton>(Form, "RB_SelectedComputers")->click();
    child<QRadioButton>(Form, "RB_Local_ExcludeFromOptimization")->click();
    // With Selected Computers, the run nodes are exactly the selected list in its order. Excluding
    // the local computer turns UseLocalNode off.
    EXPECT_EQ(keys(Selection.GetRunNodes()), (QStringList{"TRADER2_9123", "ALPHA_9200"}));
    EXPECT_FALSE(Selection.UseLocalNode());
    pmtest::saveScreenshot(&Form, "grid_computing");

    SelectRow(selected, 0);
    // Delete removes the current row, and a double-click in the selected grid removes that row as
    // well.
    child<QPushButton>(Form, "Button_Delete")->click();
    EXPECT_EQ(column(*selected), QStringList{"ALPHA_9200"});
    DoubleClickRow(selected, 0);
    EXPECT_TRUE(column(*selected).isEmpty());

    // With All Computers, the run nodes are every node heard, MYPC included, in key order.
    child<QRadioButton>(Form, "RB_AllComputers")->click();
    // The local node's own announcement is visible to the run but joins it
    // as the local node only, which the run controller sees to.
    EXPECT_EQ(keys(Selection.GetRunNodes()), (QStringList{"ALPHA_9200", "MYPC_9123", "TRADER2_9123"}));
}

TEST_F(GridComputing, ClearAllAsksAndRefreshShowsNodesHeardSince)
{
    Form.show();
    child<QCheckBox>(Form, "CB_Enable")->click();
    auto* visible = child<QTableView>(Form, "Grid_NetworkComputers");
    auto* selected = child<QTableView>(Form, "Grid_Selected");
    SelectRow(visible, 0);
    child<QPushButton>(Form, "Button_Add")->click();
    ASSERT_EQ(column(*selected).size(), 1);

    // The scripted answers decide the outcome: No keeps the selection and Yes clears it. Both
    // clicks ask the same question.
    Dialog.Answer(MessageResult::No);
    child<QPushButton>(Form, "Button_ClearAll")->click();
    EXPECT_EQ(column(*selected).size(), 1);
    Dialog.Answer(MessageResult::Yes);
    child<QPushButton>(Form, "Button_ClearAll")->click();
    EXPECT_TRUE(column(*selected).isEmpty());
    EXPECT_EQ(messages(Dialog), QStringList(2, "Clear all selected computers. Continue?"));

    // An empty port string shows as "default" in the key (BETA_default). The visible grid does not
    // change until Refresh is clicked.
    Nodes.RegisterNode("BETA", "10.0.0.5", "");
    EXPECT_EQ(column(*visible).size(), 2);
    // Row 1 is TRADER2. Refresh inserts BETA ahead of it, so TRADER2 moves to row 2 and is
    // expected to stay current.
    SelectRow(visible, 1);
    child<QPushButton>(Form, "Button_RefreshList")->click();
    EXPECT_EQ(column(*visible), (QStringList{"ALPHA_9200", "BETA_default", "TRADER2_9123"}));
    // The node that was current stays current.
    EXPECT_EQ(visible->currentIndex().row(), 2);
}

TEST_F(GridComputing, AddCustomRefusesABadAddressAndSelectsTheNodeEntered)
{
    Form.show();
    child<QCheckBox>(Form, "CB_Enable")->click();
    // These are filled inside the modal callback and checked once the form has closed.
    QString portShown;
    QStringList refusals;
    bool stayedOpen = false;
    // The callback first tries an address with an octet above 255 and expects a refusal, with
    // focus on the address field and the form still open. It then corrects the address, types a
    // port and confirms.
    WhenModalShows<TAddCustomNodeForm>([&](TAddCustomNodeForm& custom) {
        portShown = child<QLineEdit>(custom, "Edit_NodePort")->text();
        child<QLineEdit>(custom, "Edit_NodeName")->setText("lab");
        child<QLineEdit>(custom, "Edit_NodeAddress")->setText("10.0.0.300");
        child<QPushButton>(custom, "BB_OK")->click();
        refusals = messages(Dialog);
        stayedOpen = custom.isVisible();
        EXPECT_EQ(custom.focusWidget(), child<QLineEdit>(custom, "Edit_NodeAddress"));
        child<QLineEdit>(custom, "Edit_NodeAddress")->setText("10.0.0.30");
        child<QLineEdit>(custom, "Edit_NodePort")->setText("9124");
        pmtest::saveScreenshot(&custom, "grid_computing_add_custom");
        child<QPushButton>(custom, "BB_OK")->click();
    });
    child<QPushButton>(Form, "Button_AddCustom")->click();

    // The port field starts with the default port the form was given, 9555.
    EXPECT_EQ(portShown, "9555");
    EXPECT_EQ(refusals, QStringList{"\"10.0.0.300\" is not a valid IPv4 address."});
    EXPECT_TRUE(stayedOpen);
    auto* visible = child<QTableView>(Form, "Grid_NetworkComputers");
    auto* selected = child<QTableView>(Form, "Grid_Selected");
    // Names are upper-cased, so "lab" on port 9124 becomes LAB_9124. It is added to the visible
    // list and selected at once.
    EXPECT_TRUE(column(*visible).contains("LAB_9124"));
    EXPECT_EQ(column(*selected), QStringList{"LAB_9124"});
    EXPECT_EQ(column(*selected, 1), QStringList{"10.0.0.30"});
    // A node entered by hand outlives a refresh of the nodes heard.
    child<QPushButton>(Form, "Button_RefreshList")->click();
    EXPECT_TRUE(column(*visible).contains("LAB_9124"));
    // The selected node carries the port that was typed, 9124, not the default.
    const QList<TasNetworkNodeInfo> run = Selection.SelectedNodes();
    ASSERT_EQ(run.size(), 1);
    EXPECT_EQ(run.first().Port, 9124);
}

TEST_F(GridComputing, AddCustomResolvesAHostNameWithoutBlocking)
{
    // Names resolve after the event loop turns, as a real lookup does.
    QStringList asked;
    // The resolver's callbacks are stored and called later by the test, so each lookup finishes
    // only when the test chooses.
    QList<std::function<void(const QList<QHostAddress>&)>> pending;
    Form.AddCustomForm().SetResolver(
        [&](const QString& host, std::function<void(const QList<QHostAddress>&)> done) {
            asked.append(host);
            pending.append(done);
        });
    Form.show();
    child<QCheckBox>(Form, "CB_Enable")->click();
    QStringList refusals;
    QString busyText;
    bool okWhileBusy = true;
    WhenModalShows<TAddCustomNodeForm>([&](TAddCustomNodeForm& custom) {
        child<QLineEdit>(custom, "Edit_NodeName")->setText("far");
        child<QLineEdit>(custom, "Edit_NodeAddress")->setText("nowhere.lan");
        child<QPushButton>(custom, "BB_OK")->click();
        EXPECT_TRUE(custom.IsResolving());
        // Answering the first lookup with no addresses counts as a failed resolution. A message
        // names the host, and the form stays open.
        pending.takeFirst()({});
        refusals = messages(Dialog);
        EXPECT_TRUE(custom.isVisible());

        child<QLineEdit>(custom, "Edit_NodeAddress")->setText("trader8.lan");
        child<QPushButton>(custom, "BB_OK")->click();
        busyText = child<QLabel>(custom, "Label_Status")->text();
        // While the second lookup is pending, OK is disabled and the status label names the host.
        okWhileBusy = child<QPushButton>(custom, "BB_OK")->isEnabled();
        pmtest::saveScreenshot(&custom, "grid_computing_add_custom_resolving");
        pending.takeFirst()({QHostAddress(QStringLiteral("fe80::8")), QHostAddress(QStringLiteral("192.168.5.8"))});
    });
    child<QPushButton>(Form, "Button_AddCustom")->click();

    EXPECT_EQ(asked, (QStringList{"nowhere.lan", "trader8.lan"}));
    EXPECT_EQ(refusals, QStringList{"The host name \"nowhere.lan\" could not be resolved."});
    EXPECT_EQ(busyText, "Resolving trader8.lan ...");
    EXPECT_FALSE(okWhileBusy);
    auto* selected = child<QTableView>(Form, "Grid_Selected");
    EXPECT_EQ(column(*selected), QStringList{"FAR_9555"});
    EXPECT_EQ(column(*selected, 1), QStringList{"192.168.5.8"});
}

TEST_F(GridComputing, AnAnswerArrivingAfterCancelIsIgnored)
{
    // Holds the lookup's callback so it can be called after the form has been cancelled.
    std::function<void(const QList<QHostAddress>&)> late;
    Form.AddCustomForm().SetResolver(
        [&](const QString&, std::function<void(const QList<QHostAddress>&)> done) { late = done; });
    Form.show();
    child<QCheckBox>(Form, "CB_Enable")->click();
    WhenModalShows<TAddCustomNodeForm>([&](TAddCustomNodeForm& custom) {
        child<QLineEdit>(custom, "Edit_NodeName")->setText("slow");
        child<QLineEdit>(custom, "Edit_NodeAddress")->setText("slow.lan");
        child<QPushButton>(custom, "BB_OK")->click();
        child<QPushButton>(custom, "BB_Cancel")->click();
    });
    child<QPushButton>(Form, "Button_AddCustom")->click();
    ASSERT_TRUE(late);
    // A late answer after Cancel must add no node, raise no message and leave the form not
    // resolving.
    late({QHostAddress(QStringLiteral("192.168.5.9"))});
    EXPECT_TRUE(Selection.SelectedNodes().isEmpty());
    EXPECT_TRUE(Dialog.Questions().isEmpty());
    EXPECT_FALSE(Form.AddCustomForm().IsResolving());
}

// ---- Debug Window --------------------------------------------------------

class DebugWindowOnNode : public ::testing::Test {
protected:
    // Starts a node process on the selector workspace. The local node access is pointed at that
    // process's port, and its waits are capped at 50 ms.
    DebugWindowOnNode()
        : Node({"--workspace", pmtest::sourceDir() + "/tests/gui/chart/selector.workspace"})
        , Connector(TasHostTimeouts{200, 2000, 2000})
    {
        Access.Connector = &Connector;
        // The port is read when it is needed, after the node has started.
        Access.TcpPort = [this] { return Node.Port(); };
        // The node opens a chart at once; the fixed pauses need not be long.
        Access.Wait = [](int ms) { return TasAsync::Sleep(std::min(ms, 50)); };
        Access.TickCount = &TasOptimizerSession::TickCount;
        // Now always returns the same TDateTime.
        Access.Now = [] { return TDateTime(45000.5); };
        Access.Dialog = &Dialog;
    }

    // Connects to the node again and asks whether the chart exists and, if it does, how many
    // indicators it has, blocking on each coroutine in turn. The result is false when a call fails
    // or the chart is missing.
    bool NodeHasChart(const QString& chart, int& indicators)
    {
        std::unique_ptr<TasHostConnection> connection = QCoro::waitFor(Connector.Connect("127.0.0.1", Node.Port()));
        bool exists = false;
        return QCoro::waitFor(connection->ChartExists(chart, exists)) && exists
            && QCoro::waitFor(connection->ChartIndicatorCount(chart, indicators));
    }

    e2e::NodeProcess Node;
    TasQuorvantaConnector Connector;
    TasScriptedMessageDialog Dialog;
    TasLocalNodeAccess Access;
    TasNetworkSettings Settings;
    TasNodeList Nodes{Settings, [] { return QStringLiteral("MYPC"); }};
    TasNodeSelection Selection{Nodes};
};

TEST_F(DebugWindowOnNode, SyncChartCopiesTheSnapshotToTheNamedNode)
{
    // On a failed start, the node's log is printed to help find the cause.
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    TasChartSnapshot snapshot;
    ASSERT_TRUE(QCoro::waitFor(TasSnapshotOperations(Access).TakeSnapshot(snapshot, "Mixed Systems")));
    // The node is entered by hand on its own port; the TCP port setting
    // points elsewhere.
    ASSERT_TRUE(Selection.AddCustom("remote", "127.0.0.1", Node.Port()));
    // A copy of the access whose TCP port is 9, so the sync is seen to use the custom node's own
    // port rather than the setting.
    TasLocalNodeAccess elsewhere = Access;
    elsewhere.TcpPort = [] { return 9; };
    const TasNodeChartSync sync(Selection, elsewhere, [] { return QStringLiteral("MYPC"); });
    // The window reads the snapshot and the chart name through lambdas when it needs them.
    TDebugWindowForm window(sync, [&snapshot] { return &snapshot; }, [] { return QStringLiteral("Mixed Systems"); });
    window.ShowDebugWindow(nullptr);
    EXPECT_EQ(child<QLineEdit>(window, "Edit_Chart")->text(), "Mixed Systems");
    // The spaces around the typed node ID are expected to be ignored.
    child<QLineEdit>(window, "Edit_NodeID")->setText(QStringLiteral(" remote_%1 ").arg(Node.Port()));
    child<QPushButton>(window, "Button_SyncChart")->click();
    // The sync runs asynchronously, so the test waits up to 20 seconds for it to finish.
    ASSERT_TRUE(WaitUntil([&window] { return !window.IsSynchronizing(); }, 20000));

    EXPECT_EQ(window.LastResult(), TasNodeChartSync::Result::Synchronized);
    EXPECT_TRUE(Dialog.Questions().isEmpty());
    EXPECT_EQ(child<QLabel>(window, "Label_Status")->text(), "The node's chart was synchronized.");
    EXPECT_TRUE(child<QPushButton>(window, "Button_SyncChart")->isEnabled());
    pmtest::saveScreenshot(&window, "debug_window");
    int indicators = 0;
    // On the node, the chart is named with the local computer's name between double underscores
    // before the chart name, and all 4 indicators arrive.
    EXPECT_TRUE(NodeHasChart("__MYPC__Mixed Systems", indicators));
    EXPECT_EQ(indicators, 4);
}

TEST_F(DebugWindowOnNode, TellsWhyNothingWasSent)
{
    ASSERT_TRUE(Node.Started()) << Node.Log().toStdString();
    ASSERT_TRUE(Selection.AddCustom("remote", "127.0.0.1", Node.Port()));
    TasChartSnapshot snapshot;
    // current starts null, so the first sync has no snapshot to send.
    const TasChartSnapshot* current = nullptr;
    const TasNodeChartSync sync(Selection, Access, [] { return QStringLiteral("MYPC"); });
    TDebugWindowForm window(sync, [&current] { return current; }, [] { return QString(); });
    window.ShowDebugWindow(nullptr);
    child<QLineEdit>(window, "Edit_Chart")->setText("Mixed Systems");

    child<QLineEdit>(window, "Edit_NodeID")->setText(QStringLiteral("remote_%1").arg(Node.Port()));
    child<QPushButton>(window, "Button_SyncChart")->click();
    ASSERT_TRUE(WaitUntil([&window] { return !window.IsSynchronizing(); }, 20000));
    EXPECT_EQ(window.LastResult(), TasNodeChartSync::Result::NoSnapshot);

    ASSERT_TRUE(QCoro::waitFor(TasSnapshotOperations(Access).TakeSnapshot(snapshot, "Mixed Systems")));
    current = &snapshot;
    // A key that no node in the selection has is expected to give NodeNotResolved.
    child<QLineEdit>(window, "Edit_NodeID")->setText("TRADER9_9123");
    child<QPushButton>(window, "Button_SyncChart")->click();
    ASSERT_TRUE(WaitUntil([&window] { return !window.IsSynchronizing(); }, 20000));
    EXPECT_EQ(window.LastResult(), TasNodeChartSync::Result::NodeNotResolved);

    // Each refusal raises one message, in the order the attempts were made.
    EXPECT_EQ(messages(Dialog), (QStringList{"No snapshot available", "IP not resolved"}));
    int indicators = 0;
    // Neither attempt reached the node, so the chart is not there.
    EXPECT_FALSE(NodeHasChart("__MYPC__Mixed Systems", indicators));
}

// A debug window closed and deleted while its node has not answered: the
// exchange ends on its own, and the program is left as it was.
TEST(DebugWindowGone, TheExchangeEndsWithoutItsWindow)
{
    SilentNode silent("CHARTEXISTS", 1500);
    e2e::NodeProcess& node = silent.Node;
    ASSERT_TRUE(node.Started()) << node.Log().toStdString();
    TasNetworkSettings settings;
    TasNodeList nodes{settings, [] { return QStringLiteral("MYPC"); }};
    TasNodeSelection selection{nodes};
    ASSERT_TRUE(selection.AddCustom("remote", "127.0.0.1", node.Port()));
    // The snapshot only needs Exists and one line for a sync to start.
    TasChartSnapshot snapshot;
    snapshot.Exists = true;
    snapshot.Lines = QStringList{"QuorvantaChart=1"};
    const TasNodeChartSync sync(selection, silent.Access, [] { return QStringLiteral("MYPC"); });

    auto window = std::make_unique<TDebugWindowForm>(
        sync, [&snapshot] { return &snapshot; }, [] { return QStringLiteral("Mixed Systems"); });
    window->ShowDebugWindow(nullptr);
    child<QLineEdit>(*window, "Edit_NodeID")->setText(QStringLiteral("remote_%1").arg(node.Port()));
    child<QPushButton>(*window, "Button_SyncChart")->click();
    // Right after the click the exchange is under way: the sync button is disabled and a busy
    // cursor is set.
    ASSERT_TRUE(window->IsSynchronizing());
    EXPECT_FALSE(child<QPushButton>(*window, "Button_SyncChart")->isEnabled());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    // The window is destroyed mid-exchange. The test then waits for the exchange to end by itself
    // and clear the cursor.
    window.reset();

    // The reply's time-out passes; the busy cursor goes with the exchange.
    EXPECT_TRUE(WaitUntil([] { return QApplication::overrideCursor() == nullptr; }, 10000));
    // The ended exchange raises no message, since its window is gone.
    EXPECT_TRUE(silent.Dialog.Questions().isEmpty());
}

} // namespace
