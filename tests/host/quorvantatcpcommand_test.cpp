/*
 * Tests the host-protocol TCP command client against a ScriptedHost, a local listener that answers
 * each received line through a script and records every byte it gets. connectTo builds a client
 * and awaits OpenSession, which sends OPEN. A destroyed client sends CLOSE, so transcripts end
 * with CLOSE after the client's scope. Each command is a coroutine task that pmtest::Await drives
 * to its end; it returns whether it succeeded and writes its outputs. The tests pin down the
 * request bytes and the arguments refused before sending. They also cover session rules, how reply
 * lines are read, timed and capped, how each command turns a reply into results, and LastStatus.
 */
#include "host/quorvantaconnector.h"
#include "host/quorvantatcpcommand.h"
#include "tests/host/scriptedhost.h"
#include "tests/support/await.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace P = QuorvantaProtocol;

// Readable failure messages.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Short waits so that silence costs a fraction of a second.
constexpr TasHostTimeouts Quick{30, 150, 2000};

// A content stream ends with this line: the protocol's end marker followed by CR LF.
const QByteArray EndLine = QByteArray(P::EndMarker) + "\r\n";
const QString Chart = QStringLiteral("Chart1");

// The result of OpenSession is not checked here, so tests for a refused OPEN still get a client;
// tests that need a session assert IsSessionOpen themselves.
std::unique_ptr<TasQuorvantaTCPCommand> connectTo(const ScriptedHost& host, const TasHostTimeouts& timeouts = Quick)
{
    auto client = std::make_unique<TasQuorvantaTCPCommand>(QStringLiteral("127.0.0.1"), host.port(), timeouts);
    pmtest::Await(client->OpenSession());
    return client;
}

// Answers every command with the same bytes; OPEN with "REGULAR".
ScriptedHost::Script answerAll(const QByteArray& bytes)
{
    // bytes is captured by value, so the script keeps its own copy. CLOSE gets no answer, and
    // every other line, whatever it is, gets the same bytes.
    return [bytes](const QByteArray& line) -> HostAnswer {
        if (line == "OPEN")
            return {Send("REGULAR\r\n")};
        if (line == "CLOSE")
            return {};
        return {Send(bytes)};
    };
}

// Lines are given without CR LF and the helper adds it to each, which gives the exact bytes the
// host should have received, in order.
QByteArray transcript(const QList<QByteArray>& lines)
{
    QByteArray bytes;
    for (const QByteArray& line : lines)
        bytes += line + "\r\n";
    return bytes;
}

// Key-value replies travel as one Base64 line; the helper encodes the plain key-value text given
// to it and adds CR LF.
QByteArray kvReply(const char* decoded)
{
    return P::Base64Encode(QByteArray(decoded)) + "\r\n";
}

// --- Request lines --------------------------------------------------------

struct RequestCase {
    const char* Name;
    // Runs one command on a connected client and waits for it; the output arguments are local and
    // thrown away.
    std::function<void(TasQuorvantaTCPCommand&)> Call;
    // There are several lines only for AppSyncWindow, whose content lines follow its command line.
    QList<QByteArray> Lines; // as the host must receive them
};

