// A real quorvanta-node process on loopback, driven by the optimizer's own
// client through whole case cycles, with faults injected on request.
#include "host/quorvantatcpcommand.h"
#include "node/statisticscalculator.h"
#include "tests/support/await.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>

namespace {

// The chart every test drives, taken from the built-in workspace.
const QString maChart = QStringLiteral("SYN1 MA Cross");
// Passed as the window kind to every App* window call.
constexpr int chartKind = 4;

// Runs quorvanta-node for the lifetime of the object and kills it at the
// end, whatever the test did. The data directory is empty, so the node
// serves the built-in workspace on synthetic prices.
class NodeProcess {
public:
    // Starts the node on a free port with an empty data directory and any extra arguments, then
    // polls stderr every 50 ms. It returns after the ready line, after the process exits, or after
    // 15 s; Running tells which happened.
    explicit NodeProcess(const QStringList& extra = {})
    {
        m_port = pmtest::freeTcpPort();
        m_process.setProgram(pmtest::binPath(QStringLiteral("quorvanta-node")));
        m_process.setArguments(
            QStringList { QStringLiteral("--port"), QString::number(m_port), QStringLiteral("--data"), m_data.path() }
            + extra);
        // The channels are kept separate so that the log gathered from stderr holds only the
        // node's messages.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        while (
            !m_log.contains("listening on") && m_process.state() != QProcess::NotRunning && timer.elapsed() < 15000) {
            m_process.waitForReadyRead(50);
            m_log += m_process.readAllStandardError();
        }
    }

    // Kills a node still running and waits up to 5 s, so no process outlives the test, even after
    // a failed assertion.
    ~NodeProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Both the ready line and a live process are needed. A node that printed the line and then
    // died does not count as running.
    bool Running() const { return m_log.contains("listening on") && m_process.state() == QProcess::Running; }
    quint16 Port() const { return m_port; }
    const QByteArray& Log() const { return m_log; }

    // Returns the client once the open request has completed. The result is not checked here, so
    // tests that expect a refused open still get a client and test IsSessionOpen themselves.
    std::unique_ptr<TasQuorvantaTCPCommand> Connect(const TasHostTimeouts& timeouts = { 1000, 5000, 5000 }) const
    {
        auto client = std::make_unique<TasQuorvantaTCPCommand>(QStringLiteral("127.0.0.1"), m_port, timeouts);
        pmtest::Await(client->OpenSession());
        return client;
    }

private:
    // Declared before m_process, so the directory exists before the node is started in the
    // constructor.
    QTemporaryDir m_data;
    QProcess m_process;
    quint16 m_port = 0;
    // Stderr gathered while waiting for the ready line, printed when a test finds the node not
    // running.
    QByteArray m_log;
};

// Polls CHARTBUSY as the run does, with short pauses, for at most 20 s.
bool waitUntilIdle(TasHostConnection& node, const QString& chart)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 20000) {
        bool busy = true;
        // A failed CHARTBUSY request ends the wait with false rather than being taken as busy.
        if (!pmtest::Await(node.ChartBusy(chart, busy)))
            return false;
        if (!busy)
            return true;
        // Short pause between polls.
        QThread::msleep(10);
    }
    return false;
}

// Reads the Combo column. A missing name records a failure and returns 0.
double combo(const QVector<TasStatRecord>& stats, const char* name)
{
    for (const TasStatRecord& s : stats)
        if (s.Name == QLatin1String(name))
            return s.Combo;
    ADD_FAILURE() << "no statistic " << name;
    return 0.0;
}

struct Finished {
    // Stays -1 when the node did not finish within 15 s or did not exit normally.
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// Runs the node to completion with the given arguments. On timeout it kills the process and
// returns the default Finished, with no output.
Finished runToEnd(const QStringList& arguments)
{
    QProcess process;
    process.start(pmtest::binPath(QStringLiteral("quorvanta-node")), arguments);
    Finished f;
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished(5000);
        return f;
    }
    // A crash is reported as -1, so only a normal exit yields the node's own code.
    f.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    f.Out = process.readAllStandardOutput();
    f.Err = process.readAllStandardError();
    return f;
}

} // namespace

TEST(NodeProcess, FullCaseCycleWithWalkForward)
{
    NodeProcess node;
    // On failure the node's stderr is printed.
    ASSERT_TRUE(node.Running()) << node.Log().constData();
    auto run = node.Connect();
    ASSERT_TRUE(run->IsSessionOpen());
    ASSERT_TRUE(pmtest::Await(run->AppReady()));
    bool exists = false;
    ASSERT_TRUE(pmtest::Await(run->ChartExists(maChart, exists)));
    ASSERT_TRUE(exists);
    int system = -1;
    // The workspace's system is found by its display name and must be at index 1, which the
    // following calls use.
    ASSERT_TRUE(pmtest::Await(run->ChartIndicatorNameToIndex(maChart, QStringLiteral("[1] MA Cross"), system)));
    ASSERT_EQ(system, 1);

    // Preparation and first case as a run does it.
    bool blocked = false;
    // The window is blocked before any change, and blocking is confirmed before going on.
    ASSERT_TRUE(pmtest::Await(run->AppBlockWindow(maChart, chartKind)));
    ASSERT_TRUE(pmtest::Await(run->AppWindowBlocked(maChart, chartKind, blocked)));
    EXPECT_TRUE(blocked);
    // Values are set between stop and start of processing, as a run does.
    ASSERT_TRUE(pmtest::Await(run->ChartStopProcessing(maChart)));
    ASSERT_TRUE(pmtest::Await(run->ChartSetValue(maChart, QStringLiteral("IndicatorParam1"), 0, QStringLiteral("12"))));
    ASSERT_TRUE(
        pmtest::Await(run->ChartSetValue(maChart, QStringLiteral("IndicatorSystem1"), 2, QStringLiteral("**FLATRATE,1,1,@10"))));
    // An intraday bar type is refused, so the chart keeps its daily bars for this case.
    EXPECT_FALSE(pmtest::Await(run->ChartSetValue(maChart, QStringLiteral("BarType"), 0, QStringLiteral("**BarTypeMin,1,0,5"))));
    ASSERT_TRUE(pmtest::Await(run->ChartStartProcessing(maChart)));
    ASSERT_TRUE(pmtest::Await(run->AppBlockWindowMessage(maChart, chartKind, QStringLiteral("Paramora - test.opj"),
        QStringLiteral("Completion Time - N/A"), QStringLiteral("Complete Recalc"))));
    // The recalculation is polled through CHARTBUSY until idle before any result is read.
    ASSERT_TRUE(pmtest::Await(run->ChartCompleteRecalc(maChart)));
    ASSERT_TRUE(waitUntilIdle(*run, maChart));

    // Statistics are read from the snapshot, so the snapshot must come first each time.
    ASSERT_TRUE(pmtest::Await(run->ChartSnapshotSystemResult(maChart, system)));
    QVector<TasStatRecord> whole;
    ASSERT_TRUE(pmtest::Await(run->ChartGetAllStats(maChart, system, whole)));
    EXPECT_EQ(whole.size(), QuorvantaNode::TasStatisticsCalculator::Names().size());
    EXPECT_GT(combo(whole, "TotalTrades"), 0);
    // Every trade is charged 20 under the commission set above.
    EXPECT_NEAR(combo(whole, "TotalCommission"), 20.0 * combo(whole, "TotalTrades"), 1e-6);

    // Walk-forward "last 365 days" as the run splits it.
    QString firstText;
    QString lastText;
    ASSERT_TRUE(pmtest::Await(run->ChartGetValue(maChart, QStringLiteral("SystemFirstDate"), system, firstText)));
    ASSERT_TRUE(pmtest::Await(run->ChartGetValue(maChart, QStringLiteral("SystemLastDate"), system, lastText)));
    EXPECT_EQ(firstText, QStringLiteral("@D20000103"));
    EXPECT_EQ(lastText, QStringLiteral("@D20201231"));
    const QDate first(2000, 1, 3);
    const QDate last(2020, 12, 31);
    // 2020-12-31 minus 365 days is 2020-01-01, since 2020 is a leap year. The in-sample range ends
    // there and the out-of-sample range starts on 2020-01-02.
    const QDate cut = last.addDays(-365);
    QVector<TasStatRecord> inSample;
    QVector<TasStatRecord> outOfSample;
    ASSERT_TRUE(pmtest::Await(run->ChartSnapshotSystemResultByDateRange(maChart, system, first, cut)));
    ASSERT_TRUE(pmtest::Await(run->ChartGetAllStats(maChart, system, inSample)));
    ASSERT_TRUE(pmtest::Await(run->ChartSnapshotSystemResultByDateRange(maChart, system, cut.addDays(1), last)));
    ASSERT_TRUE(pmtest::Await(run->ChartGetAllStats(maChart, system, outOfSample)));
    // The two ranges must add up to the whole run in both trades and net profit.
    EXPECT_EQ(combo(inSample, "TotalTrades") + combo(outOfSample, "TotalTrades"), combo(whole, "TotalTrades"));
    EXPECT_NEAR(combo(inSample, "NetProfit") + combo(outOfSample, "NetProfit"), combo(whole, "NetProfit"), 1e-6);

    // Next case: only the changed value, then a reload.
    ASSERT_TRUE(pmtest::Await(run->ChartSetValue(maChart, QStringLiteral("BarType"), 0, QStringLiteral("**BarTypeWeekly,1,0,1"))));
    ASSERT_TRUE(pmtest::Await(run->ChartCompleteReload(maChart)));
    ASSERT_TRUE(waitUntilIdle(*run, maChart));
    ASSERT_TRUE(pmtest::Await(run->ChartSnapshotSystemResult(maChart, system)));
    QVector<TasStatRecord> weekly;
    ASSERT_TRUE(pmtest::Await(run->ChartGetAllStats(maChart, system, weekly)));
    EXPECT_NE(combo(weekly, "TotalTrades"), combo(whole, "TotalTrades"));

    // The window is unblocked at the end and confirmed unblocked.
    ASSERT_TRUE(pmtest::Await(run->AppUnblockWindow(maChart, chartKind)));
    ASSERT_TRUE(pmtest::Await(run->AppWindowBlocked(maChart, chartKind, blocked)));
    EXPECT_FALSE(blocked);
}