TEST(QuorvantaTCPCommand, SendsEveryRequestByteForByte)
{
    const QDate first(2023, 1, 2);
    const QDate last(2023, 12, 31);
    // Arguments are wrapped one by one in TOKEN tags after the command word. Dates go as eight
    // digits, year, month and day, and an invalid QDate is sent as 18991230. Text goes as UTF-8,
    // so the a with umlaut becomes the two bytes C3 A4. An opening tag inside an argument passes
    // through as it is; only a closing tag is refused, as the next test shows.
    const QList<RequestCase> cases = {
        {"busy", [](auto& c) { bool b; pmtest::Await(c.ChartBusy(Chart, b)); }, {"CHARTBUSY<TOKEN>Chart1</TOKEN>"}},
        {"exists", [](auto& c) { bool b; pmtest::Await(c.ChartExists(Chart, b)); }, {"CHARTEXISTS<TOKEN>Chart1</TOKEN>"}},
        {"params", [](auto& c) { QStringList l; pmtest::Await(c.ChartIndicatorParams(Chart, 2, l)); },
         {"CHARTINDICATORPARAMS<TOKEN>Chart1</TOKEN><TOKEN>2</TOKEN>"}},
        {"names", [](auto& c) { QStringList l; pmtest::Await(c.ChartIndicatorParamNames(Chart, 2, l)); },
         {"CHARTINDICATORPARAMNAMES<TOKEN>Chart1</TOKEN><TOKEN>2</TOKEN>"}},
        {"types", [](auto& c) { QStringList l; pmtest::Await(c.ChartIndicatorParamTypes(Chart, 2, l)); },
         {"CHARTINDICATORPARAMTYPES<TOKEN>Chart1</TOKEN><TOKEN>2</TOKEN>"}},
        {"defaults", [](auto& c) { QStringList l; pmtest::Await(c.ChartIndicatorParamDefaults(Chart, 2, 1, l)); },
         {"CHARTINDICATORPARAMDEFAULTS<TOKEN>Chart1</TOKEN><TOKEN>2</TOKEN><TOKEN>1</TOKEN>"}},
        {"set value", [](auto& c) { pmtest::Await(c.ChartSetValue(Chart, QStringLiteral("DaysToLoad"), 0, QStringLiteral("120"))); },
         {"CHARTSETVALUE<TOKEN>Chart1</TOKEN><TOKEN>DaysToLoad</TOKEN><TOKEN>0</TOKEN><TOKEN>120</TOKEN>"}},
        {"get value", [](auto& c) { QString v; pmtest::Await(c.ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, v)); },
         {"CHARTGETVALUE<TOKEN>Chart1</TOKEN><TOKEN>DaysToLoad</TOKEN><TOKEN>0</TOKEN>"}},
        {"name to index",
         [](auto& c) { int i; pmtest::Await(c.ChartIndicatorNameToIndex(Chart, QStringLiteral("[3] MovAvg <TOKEN>"), i)); },
         {"CHARTINDICATORNAMETOINDEX<TOKEN>Chart1</TOKEN><TOKEN>[3] MovAvg <TOKEN></TOKEN>"}},
        {"snapshot", [](auto& c) { pmtest::Await(c.ChartSnapshotSystemResult(Chart, 3)); },
         {"CHARTSNAPSHOTSYSTEMRESULT<TOKEN>Chart1</TOKEN><TOKEN>3</TOKEN>"}},
        {"snapshot by dates", [&](auto& c) { pmtest::Await(c.ChartSnapshotSystemResultByDateRange(Chart, 3, first, last)); },
         {"CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE<TOKEN>Chart1</TOKEN><TOKEN>3</TOKEN><TOKEN>20230102</TOKEN>"
          "<TOKEN>20231231</TOKEN>"}},
        {"tick replay", [&](auto& c) { pmtest::Await(c.ChartTickReplay(Chart, 2, -5, first)); },
         {"CHARTTICKREPLAY<TOKEN>Chart1</TOKEN><TOKEN>2</TOKEN><TOKEN>-5</TOKEN><TOKEN>20230102</TOKEN>"}},
        {"tick replay without date", [](auto& c) { pmtest::Await(c.ChartTickReplay(Chart, 0, 0, QDate())); },
         {"CHARTTICKREPLAY<TOKEN>Chart1</TOKEN><TOKEN>0</TOKEN><TOKEN>0</TOKEN><TOKEN>18991230</TOKEN>"}},
        {"stats", [](auto& c) { QVector<TasStatRecord> s; pmtest::Await(c.ChartGetAllStats(Chart, 3, s)); },
         {"CHARTGETALLSTATS<TOKEN>Chart1</TOKEN><TOKEN>3</TOKEN>"}},
        {"start", [](auto& c) { pmtest::Await(c.ChartStartProcessing(Chart)); }, {"CHARTSTARTPROCESSING<TOKEN>Chart1</TOKEN>"}},
        {"stop", [](auto& c) { pmtest::Await(c.ChartStopProcessing(Chart)); }, {"CHARTSTOPPROCESSING<TOKEN>Chart1</TOKEN>"}},
        {"recalc, UTF-8", [](auto& c) { pmtest::Await(c.ChartCompleteRecalc(QStringLiteral("Ch\u00e4rt"))); },
         {"CHARTCOMPLETERECALC<TOKEN>Ch\xc3\xa4rt</TOKEN>"}},
        {"reload", [](auto& c) { pmtest::Await(c.ChartCompleteReload(Chart)); }, {"CHARTCOMPLETERELOAD<TOKEN>Chart1</TOKEN>"}},
        {"sync indicator", [](auto& c) { pmtest::Await(c.ChartSyncIndicator(Chart)); }, {"CHARTSYNCINDICATOR<TOKEN>Chart1</TOKEN>"}},
        {"count", [](auto& c) { int n; pmtest::Await(c.ChartIndicatorCount(Chart, n)); }, {"CHARTINDICATORCOUNT<TOKEN>Chart1</TOKEN>"}},
        {"name", [](auto& c) { QString n; pmtest::Await(c.ChartIndicatorName(Chart, 0, n)); },
         {"CHARTINDICATORNAME<TOKEN>Chart1</TOKEN><TOKEN>0</TOKEN>"}},
        {"ready has no token", [](auto& c) { pmtest::Await(c.AppReady()); }, {"APPREADY"}},
        {"open window", [](auto& c) { pmtest::Await(c.AppOpenWindow(Chart, 4)); }, {"APPOPENWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"block", [](auto& c) { pmtest::Await(c.AppBlockWindow(Chart, 4)); }, {"APPBLOCKWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"block message",
         [](auto& c) {
             pmtest::Await(c.AppBlockWindowMessage(Chart, 4, QStringLiteral("Title"), QStringLiteral("Status"), QStringLiteral("Act")));
         },
         {"APPBLOCKWINDOWMESSAGE<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN><TOKEN>Title</TOKEN><TOKEN>Status</TOKEN>"
          "<TOKEN>Act</TOKEN>"}},
        {"blocked", [](auto& c) { bool b; pmtest::Await(c.AppWindowBlocked(Chart, 4, b)); },
         {"APPWINDOWBLOCKED<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"unblock", [](auto& c) { pmtest::Await(c.AppUnblockWindow(Chart, 4)); },
         {"APPUNBLOCKWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"get window", [](auto& c) { QStringList l; pmtest::Await(c.AppGetWindow(Chart, 4, l)); },
         {"APPGETWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"sync window to the local node",
         [](auto& c) {
             // A null QString goes as an empty line, and a CR inside a content line is kept: the U
             // with umlaut and CR become C3 9C and CR before the CR LF. The Y or N flag ends the
             // command line, and the end marker closes the block even when the block is empty.
             pmtest::Await(c.AppSyncWindow(Chart, 4, true, {QStringLiteral("a=1"), QString(), QStringLiteral("\u00dc\r")}));
         },
         {"APPSYNCWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN><TOKEN>Y</TOKEN>", "a=1", "", "\xc3\x9c\r",
          P::EndMarker}},
        {"sync empty window to another node", [](auto& c) { pmtest::Await(c.AppSyncWindow(Chart, 4, false, {})); },
         {"APPSYNCWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN><TOKEN>N</TOKEN>", P::EndMarker}},
        {"open or create, local", [](auto& c) { bool o; pmtest::Await(c.AppOpenCreateWindow(QString(), Chart, 4, o)); },
         {"APPOPENCREATEWINDOW<TOKEN></TOKEN><TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"open or create, remote", [](auto& c) { bool o; pmtest::Await(c.AppOpenCreateWindow(QStringLiteral("__PC__"), Chart, 4, o)); },
         {"APPOPENCREATEWINDOW<TOKEN>__PC__</TOKEN><TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN>"}},
        {"window list has one token", [](auto& c) { QStringList l; pmtest::Await(c.AppGetWindowList(4, l)); },
         {"APPGETWINDOWLIST<TOKEN>4</TOKEN>"}},
    };

    for (const RequestCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Answers are chosen by the command word alone. The two window-reading commands get an OK
        // status followed at once by the end line, so their streams finish. Every other CHART or
        // APP command gets OK.
        ScriptedHost host([](const QByteArray& line) -> HostAnswer {
            const QByteArray command = commandWord(line);
            if (command == "OPEN")
                return {Send("REGULAR\r\n")};
            if (command == "APPGETWINDOW" || command == "APPGETWINDOWLIST")
                return {Send("OK\r\n" + EndLine)};
            if (command.startsWith("CHART") || command.startsWith("APP"))
                return {Send("OK\r\n")};
            return {};
        });
        {
            // The client lives in this inner scope, so its destruction sends CLOSE before the
            // host's received bytes are compared.
            auto client = connectTo(host);
            ASSERT_TRUE(client->IsSessionOpen());
            test.Call(*client);
        }
        EXPECT_EQ(host.received(), transcript(QList<QByteArray>{"OPEN"} + test.Lines + QList<QByteArray>{"CLOSE"}));
    }
}

struct RefusedCase {
    const char* Name;
    QString Argument;
};

TEST(QuorvantaTCPCommand, RefusesArgumentsThatWouldBreakTheLine)
{
    // Each case is an argument holding a line end or the closing tag, which would move where a
    // token or the line ends.
    const QList<RefusedCase> cases = {
        {"CR", QStringLiteral("a\rb")},
        {"LF", QStringLiteral("a\nb")},
        {"closing token", QStringLiteral("a</TOKEN>b")},
    };
    for (const RefusedCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScriptedHost host(answerAll("READY\r\n"));
        {
            auto client = connectTo(host);
            // exists starts true so the test sees the refused command set it to false.
            bool exists = true;
            EXPECT_FALSE(pmtest::Await(client->ChartExists(test.Argument, exists)));
            EXPECT_FALSE(exists);
            EXPECT_FALSE(pmtest::Await(client->ChartSetValue(Chart, QStringLiteral("Symbol"), 0, test.Argument)));
            // Here the bad text is the chart name, and the refusal comes before any line of the
            // sync block goes out.
            EXPECT_FALSE(pmtest::Await(client->AppSyncWindow(test.Argument, 4, true, {})));
            EXPECT_TRUE(pmtest::Await(client->AppReady())); // the session is still usable
        }
        // Only APPREADY reached the host, so each refused command sent nothing at all.
        EXPECT_EQ(host.received(), transcript({"OPEN", "APPREADY", "CLOSE"}));
    }
}

TEST(QuorvantaTCPCommand, SyncWindowRefusesLinesThatWouldEndTheBlockEarly)
{
    ScriptedHost host(answerAll("OK\r\n"));
    {
        auto client = connectTo(host);
        // One bad content line refuses the whole block. The transcript shows that not even the
        // APPSYNCWINDOW line was sent, so the lines are checked before anything is written.
        EXPECT_FALSE(pmtest::Await(client->AppSyncWindow(Chart, 4, true, {QStringLiteral("a"), QStringLiteral("b\nc")})));
        EXPECT_FALSE(pmtest::Await(client->AppSyncWindow(Chart, 4, true, {QString::fromLatin1(P::EndMarker), QStringLiteral("x")})));
    }
    EXPECT_EQ(host.received(), transcript({"OPEN", "CLOSE"}));
}

TEST(QuorvantaTCPCommand, SyncWindowSendsNoContentAfterARefusedStatus)
{
    // A FAILED status, an empty line and silence each refuse the block: the header has gone out,
    // but its content lines never do.
    for (const QByteArray& status : {QByteArray("FAILED\r\n"), QByteArray("\r\n"), QByteArray()}) {
        SCOPED_TRACE(status.toStdString());
        ScriptedHost host(byCommand({{"APPSYNCWINDOW", {Send(status)}}}));
        {
            auto client = connectTo(host);
            EXPECT_FALSE(pmtest::Await(client->AppSyncWindow(Chart, 4, false, {QStringLiteral("line")})));
        }
        EXPECT_EQ(host.received(),
                  transcript({"OPEN", "APPSYNCWINDOW<TOKEN>Chart1</TOKEN><TOKEN>4</TOKEN><TOKEN>N</TOKEN>", "CLOSE"}));
    }
}

// --- Session --------------------------------------------------------------

TEST(QuorvantaTCPCommand, HostRefusingOpenGetsCloseAndNoCommands)
{
    // Only the exact line REGULAR opens a session. Lower case, a trailing blank, other words, an
    // empty line and silence all leave it closed.
    const QList<QByteArray> answers = {"regular\r\n", "REGULAR \r\n", "FAILED\r\n", "READY\r\n", "\r\n", ""};
    for (const QByteArray& answer : answers) {
        SCOPED_TRACE(answer.toStdString());
        ScriptedHost host([answer](const QByteArray& line) -> HostAnswer {
            if (line == "OPEN")
                return {Send(answer)};
            return {Send("READY\r\n")};
        });
        {
            auto client = connectTo(host);
            EXPECT_FALSE(client->IsSessionOpen());
            // The socket stays connected although the session is not open. Every later command
            // fails without being sent and still clears its outputs or sets them to false.
            EXPECT_TRUE(client->IsConnected());
            EXPECT_FALSE(pmtest::Await(client->AppReady()));
            bool exists = true;
            EXPECT_FALSE(pmtest::Await(client->ChartExists(Chart, exists)));
            EXPECT_FALSE(exists);
            bool busy = true;
            EXPECT_FALSE(pmtest::Await(client->ChartBusy(Chart, busy)));
            EXPECT_FALSE(busy);
            QStringList lines = {QStringLiteral("old")};
            EXPECT_FALSE(pmtest::Await(client->AppGetWindow(Chart, 4, lines)));
            EXPECT_TRUE(lines.isEmpty());
            lines = {QStringLiteral("old")};
            EXPECT_FALSE(pmtest::Await(client->AppGetWindowList(4, lines)));
            EXPECT_TRUE(lines.isEmpty());
            EXPECT_FALSE(pmtest::Await(client->AppSyncWindow(Chart, 4, true, {QStringLiteral("x")})));
        }
        // CLOSE right after the refused OPEN, and again on destruction.
        EXPECT_EQ(host.received(), transcript({"OPEN", "CLOSE", "CLOSE"}));
    }
}

TEST(QuorvantaTCPCommand, NoListenerMeansNoSession)
{
    // freeTcpPort gives a port with no listener, so the connection itself fails.
    TasQuorvantaTCPCommand client(QStringLiteral("127.0.0.1"), pmtest::freeTcpPort(), Quick);
    EXPECT_FALSE(pmtest::Await(client.OpenSession()));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.IsSessionOpen());
    EXPECT_FALSE(pmtest::Await(client.AppReady()));
    bool exists = true;
    EXPECT_FALSE(pmtest::Await(client.ChartExists(Chart, exists)));
    EXPECT_FALSE(exists);
    QStringList names = {QStringLiteral("old")};
    EXPECT_FALSE(pmtest::Await(client.AppGetWindowList(4, names)));
    EXPECT_TRUE(names.isEmpty());
    // SendLine fails the same way when there is no connection.
    EXPECT_FALSE(pmtest::Await(client.SendLine("APPREADY")));
}

TEST(QuorvantaTCPCommand, InvalidPortMeansNoSession)
{
    // Ports 0, -1 and 65536 lie outside 1 to 65535 and give no connection.
    for (int port : {0, -1, 65536}) {
        TasQuorvantaTCPCommand client(QStringLiteral("127.0.0.1"), port, Quick);
        EXPECT_FALSE(pmtest::Await(client.OpenSession())) << port;
        EXPECT_FALSE(client.IsConnected()) << port;
        EXPECT_FALSE(pmtest::Await(client.AppReady())) << port;
    }
}

TEST(QuorvantaTCPCommand, ConnectionClosedByTheHostFailsLaterCommands)
{
    // The host drops the connection when APPREADY arrives, after OPEN has succeeded.
    ScriptedHost host(byCommand({{"APPREADY", {CloseConnection()}}}));
    auto client = connectTo(host);
    ASSERT_TRUE(client->IsSessionOpen());
    // The first AppReady fails, and from then on the client reports the connection gone.
    EXPECT_FALSE(pmtest::Await(client->AppReady()));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_FALSE(pmtest::Await(client->AppReady()));
    bool exists = true;
    EXPECT_TRUE(pmtest::Await(client->ChartExists(Chart, exists))); // the session flag outlives the connection
    EXPECT_FALSE(exists);
}

TEST(QuorvantaTCPCommand, IsConnectedNoticesAHostThatHungUpBetweenCommands)
{
    ScriptedHost host(byCommand({{"OPEN", {Send("REGULAR\r\n"), CloseConnection()}}}));
    auto client = connectTo(host);
    EXPECT_TRUE(client->IsSessionOpen());
    // Between commands the program's event loop runs, and that is where the
    // socket reads the hang-up.
    bool connected = true;
    // Polls at most 200 times, 10 ms apart plus event processing, so the hang-up must be seen
    // within about two seconds.
    for (int poll = 0; poll < 200 && connected; ++poll) {
        connected = client->IsConnected();
        if (connected) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(10);
        }
    }
    EXPECT_FALSE(connected);
}

TEST(QuorvantaTCPCommand, ConnectorOpensSessionsWithItsTimeouts)
{
    ScriptedHost host(byCommand({{"APPREADY", {Send("OK\r\n")}}}));
    TasQuorvantaConnector connector(Quick);
    // The connector keeps the timeouts it was built with.
    EXPECT_EQ(connector.Timeouts().ReplyTotalMs, Quick.ReplyTotalMs);
    // Connect returns a connection whose session is already open, as the next two checks show.
    std::unique_ptr<TasHostConnection> connection = pmtest::Await(connector.Connect(QStringLiteral("127.0.0.1"), host.port()));
    ASSERT_NE(connection, nullptr);
    EXPECT_TRUE(connection->IsSessionOpen());
    EXPECT_TRUE(pmtest::Await(connection->AppReady()));
}

// --- Reply lines ----------------------------------------------------------

struct ReplyCase {
    const char* Name;
    HostAnswer Answer;
    // The expected result of the first CHARTGETVALUE; Text is the expected value only when Ok is
    // true.
    bool Ok;
    QString Text;
};

// Asks CHARTGETVALUE twice: the first reply is the case's, the second "next".
void expectReplies(const QList<ReplyCase>& cases, const TasHostTimeouts& timeouts);

TEST(QuorvantaTCPCommand, ReadsReplyLinesByTheRules)
{
    // A line ends at LF, and only the one CR right before it is dropped, so 1 CR 2 CR CR LF reads
    // as 1 CR 2 CR. Only the exact, upper-case FAILED refuses; its variants are ordinary values. A
    // reply split by a pause is joined. An empty line, a CR with no LF, a missing terminator, a
    // hang-up and silence all fail.
    const QList<ReplyCase> cases = {
        {"CR LF", {Send("120\r\n")}, true, QStringLiteral("120")},
        {"LF", {Send("120\n")}, true, QStringLiteral("120")},
        {"only the CR before LF goes", {Send("1\r2\r\r\n")}, true, QStringLiteral("1\r2\r")},
        {"UTF-8", {Send("\xc3\x84rger\r\n")}, true, QStringLiteral("\u00c4rger")},
        {"lower-case failed is a value", {Send("failed\r\n")}, true, QStringLiteral("failed")},
        {"FAILED with a blank is a value", {Send("FAILED \r\n")}, true, QStringLiteral("FAILED ")},
        {"split across slices", {Send("12"), Pause(80), Send("0\r\n")}, true, QStringLiteral("120")},
        {"FAILED", {Send("FAILED\r\n")}, false, {}},
        {"empty line", {Send("\r\n")}, false, {}},
        {"CR alone ends no line", {Send("120\r")}, false, {}},
        {"no terminator", {Send("120")}, false, {}},
        {"no terminator, then hung up", {Send("120"), CloseConnection()}, false, {}},
        {"hung up", {CloseConnection()}, false, {}},
        {"silence", {}, false, {}},
    };
    expectReplies(cases, Quick);
}

// Long lines take a moment to arrive: these cases get waits that only a
// failure would use up.
TEST(QuorvantaTCPCommand, CapsReplyLinesAndDropsTheRestOfAnOverlongOne)
{
    // A line of exactly MaxLineLength bytes is accepted with either ending. One byte more fails,
    // and so do eight times as many or two full-length pieces with a pause between.
    const QByteArray longest(P::MaxLineLength, 'x');
    const QList<ReplyCase> cases = {
        {"longest line, CR LF", {Send(longest + "\r\n")}, true, QString::fromLatin1(longest)},
        {"longest line, LF", {Send(longest + "\n")}, true, QString::fromLatin1(longest)},
        {"line one byte too long", {Send(longest + "x\r\n")}, false, {}},
        {"endless line", {Send(QByteArray(8 * P::MaxLineLength, 'x') + "\n")}, false, {}},
        {"endless line in pieces",
         {Send(QByteArray(P::MaxLineLength, 'x')), Pause(20), Send(QByteArray(P::MaxLineLength, 'x') + "\n")},
         false,
         {}},
    };
    expectReplies(cases, TasHostTimeouts{1000, 5000, 2000});
}

void expectReplies(const QList<ReplyCase>& cases, const TasHostTimeouts& timeouts)
{
    for (const ReplyCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // asked is copied into the mutable script, so each host counts its own CHARTGETVALUE
        // requests from zero.
        int asked = 0;
        // test is captured by reference; it stays valid because the host lives only for this
        // iteration.
        ScriptedHost host([&test, asked](const QByteArray& line) mutable -> HostAnswer {
            if (line == "OPEN")
                return {Send("REGULAR\r\n")};
            if (line.startsWith("CHARTGETVALUE"))
                return ++asked == 1 ? test.Answer : HostAnswer{Send("next\r\n")};
            return {};
        });
        auto client = connectTo(host, timeouts);
        // The value starts as untouched so the test sees that a failed request leaves it alone.
        QString value = QStringLiteral("untouched");
        EXPECT_EQ(pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value)), test.Ok);
        EXPECT_EQ(value, test.Ok ? test.Text : QStringLiteral("untouched"));
        // Whatever was left of the first reply must never pass for a later
        // one; a line left open costs the next reply too.
        if (client->IsConnected()) {
            // The || asks a second time only if the first follow-up fails.
            const bool next = pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value))
                || pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value));
            EXPECT_TRUE(next);
            EXPECT_EQ(value, next ? QStringLiteral("next") : QStringLiteral("untouched"));
        }
    }
}