TEST(NodeProcess, SyncsTheDefinitionIntoAPrefixedCopy)
{
    NodeProcess node;
    ASSERT_TRUE(node.Running()) << node.Log().constData();
    auto run = node.Connect();
    // A parameter is changed before the definition is read, so the copy must carry the change.
    ASSERT_TRUE(pmtest::Await(run->ChartSetValue(maChart, QStringLiteral("IndicatorParam1"), 1, QStringLiteral("45"))));
    QStringList snapshot;
    ASSERT_TRUE(pmtest::Await(run->AppGetWindow(maChart, chartKind, snapshot)));
    ASSERT_FALSE(snapshot.isEmpty());

    // A short-lived second connection while the run's stays open.
    const QString prefix = QStringLiteral("__OPTIMIZER__");
    const QString remoteName = prefix + QStringLiteral("Elsewhere");
    {
        auto other = node.Connect();
        bool exists = true;
        ASSERT_TRUE(pmtest::Await(other->ChartExists(remoteName, exists)));
        EXPECT_FALSE(exists);
        bool opened = false;
        ASSERT_TRUE(pmtest::Await(other->AppOpenCreateWindow(prefix, remoteName, chartKind, opened)));
        EXPECT_TRUE(opened);
        QString count;
        ASSERT_TRUE(pmtest::Await(other->ChartGetValue(remoteName, QStringLiteral("DataCount"), 0, count)));
        // A new window has no bars until a definition is synced into it.
        EXPECT_EQ(count, QStringLiteral("0"));
    }
    // The definition read from the original is written into the copy over the run's own
    // connection.
    ASSERT_TRUE(pmtest::Await(run->AppSyncWindow(remoteName, chartKind, false, snapshot)));
    ASSERT_TRUE(waitUntilIdle(*run, remoteName));
    QStringList copied;
    ASSERT_TRUE(pmtest::Await(run->AppGetWindow(remoteName, chartKind, copied)));
    // The copy reads back line for line equal to the original.
    EXPECT_EQ(copied, snapshot);
    QStringList windows;
    ASSERT_TRUE(pmtest::Await(run->AppGetWindowList(chartKind, windows)));
    EXPECT_TRUE(windows.contains(remoteName));
    EXPECT_TRUE(windows.contains(maChart));
}