TEST(QuorvantaTCPCommand, TheLateRestOfAGivenUpReplyIsNotTheNextReply)
{
    int asked = 0;
    ScriptedHost host([asked](const QByteArray& line) mutable -> HostAnswer {
        if (line == "OPEN")
            return {Send("REGULAR\r\n")};
        if (!line.startsWith("CHARTGETVALUE"))
            return {};
        // The first reply is cut short; its rest comes just before the answer
        // to the second request.
        return ++asked == 1 ? HostAnswer{Send("12")} : HostAnswer{Send("0\r\nnext\r\n")};
    });
    auto client = connectTo(host);
    QString value;
    // The first request gives up while its line is still open.
    EXPECT_FALSE(pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value)));
    EXPECT_TRUE(pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value)));
    // The late 0 CR LF is neither joined to the earlier 12 to make 120 nor taken as the second
    // reply; the second request reads next.
    EXPECT_EQ(value, QStringLiteral("next"));
}

TEST(QuorvantaTCPCommand, ReadReplyGivesTextOrNothing)
{
    ScriptedHost host([](const QByteArray& line) -> HostAnswer {
        if (line == "OPEN")
            return {Send("REGULAR\r\n")};
        // The host answers PING with PONG and then an empty line.
        if (line == "PING")
            return {Send("PONG\n\n")};
        return {};
    });
    auto client = connectTo(host);
    ASSERT_TRUE(pmtest::Await(client->SendLine("PING")));
    QString text;
    // ReadReply reads one line at a time, so the first call gives PONG.
    EXPECT_TRUE(pmtest::Await(client->ReadReply(text)));
    EXPECT_EQ(text, QStringLiteral("PONG"));
    text = QStringLiteral("stale");
    // The second line is empty, which counts as no reply and clears the text.
    EXPECT_FALSE(pmtest::Await(client->ReadReply(text)));
    EXPECT_TRUE(text.isEmpty());
}

TEST(QuorvantaTCPCommand, SilenceCostsTheTotalWaitPlusAtMostOneSlice)
{
    ScriptedHost host(byCommand({}));
    auto client = connectTo(host);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(pmtest::Await(client->AppReady()));
    // The wait lasts longer than the total reply time but less than that plus one slice, with a
    // second of slack.
    EXPECT_GT(clock.elapsed(), Quick.ReplyTotalMs);
    EXPECT_LT(clock.elapsed(), Quick.ReplyTotalMs + Quick.ReplySliceMs + 1000);
}

TEST(QuorvantaTCPCommand, EmptyLineEndsTheWaitAtOnce)
{
    ScriptedHost host(byCommand({{"APPREADY", {Send("\r\n")}}}));
    // The timeouts are long, so the test would take seconds if the empty line did not end the
    // wait.
    auto client = connectTo(host, TasHostTimeouts{10000, 30000, 2000});
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(pmtest::Await(client->AppReady()));
    EXPECT_LT(clock.elapsed(), 5000);
}

// --- Result rules of the single-line commands -----------------------------

struct ResultCase {
    const char* Name;
    QByteArray Reply;
    // Expected result and output of ChartBusy; the same pattern holds for the next two pairs.
    bool BusyOk, Busy;
    bool ExistsOk, Exists;
    bool BlockedOk, Blocked;
    // Expected result of AppOpenCreateWindow and ChartSetValue; the opened flag must equal it.
    bool PlainOk;
};