TEST(NodeProcess, InjectedFaults)
{
    {
        // The node refuses the open. The client is still returned, but without a session, and
        // later requests fail.
        NodeProcess node({ QStringLiteral("--fault-refuse-open") });
        ASSERT_TRUE(node.Running());
        auto client = node.Connect();
        EXPECT_FALSE(client->IsSessionOpen());
        EXPECT_FALSE(pmtest::Await(client->AppReady()));
    }
    {
        // CHARTBUSY gets no reply at all. The short timeouts make the request fail quickly.
        NodeProcess node(
            { QStringLiteral("--fault-silent"), QStringLiteral("CHARTBUSY"), QStringLiteral("--fault-busy-forever") });
        ASSERT_TRUE(node.Running());
        auto client = node.Connect({ 100, 300, 3000 });
        bool busy = true;
        EXPECT_FALSE(pmtest::Await(client->ChartBusy(maChart, busy)));
        // The next request on the same session is answered.
        EXPECT_TRUE(pmtest::Await(client->AppReady())); // the session goes on after a silent command
    }
    {
        // Busy-forever makes CHARTBUSY report busy. A garbled reply to CHARTGETALLSTATS makes the
        // read fail rather than yield statistics.
        NodeProcess node({ QStringLiteral("--fault-busy-forever"), QStringLiteral("--fault-garbage"),
            QStringLiteral("CHARTGETALLSTATS") });
        ASSERT_TRUE(node.Running());
        auto client = node.Connect();
        bool busy = false;
        ASSERT_TRUE(pmtest::Await(client->ChartBusy(maChart, busy)));
        EXPECT_TRUE(busy);
        QVector<TasStatRecord> stats;
        EXPECT_FALSE(pmtest::Await(client->ChartGetAllStats(maChart, 1, stats)));
    }
    {
        // The connection is dropped after two requests, and the open counts as the first.
        NodeProcess node({ QStringLiteral("--fault-drop-after"), QStringLiteral("2") });
        ASSERT_TRUE(node.Running());
        auto client = node.Connect({ 100, 1000, 3000 });
        ASSERT_TRUE(client->IsSessionOpen()); // request 1
        EXPECT_TRUE(pmtest::Await(client->AppReady())); // request 2
        EXPECT_FALSE(pmtest::Await(client->AppReady())); // dropped
        EXPECT_FALSE(client->IsConnected());
    }
}

// A line-level client, so that the replies are seen exactly as sent.
class RawSession {
public:
    // Connects on construction; Connected waits up to 5 s for the connection to finish.
    explicit RawSession(quint16 port) { m_socket.connectToHost(QStringLiteral("127.0.0.1"), port); }
    bool Connected() { return m_socket.waitForConnected(5000); }
    // The reply line, or "(none)" when none came within waitMs.
    QByteArray Ask(const QByteArray& line, int waitMs = 3000)
    {
        // Each request line ends in CR LF, and the reply is trimmed of its line end.
        m_socket.write(line + "\r\n");
        QElapsedTimer timer;
        timer.start();
        while (!m_socket.canReadLine() && timer.elapsed() < waitMs)
            m_socket.waitForReadyRead(50);
        // "(none)" marks a request that got no full reply line within waitMs.
        return m_socket.canReadLine() ? m_socket.readLine().trimmed() : QByteArrayLiteral("(none)");
    }

private:
    QTcpSocket m_socket;
};

// The counts of a fault run over the node process: the server gives its
// sessions one plan.
TEST(NodeProcess, FaultFormsCountAcrossConnections)
{
    // One fault plan for the whole server. CHARTSETVALUE fails once, whichever connection asks
    // first. APPREADY is answered once, then left silent once, then answered again.
    NodeProcess node({ QStringLiteral("--fault-fail"), QStringLiteral("CHARTSETVALUE:once"),
        QStringLiteral("--fault-silent"), QStringLiteral("APPREADY:once:after=1") });
    ASSERT_TRUE(node.Running());
    const QByteArray set = QuorvantaProtocol::BuildRequestLine(
        "CHARTSETVALUE", { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("0"), QStringLiteral("12") });
    RawSession a(node.Port());
    RawSession b(node.Port());
    ASSERT_TRUE(a.Connected() && b.Connected());
    EXPECT_EQ(a.Ask("OPEN"), "REGULAR");
    EXPECT_EQ(b.Ask("OPEN"), "REGULAR");
    // b asks first and takes the single failure, so a and then b succeed.
    EXPECT_EQ(b.Ask(set), "FAILED");
    EXPECT_EQ(a.Ask(set), "OK");
    EXPECT_EQ(b.Ask(set), "OK");
    EXPECT_EQ(a.Ask("APPREADY"), "OK");
    // b's APPREADY is the second overall and gets no reply; the short wait keeps the test quick.
    EXPECT_EQ(b.Ask("APPREADY", 300), "(none)");
    // The silent answer is used up, so later requests are answered on both connections.
    EXPECT_EQ(b.Ask("APPREADY"), "OK");
    EXPECT_EQ(a.Ask("APPREADY"), "OK");
}