TEST(QuorvantaTCPCommand, SingleLineResultsFollowEachCommandsRule)
{
    // ChartBusy succeeds on any non-empty line and reports busy only for READY. ChartExists always
    // succeeds and reports true only for READY. AppWindowBlocked fails on FAILED, an empty line or
    // silence, and reports blocked only for 1. The plain commands succeed on any non-empty line
    // but FAILED. Case matters: ready is not READY.
    const QList<ResultCase> cases = {
        {"READY", "READY\r\n", true, true, true, true, true, false, true},
        {"1", "1\n", true, false, true, false, true, true, true},
        {"ready", "ready\r\n", true, false, true, false, true, false, true},
        {"FAILED", "FAILED\r\n", true, false, true, false, false, false, false},
        {"empty line", "\r\n", false, false, true, false, false, false, false},
        {"silence", "", false, false, true, false, false, false, false},
    };
    for (const ResultCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScriptedHost host(answerAll(test.Reply));
        auto client = connectTo(host);
        // Each output starts as the opposite of its expected value, so a command that never writes
        // it fails the check.
        bool busy = !test.Busy;
        EXPECT_EQ(pmtest::Await(client->ChartBusy(Chart, busy)), test.BusyOk);
        EXPECT_EQ(busy, test.Busy);
        bool exists = !test.Exists;
        EXPECT_EQ(pmtest::Await(client->ChartExists(Chart, exists)), test.ExistsOk);
        EXPECT_EQ(exists, test.Exists);
        bool blocked = !test.Blocked;
        EXPECT_EQ(pmtest::Await(client->AppWindowBlocked(Chart, 4, blocked)), test.BlockedOk);
        EXPECT_EQ(blocked, test.Blocked);
        bool opened = !test.PlainOk;
        EXPECT_EQ(pmtest::Await(client->AppOpenCreateWindow(QString(), Chart, 4, opened)), test.PlainOk);
        EXPECT_EQ(opened, test.PlainOk);
        EXPECT_EQ(pmtest::Await(client->ChartSetValue(Chart, QStringLiteral("Symbol"), 0, QStringLiteral("ES"))), test.PlainOk);
    }
}

struct NumberCase {
    QByteArray Reply;
    bool Ok;
    int Value;
};

TEST(QuorvantaTCPCommand, NumericRepliesMustBeNonNegativeIntegers)
{
    // Only digits are read as a number, so 0 passes while a sign, a decimal point, trailing
    // letters or FAILED all fail.
    const QList<NumberCase> cases = {
        {"3\r\n", true, 3}, {"0\r\n", true, 0}, {"-1\r\n", false, 0}, {"abc\r\n", false, 0},
        {"3.5\r\n", false, 0}, {"12abc\r\n", false, 0}, {"FAILED\r\n", false, 0},
    };
    for (const NumberCase& test : cases) {
        SCOPED_TRACE(test.Reply.toStdString());
        ScriptedHost host(answerAll(test.Reply));
        auto client = connectTo(host);
        int index = 99;
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorNameToIndex(Chart, QStringLiteral("[3] System"), index)), test.Ok);
        // On failure the output keeps its starting 99.
        EXPECT_EQ(index, test.Ok ? test.Value : 99);
        int count = 99;
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorCount(Chart, count)), test.Ok);
        EXPECT_EQ(count, test.Ok ? test.Value : 99);
    }
}

// --- Key-value replies ----------------------------------------------------

struct ParamCase {
    const char* Name;
    QByteArray Reply;
    bool Ok;
    // Expected lists for the four commands, one entry per parameter.
    QStringList Params, Names, Types, Defaults;
};

TEST(QuorvantaTCPCommand, ParameterListsAreJoinedAndTrimmedPerCommand)
{
    // Keys ignore case, and lines may end with LF, CR or CR LF. Params and Names keep each entry's
    // lines as sent, each followed by CR LF. Types trims the whole entry: " 10 CR LF tab 20=x"
    // becomes "10 CR LF tab 20=x". Defaults trims each line and joins them with CR LF, giving "10
    // CR LF 20=x". Only the first = splits key from value. A missing line count gives an empty
    // entry. Without a usable COUNT, Params gets one empty string and the others get none.
    const QList<ParamCase> cases = {
        {"two entries", kvReply("COUNT=2\r\nPARAM_0_COUNT=1\r\nPARAM_0_LINE_0=Period\r\nPARAM_1_COUNT=1\r\n"
                                "PARAM_1_LINE_0=Shift\r\n"),
         true,
         {QStringLiteral("Period\r\n"), QStringLiteral("Shift\r\n")},
         {QStringLiteral("Period\r\n"), QStringLiteral("Shift\r\n")},
         {QStringLiteral("Period"), QStringLiteral("Shift")},
         {QStringLiteral("Period"), QStringLiteral("Shift")}},
        {"padded lines, LF, lower-case keys",
         kvReply("count=1\npaRAM_0_count=2\nPARAM_0_LINE_0= 10 \nparam_0_line_1=\t20=x\n"),
         true,
         {QStringLiteral(" 10 \r\n\t20=x\r\n")},
         {QStringLiteral(" 10 \r\n\t20=x\r\n")},
         {QStringLiteral("10 \r\n\t20=x")},
         {QStringLiteral("10\r\n20=x")}},
        {"missing line count", kvReply("COUNT=1\r\nPARAM_0_LINE_0=lost\r\n"), true,
         {QString()}, {QString()}, {QString()}, {QString()}},
        {"no COUNT", kvReply("OTHER=1\r\n"), true, {QString()}, {}, {}, {}},
        {"COUNT 0", kvReply("COUNT=0\r"), true, {QString()}, {}, {}, {}},
        {"COUNT the reply cannot back", kvReply("COUNT=2000000000\r\n"), true, {QString()}, {}, {}, {}},
        {"Base64 of 7 characters", "QUJDRA=\r\n", false, {}, {}, {}, {}},
        {"FAILED", "FAILED\r\n", false, {}, {}, {}, {}},
        {"silence", "", false, {}, {}, {}, {}},
    };
    for (const ParamCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScriptedHost host(answerAll(test.Reply));
        auto client = connectTo(host);
        const QStringList old = {QStringLiteral("old")};
        QStringList params = old, names = old, types = old, defaults = old;
        // Each list starts as old, so the checks also show it is replaced, not appended to.
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorParams(Chart, 1, params)), test.Ok);
        EXPECT_EQ(params, test.Params);
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorParamNames(Chart, 1, names)), test.Ok);
        EXPECT_EQ(names, test.Names);
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorParamTypes(Chart, 1, types)), test.Ok);
        EXPECT_EQ(types, test.Types);
        EXPECT_EQ(pmtest::Await(client->ChartIndicatorParamDefaults(Chart, 1, 0, defaults)), test.Ok);
        EXPECT_EQ(defaults, test.Defaults);
    }
}