TEST(NodeProcess, BoundsOnLinesAndConnections)
{
    // The node accepts a single connection at a time.
    NodeProcess node({ QStringLiteral("--max-connections"), QStringLiteral("1") });
    ASSERT_TRUE(node.Running());
    {
        QTcpSocket raw;
        raw.connectToHost(QStringLiteral("127.0.0.1"), node.Port());
        ASSERT_TRUE(raw.waitForConnected(5000));
        // A line one byte over the limit is sent. The node must answer FAILED and close the
        // connection.
        raw.write(QByteArray(QuorvantaProtocol::MaxLineLength + 1, 'A') + "\n");
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        // Reads until the node closes the socket, or up to 10 s.
        while (raw.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 10000) {
            raw.waitForReadyRead(100);
            received += raw.readAll();
        }
        // Data that arrived together with the close is still collected.
        received += raw.readAll();
        EXPECT_EQ(raw.state(), QAbstractSocket::UnconnectedState);
        EXPECT_EQ(received, QByteArray("FAILED\r\n"));
    }
    // After the raw socket has closed, the first client takes the only slot, the second is refused
    // a session, and the first stays usable.
    auto first = node.Connect();
    ASSERT_TRUE(first->IsSessionOpen());
    auto second = node.Connect({ 100, 1000, 3000 });
    EXPECT_FALSE(second->IsSessionOpen());
    EXPECT_TRUE(pmtest::Await(first->AppReady()));
}

TEST(NodeProcess, AnnouncesItselfOnLoopback)
{
    QUdpSocket listener;
    // A listener on a free loopback port stands in as the announce target.
    ASSERT_TRUE(listener.bind(QHostAddress::LocalHost, 0));
    const QString target = QStringLiteral("127.0.0.1:%1").arg(listener.localPort());
    NodeProcess node({ QStringLiteral("--announce-every"), QStringLiteral("1"), QStringLiteral("--announce-count"),
        QStringLiteral("2"), QStringLiteral("--announce-to"), target, QStringLiteral("--name"),
        QStringLiteral("TESTNODE") });
    ASSERT_TRUE(node.Running());
    QElapsedTimer timer;
    timer.start();
    while (!listener.hasPendingDatagrams() && timer.elapsed() < 5000)
        listener.waitForReadyRead(100);
    ASSERT_TRUE(listener.hasPendingDatagrams());
    // The datagram is the name, the address and the node's TCP port, separated by spaces.
    EXPECT_EQ(listener.receiveDatagram().data(), QStringLiteral("TESTNODE 127.0.0.1 %1").arg(node.Port()).toUtf8());
}

TEST(NodeProcess, StartUpErrorsEndWithAClearLineAndAnExitCode)
{
    QTemporaryDir dir;
    const QString badWorkspace = dir.filePath(QStringLiteral("bad.ws"));
    QFile file(badWorkspace);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // DaysToLoad holds a word, not a number, so loading must fail and name the file and window 1.
    file.write("[Window]\nName=X\nOpen=1\nQuorvantaChart=1\nDaysToLoad=zero\n");
    file.close();
    // A port kept busy here for the whole test, so the node cannot listen on it.
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost, 0));

    struct Case {
        QStringList Arguments;
        int ExitCode;
        const char* Message;
    };
    // Argument and data errors exit with 2; a port that cannot be opened exits with 1. 70000 lies
    // above the largest TCP port, 65535.
    const Case cases[] = {
        { { QStringLiteral("--data"), dir.filePath(QStringLiteral("missing")) }, 2, "data directory" },
        { { QStringLiteral("--data"), dir.path(), QStringLiteral("--workspace"),
              dir.filePath(QStringLiteral("none.ws")) },
            2, "none.ws" },
        { { QStringLiteral("--data"), dir.path(), QStringLiteral("--workspace"), badWorkspace }, 2,
            "bad.ws: window 1" },
        { { QStringLiteral("--data"), dir.path(), QStringLiteral("--port"), QString::number(occupied.serverPort()) }, 1,
            "cannot listen" },
        { { QStringLiteral("--port"), QStringLiteral("70000") }, 2, "--port" },
        { { QStringLiteral("--frobnicate") }, 2, "frobnicate" },
    };
    for (const Case& c : cases) {
        const Finished f = runToEnd(c.Arguments);
        EXPECT_EQ(f.ExitCode, c.ExitCode) << c.Message;
        // Each error is one stderr line with the fixed prefix.
        EXPECT_TRUE(f.Err.startsWith("quorvanta-node: error: ")) << f.Err.constData();
        EXPECT_TRUE(f.Err.contains(c.Message)) << f.Err.constData();
        EXPECT_EQ(f.Err.count('\n'), 1) << f.Err.constData();
    }
    // --help exits with 0 and lists the system name on stdout.
    const Finished help = runToEnd({ QStringLiteral("--help") });
    EXPECT_EQ(help.ExitCode, 0);
    EXPECT_TRUE(help.Out.contains("[1] MA Cross"));
}