struct StatsCase {
    const char* Name;
    QByteArray Reply;
    bool Ok;
    // Expected records: a name, the combo, long and short values, then a type, in that order, as
    // the first case shows.
    QVector<TasStatRecord> Stats;
};

TEST(QuorvantaTCPCommand, StatisticsNeedACountAndReadBadValuesAsDefaults)
{
    // STAT_COUNT must be a number above zero that the reply can back, or the command fails. Keys
    // ignore case, as stat_1_name shows. A missing value and a value such as ten both read as 0, a
    // missing type reads as 4, and -10 is kept.
    const QList<StatsCase> cases = {
        {"two records",
         kvReply("STAT_COUNT=2\r\nSTAT_0_NAME=Net Profit\r\nSTAT_0_TYPE=1\r\nSTAT_0_COMBO=1234.5\r\n"
                 "STAT_0_LONG=1000\r\nSTAT_0_SHORT=234.5\r\nstat_1_name=Trades\r\nSTAT_1_COMBO=-10\r\n"
                 "STAT_1_LONG=ten\r\n"),
         true,
         {{QStringLiteral("Net Profit"), 1234.5, 1000.0, 234.5, 1}, {QStringLiteral("Trades"), -10.0, 0.0, 0.0, 4}}},
        {"no STAT_COUNT", kvReply("STAT_0_NAME=x\r\n"), false, {}},
        {"STAT_COUNT 0", kvReply("STAT_COUNT=0\r\n"), false, {}},
        {"STAT_COUNT not a number", kvReply("STAT_COUNT=two\r\n"), false, {}},
        {"STAT_COUNT the reply cannot back", kvReply("STAT_COUNT=100000000\r\n"), false, {}},
        {"Base64 of 7 characters", "QUJDRA=\r\n", false, {}},
        {"FAILED", "FAILED\r\n", false, {}},
    };
    for (const StatsCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScriptedHost host(answerAll(test.Reply));
        auto client = connectTo(host);
        // stats starts with one record, so the check shows the output is cleared on failure and
        // replaced on success.
        QVector<TasStatRecord> stats = {TasStatRecord{}};
        EXPECT_EQ(pmtest::Await(client->ChartGetAllStats(Chart, 3, stats)), test.Ok);
        EXPECT_EQ(stats, test.Stats);
    }
}

// A node may say with the statistics why a case can never trade
// (WARNING_COUNT, WARNING_<i>). The statistics read the same with or without
// them, a host that sends none gives none, and what one reply said is not
// carried to the next.
TEST(QuorvantaTCPCommand, StatisticsWarningsAreTheLastRepliesOwn)
{
    const QByteArray stats = "STAT_COUNT=1\r\nSTAT_0_NAME=Trades\r\nSTAT_0_TYPE=1\r\nSTAT_0_COMBO=0\r\n";
    // The replies sit behind a shared pointer, so the script copied into the host uses up the same
    // list. Each request takes the next reply, and a request after the last gets none.
    auto replies = std::make_shared<QList<QByteArray>>(QList<QByteArray>{
        P::Base64Encode(stats + "WARNING_COUNT=2\r\nWARNING_0=never A\r\nWARNING_1=never B\r\n") + "\r\n",
        P::Base64Encode(stats) + "\r\n",
        P::Base64Encode(stats + "WARNING_COUNT=1\r\nWARNING_0=never A\r\n") + "\r\n",
        "FAILED\r\n",
    });
    ScriptedHost host([replies](const QByteArray& line) -> HostAnswer {
        if (line == "OPEN")
            return {Send("REGULAR\r\n")};
        if (line == "CLOSE" || replies->isEmpty())
            return {};
        return {Send(replies->takeFirst())};
    });
    auto client = connectTo(host);
    // All three readable replies hold the same statistics, with or without warnings.
    const QVector<TasStatRecord> expected = {{QStringLiteral("Trades"), 0.0, 0.0, 0.0, 1}};
    struct Step {
        const char* Name;
        bool Ok;
        QStringList Warnings;
    };
    const Step steps[] = {
        {"with warnings", true, {QStringLiteral("never A"), QStringLiteral("never B")}},
        {"a reply without them", true, {}},
        {"with one", true, {QStringLiteral("never A")}},
        {"refused", false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Name);
        QVector<TasStatRecord> read;
        EXPECT_EQ(pmtest::Await(client->ChartGetAllStats(Chart, 3, read)), step.Ok);
        if (step.Ok) {
            EXPECT_EQ(read, expected);
        }
        // The warnings come only from the last reply, so a reply without them, or a refused one,
        // leaves none.
        EXPECT_EQ(client->StatisticsWarnings(), step.Warnings);
    }
}

// --- Content streams ------------------------------------------------------

struct StreamCase {
    const char* Name;
    HostAnswer Answer;
    bool Ok;
    // Expected content lines; the status line and the end marker are not among them.
    QStringList Lines;
};

TEST(QuorvantaTCPCommand, ReceivesContentStreamsUpToTheEndMarker)
{
    // After an OK status, the lines up to the end marker are the content, ending in CR LF or LF. A
    // marker with a trailing blank is content. Silence, a hang-up or an empty line ends the stream
    // early but still succeeds with the lines read so far. An unterminated l2 before a hang-up is
    // dropped. A FAILED status or no status fails with no lines.
    const QList<StreamCase> cases = {
        {"complete", {Send("OK\r\nl1\r\nl2\n" + EndLine)}, true, {QStringLiteral("l1"), QStringLiteral("l2")}},
        {"empty block", {Send("OK\r\n" + EndLine)}, true, {}},
        {"marker with a blank is content",
         {Send("OK\r\n" + QByteArray(P::EndMarker) + " \r\n" + EndLine)},
         true,
         {QString::fromLatin1(P::EndMarker) + QLatin1Char(' ')}},
        {"cut by silence", {Send("OK\r\nl1\r\n")}, true, {QStringLiteral("l1")}},
        {"cut by hanging up", {Send("OK\r\nl1\r\nl2"), CloseConnection()}, true, {QStringLiteral("l1")}},
        {"cut by an empty line", {Send("OK\r\nl1\r\n\r\nl2\r\n" + EndLine)}, true, {QStringLiteral("l1")}},
        {"status FAILED", {Send("FAILED\r\nl1\r\n" + EndLine)}, false, {}},
        {"no status", {}, false, {}},
    };
    for (const char* command : {"APPGETWINDOW", "APPGETWINDOWLIST"}) {
        for (const StreamCase& test : cases) {
            SCOPED_TRACE(std::string(command) + ": " + test.Name);
            int asked = 0;
            // command is copied into the script; only the first request for that command gets the
            // case's answer.
            ScriptedHost host([&test, command, asked](const QByteArray& line) mutable -> HostAnswer {
                const QByteArray word = commandWord(line);
                if (word == "OPEN")
                    return {Send("REGULAR\r\n")};
                if (word == command && ++asked == 1)
                    return test.Answer;
                // CHARTGETVALUE gets 120, which the follow-up check must read instead of any
                // leftover stream line.
                if (word == "CHARTGETVALUE")
                    return {Send("120\r\n")};
                return {};
            });
            auto client = connectTo(host);
            QStringList lines = {QStringLiteral("old")};
            // The same cases run against both stream commands; only the way the request is made
            // differs.
            const bool ok = QByteArray(command) == "APPGETWINDOW" ? pmtest::Await(client->AppGetWindow(Chart, 4, lines))
                                                                 : pmtest::Await(client->AppGetWindowList(4, lines));
            EXPECT_EQ(ok, test.Ok);
            EXPECT_EQ(lines, test.Lines);
            // The rest of a cut stream must not pass for the next reply.
            if (client->IsConnected()) {
                QString value;
                EXPECT_TRUE(pmtest::Await(client->ChartGetValue(Chart, QStringLiteral("DaysToLoad"), 0, value)));
                EXPECT_EQ(value, QStringLiteral("120"));
            }
        }
    }
}

} // namespace

namespace {

// --- How a command ended, and what happens while it waits -----------------

struct StatusCase {
    const char* Name;
    HostAnswer Answer;
    TasCommandStatus Status;
};

TEST(QuorvantaTCPCommand, ReportsHowTheLastCommandEnded)
{
    // A value ends as Replied, FAILED as Refused, a line that is not a count as BadReply, and
    // silence or a hang-up as NoReply.
    const QList<StatusCase> cases = {
        {"a value", {Send("3\r\n")}, TasCommandStatus::Replied},
        {"FAILED", {Send("FAILED\r\n")}, TasCommandStatus::Refused},
        {"not a number", {Send("three\r\n")}, TasCommandStatus::BadReply},
        {"silence", {}, TasCommandStatus::NoReply},
        {"hung up", {CloseConnection()}, TasCommandStatus::NoReply},
    };
    for (const StatusCase& test : cases) {
        SCOPED_TRACE(test.Name);
        ScriptedHost host(byCommand({{"CHARTINDICATORCOUNT", test.Answer}}));
        auto client = connectTo(host);
        int count = 0;
        pmtest::Await(client->ChartIndicatorCount(Chart, count));
        EXPECT_EQ(client->LastStatus(), test.Status);
    }
    // REFUSED is not REGULAR, so the session stays closed and AppReady is never sent, which gives
    // NotSent.
    ScriptedHost refusing(byCommand({{"OPEN", {Send("REFUSED\r\n")}}}));
    auto client = connectTo(refusing);
    pmtest::Await(client->AppReady());
    EXPECT_EQ(client->LastStatus(), TasCommandStatus::NotSent);
}

TEST(QuorvantaTCPCommand, AWaitingCommandLetsTheEventLoopGoOnAndTakesNoSecondOne)
{
    // The host waits 300 ms before its OK to APPREADY, long enough for the timer and a second
    // command to run in the meantime.
    ScriptedHost host(byCommand({{"APPREADY", {Pause(300), Send("OK\r\n")}}, {"CHARTBUSY", {Send("READY\r\n")}}}));
    {
        auto client = connectTo(host, TasHostTimeouts{1000, 5000, 2000});
        int ticks = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(20);
        // The task is created but not awaited yet; the ChartBusy call below is expected to find
        // this command still in progress.
        QCoro::Task<bool> ready = client->AppReady();
        bool busy = true;
        // A second command made while the first waits is refused with NotSent, sends nothing, and
        // sets busy to false.
        EXPECT_FALSE(pmtest::Await(client->ChartBusy(Chart, busy)));
        EXPECT_EQ(client->LastStatus(), TasCommandStatus::NotSent);
        EXPECT_TRUE(pmtest::Await(std::move(ready)));
        // At least five 20 ms ticks show that the event loop kept running while AppReady waited.
        EXPECT_GE(ticks, 5);
    }
    // Only OPEN, APPREADY and CLOSE reached the host, so CHARTBUSY never went out.
    EXPECT_EQ(host.received(), transcript({"OPEN", "APPREADY", "CLOSE"}));
}

} // namespace
