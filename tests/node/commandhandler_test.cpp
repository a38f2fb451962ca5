// The command handler driven line by line, without sockets, on the built-in
// workspace over synthetic data.
#include "node/channelbreakoutkind.h"
#include "node/commandhandler.h"
#include "node/macrosskind.h"
#include "node/nodeoptions.h"
#include "node/rsireversalkind.h"
#include "node/statisticscalculator.h"
#include "node/syntheticprices.h"
#include "node/workspacefile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QElapsedTimer>

using namespace QuorvantaNode;
namespace P = QuorvantaProtocol;

namespace {

// The default chart from AddDefaultCharts that most tests drive; the name must match exactly,
// since CHARTEXISTS with a lower-case name answers NOTFOUND.
const QString maChart = QStringLiteral("SYN1 MA Cross");

// Builds a request line from the command and its arguments; the malformed cases further down write
// such lines by hand with <TOKEN> markers.
QByteArray request(const char* command, const QStringList& args = {})
{
    return P::BuildRequestLine(QByteArray(command), args);
}

// Data replies arrive as Base64 of key-value text; a line that does not decode records a failure,
// and whatever data holds is then parsed.
P::KeyValueText decoded(const QByteArray& line)
{
    QByteArray data;
    EXPECT_TRUE(P::Base64Decode(line, data));
    return P::KeyValueText(data);
}

QList<QStringList> paramLists(const QByteArray& line)
{
    // The parameter lists of one reply, as lists of strings.
    return P::DecodeParamLists(decoded(line));
}

QVector<TasStatRecord> statistics(const QByteArray& line)
{
    // Records a failure if the reply does not decode as statistics, and returns whatever was read.
    QVector<TasStatRecord> stats;
    EXPECT_TRUE(P::DecodeStatistics(decoded(line), stats));
    return stats;
}

// Returns the Combo figure of the named statistic; a missing name records a failure and returns 0,
// so the test goes on and reports further differences.
double value(const QVector<TasStatRecord>& stats, const char* name)
{
    for (const TasStatRecord& s : stats)
        if (s.Name == QLatin1String(name))
            return s.Combo;
    ADD_FAILURE() << "no statistic " << name;
    return 0.0;
}

// Each test gets a workspace holding the default charts and one handler on it whose session SetUp
// has already opened.
class CommandHandlerTest : public ::testing::Test {
protected:
    // The charts are added in the constructor, before SetUp sends OPEN, so they are there when the
    // first request arrives.
    CommandHandlerTest()
        : workspace(std::make_shared<TasPriceStore>(QString()))
    {
        TasWorkspaceFile::AddDefaultCharts(workspace);
    }

    // Other requests answer FAILED until OPEN succeeds, so every test using this fixture starts
    // with an open session.
    void SetUp() override { ASSERT_EQ(One("OPEN"), "REGULAR"); }

    QList<QByteArray> Send(const char* command, const QStringList& args = {})
    {
        // Returns all reply lines, for multi-line replies such as windows and window lists.
        return handler.HandleLine(request(command, args)).Lines;
    }

    // The single reply line of a request.
    QByteArray One(const char* command, const QStringList& args = {}, TasCommandHandler* on = nullptr)
    {
        // The third argument lets a test speak through a second handler on the same workspace;
        // value(0) gives an empty array rather than crashing when no line came back.
        const QList<QByteArray> lines = (on ? on : &handler)->HandleLine(request(command, args)).Lines;
        EXPECT_EQ(lines.size(), 1) << command;
        return lines.value(0);
    }

    // Lets finished computations come back, until the chart is idle.
    bool WaitIdle(const QString& chart)
    {
        // Results come back through the event loop, so the loop is run here in slices of 5 ms
        // between polls, for at most 20 seconds.
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000) {
            if (One("CHARTBUSY", { chart }) == "IDLE")
                return true;
            // Without this the finished result would never be delivered and CHARTBUSY would stay
            // READY.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        return false;
    }

    // A full cycle for system 1: ask for a recalculation, wait until the chart is idle, take this
    // connection's snapshot and read all of its statistics.
    QVector<TasStatRecord> Compute(const QString& chart)
    {
        EXPECT_EQ(One("CHARTCOMPLETERECALC", { chart }), "OK");
        EXPECT_TRUE(WaitIdle(chart));
        EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", { chart, QStringLiteral("1") }), "OK");
        return statistics(One("CHARTGETALLSTATS", { chart, QStringLiteral("1") }));
    }

    // Declared before the handler, so it is built first and the handler never holds a reference to
    // an unbuilt workspace.
    TasWorkspace workspace;
    TasCommandHandler handler { workspace, TasFaultPlan() };
};

} // namespace

// Uses no fixture, since the fixture's SetUp would already have opened the session: APPREADY fails
// before OPEN and succeeds after it, and CLOSE answers nothing but asks for the connection to
// close.
TEST(CommandHandlerSession, OpenComesFirstAndCloseEndsIt)
{
    TasWorkspace workspace(std::make_shared<TasPriceStore>(QString()));
    TasCommandHandler handler(workspace, TasFaultPlan());
    EXPECT_EQ(handler.HandleLine("APPREADY").Lines, QList<QByteArray> { "FAILED" });
    EXPECT_EQ(handler.HandleLine("OPEN").Lines, QList<QByteArray> { "REGULAR" });
    EXPECT_EQ(handler.HandleLine("APPREADY").Lines, QList<QByteArray> { "OK" });
    const TasHandlerOutput closed = handler.HandleLine("CLOSE");
    EXPECT_TRUE(closed.Lines.isEmpty());
    EXPECT_TRUE(closed.Close);
    EXPECT_FALSE(handler.SessionOpen());
}

TEST_F(CommandHandlerTest, UnknownAndMalformedRequestsFail)
{
    // An unknown command, a command in lower case, an unclosed token, text after or before a
    // token, a token with no command, an empty line, too few or too many arguments, and an index
    // that is a word or has a leading space.
    const QByteArray malformed[] = {
        "NOSUCHCOMMAND",
        "appready",
        "CHARTBUSY<TOKEN>SYN1 MA Cross",
        "CHARTBUSY<TOKEN>a</TOKEN>junk",
        "CHARTBUSY junk<TOKEN>a</TOKEN>",
        "<TOKEN>a</TOKEN>",
        "",
        request("CHARTBUSY"),
        request("CHARTBUSY", { maChart, maChart }),
        request("APPREADY", { QStringLiteral("x") }),
        request("CHARTINDICATORNAME", { maChart, QStringLiteral("one") }),
        request("CHARTINDICATORNAME", { maChart, QStringLiteral(" 1") }),
    };
    // Each of these must give exactly one FAILED and keep the connection.
    for (const QByteArray& line : malformed) {
        const TasHandlerOutput out = handler.HandleLine(line);
        EXPECT_EQ(out.Lines, QList<QByteArray> { "FAILED" }) << line.constData();
        EXPECT_FALSE(out.Close);
    }
    // The malformed lines did not end the session: a valid request still succeeds.
    EXPECT_EQ(One("APPREADY"), "OK");
}

TEST_F(CommandHandlerTest, ChartAndIndicatorQueries)
{
    struct Case {
        const char* Command;
        QStringList Args;
        QByteArray Reply;
    };
    // Present in the workspace but not open, so it counts as not found and CHARTBUSY fails for it.
    const QString closedChart = QStringLiteral("SYN7 MA Cross");
    // CHARTINDICATORNAMETOINDEX goes by the name after a bracket: "[0] MA Cross" still gives 1,
    // while a name the chart lacks fails. Entry 7 of the system's values and an unknown value name
    // both fail, as does any query on the closed chart.
    const Case cases[] = {
        { "CHARTEXISTS", { maChart }, "READY" },
        { "CHARTEXISTS", { QStringLiteral("syn1 ma cross") }, "NOTFOUND" },
        { "CHARTEXISTS", { closedChart }, "NOTFOUND" },
        { "CHARTBUSY", { closedChart }, "FAILED" },
        { "CHARTINDICATORCOUNT", { maChart }, "2" },
        { "CHARTINDICATORNAME", { maChart, QStringLiteral("0") }, "Moving Average" },
        { "CHARTINDICATORNAME", { maChart, QStringLiteral("1") }, "MA Cross" },
        { "CHARTINDICATORNAME", { maChart, QStringLiteral("2") }, "FAILED" },
        { "CHARTINDICATORNAMETOINDEX", { maChart, QStringLiteral("[1] MA Cross") }, "1" },
        { "CHARTINDICATORNAMETOINDEX", { maChart, QStringLiteral("[0] MA Cross") }, "1" },
        { "CHARTINDICATORNAMETOINDEX", { maChart, QStringLiteral("Moving Average") }, "0" },
        { "CHARTINDICATORNAMETOINDEX", { maChart, QStringLiteral("[1] RSI Reversal") }, "FAILED" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("IndicatorIsSystem"), QStringLiteral("0") }, "0" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("IndicatorIsSystem"), QStringLiteral("1") }, "1" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("DataCount"), QStringLiteral("0") }, "1" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("DataName"), QStringLiteral("0") }, "SYN1" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("BarType"), QStringLiteral("0") }, "**BarTypeDaily,1,0,1" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("IndicatorSystem1"), QStringLiteral("2") }, "NONE" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("IndicatorSystem1"), QStringLiteral("7") }, "FAILED" },
        { "CHARTGETVALUE", { maChart, QStringLiteral("NoSuchValue"), QStringLiteral("0") }, "FAILED" },
        { "CHARTGETVALUE", { closedChart, QStringLiteral("DataCount"), QStringLiteral("0") }, "FAILED" },
    };
    // The arguments are joined with '|' in the failure message so that a mismatch names its row.
    for (const Case& c : cases)
        EXPECT_EQ(One(c.Command, c.Args), c.Reply) << c.Command << " " << c.Args.join(QLatin1Char('|')).toStdString();
}

TEST_F(CommandHandlerTest, ParameterListsAreKeyValueReplies)
{
    const QString system = QStringLiteral("1");
    // MA Cross parameters in order: FastLength and SlowLength are integers (10 and 30),
    // BandPercent a real (0) and Sides a string (Both).
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMS", { maChart, system })),
        (QList<QStringList> {
            { QStringLiteral("10") }, { QStringLiteral("30") }, { QStringLiteral("0") }, { QStringLiteral("Both") } }));
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMNAMES", { maChart, system })),
        (QList<QStringList> { { QStringLiteral("FastLength") }, { QStringLiteral("SlowLength") },
            { QStringLiteral("BandPercent") }, { QStringLiteral("Sides") } }));
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMTYPES", { maChart, system })),
        (QList<QStringList> { { QStringLiteral("Integer") }, { QStringLiteral("Integer") }, { QStringLiteral("Real") },
            { QStringLiteral("String") } }));
    // The defaults of Sides, parameter 3, are the words it accepts; parameter 4 and indicator 2 do
    // not exist, so both queries fail.
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMDEFAULTS", { maChart, system, QStringLiteral("3") })),
        (QList<QStringList> {
            { QStringLiteral("Both") }, { QStringLiteral("LongOnly") }, { QStringLiteral("ShortOnly") } }));
    EXPECT_EQ(One("CHARTINDICATORPARAMDEFAULTS", { maChart, system, QStringLiteral("4") }), "FAILED");
    EXPECT_EQ(One("CHARTINDICATORPARAMS", { maChart, QStringLiteral("2") }), "FAILED");

    // The changes below are read back at the end: FastLength becomes 15 and BandPercent 0.5 from
    // "0,5", while the refused "x" leaves SlowLength at 30.
    EXPECT_EQ(
        One("CHARTSETVALUE", { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("0"), QStringLiteral("15") }),
        "OK");
    EXPECT_EQ(One("CHARTSETVALUE",
                  { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("2"), QStringLiteral("0,5") }),
        "OK");
    EXPECT_EQ(
        One("CHARTSETVALUE", { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("1"), QStringLiteral("x") }),
        "FAILED");
    // Minute bars are refused on this chart, so it keeps its daily bars, which the time frame
    // checks below rely on.
    EXPECT_EQ(One("CHARTSETVALUE",
                  { maChart, QStringLiteral("BarType"), QStringLiteral("0"), QStringLiteral("**BarTypeMin,1,0,5") }),
        "FAILED");
    // Daily bars cannot honour a time of day: a change of it is refused, the
    // value the chart holds is taken, and the days of the week are computed.
    const struct {
        int entry;
        const char* value;
        const char* reply;
    } timeFrame[] = { { 1, "09:30", "FAILED" }, { 2, "@T160000", "FAILED" }, { 0, "1", "FAILED" }, { 0, "0", "OK" },
        { 9, "0", "OK" }, { 9, "1", "OK" } };
    for (const auto& t : timeFrame)
        EXPECT_EQ(One("CHARTSETVALUE",
                      { maChart, QStringLiteral("CustomizedTimeFrame"), QString::number(t.entry),
                          QLatin1String(t.value) }),
            t.reply)
            << t.entry << " " << t.value;
    // The time the chart holds in entry 1 reads back as empty text.
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("CustomizedTimeFrame"), QStringLiteral("1") }), "");
    // A superposition too fine for the prices is refused when it is set, so
    // that no computation of the chart fails on it.
    const QString tooFine = QStringLiteral("**PriceRange,2,1,@0.0001,0,1");
    // Accepted on this chart and read back exactly as sent.
    const QString renko = QStringLiteral("**Renko,2,1,@2,0,0");
    EXPECT_EQ(One("CHARTSETVALUE", { maChart, QStringLiteral("SuperPos"), QStringLiteral("0"), tooFine }), "FAILED");
    // The refused superposition left the chart as it was, with no superposition.
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SuperPos"), QStringLiteral("0") }), "None");
    EXPECT_EQ(One("CHARTSETVALUE", { maChart, QStringLiteral("SuperPos"), QStringLiteral("0"), renko }), "OK");
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SuperPos"), QStringLiteral("0") }), renko);
    // Returns the chart to no superposition after the Renko check.
    EXPECT_EQ(One("CHARTSETVALUE", { maChart, QStringLiteral("SuperPos"), QStringLiteral("0"), QStringLiteral("None") }),
        "OK");
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMS", { maChart, system })),
        (QList<QStringList> { { QStringLiteral("15") }, { QStringLiteral("30") }, { QStringLiteral("0.5") },
            { QStringLiteral("Both") } }));
}

// The fixture's handler asks for a recalculation on the default system and reads back its
// statistics and run dates.
TEST_F(CommandHandlerTest, RecalcIsBusyUntilTheWorkerIsDoneThenReportsStatistics)
{
    EXPECT_EQ(One("CHARTCOMPLETERECALC", { maChart }), "OK");
    // The result comes back through the event loop, so the chart is busy now.
    EXPECT_EQ(One("CHARTBUSY", { maChart }), "READY");
    ASSERT_TRUE(WaitIdle(maChart));
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", { maChart, QStringLiteral("1") }), "OK");
    const QVector<TasStatRecord> stats = statistics(One("CHARTGETALLSTATS", { maChart, QStringLiteral("1") }));
    // One record for every statistic the calculator knows.
    EXPECT_EQ(stats.size(), TasStatisticsCalculator::Names().size());
    EXPECT_GT(value(stats, "TotalTrades"), 10);
    // The net profit must be the closed profit plus the open position's profit, to within 1e-6.
    EXPECT_NEAR(value(stats, "NetProfit"), value(stats, "ClosedNetProfit") + value(stats, "OpenPositionProfit"), 1e-6);

    // The system's run dates come back in "@D" form; asking them of the plain indicator 0 fails,
    // as do its statistics and snapshot.
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemFirstDate"), QStringLiteral("1") }), "@D20000103");
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemLastDate"), QStringLiteral("1") }), "@D20201231");
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemFirstDate"), QStringLiteral("0") }), "FAILED");
    EXPECT_EQ(One("CHARTGETALLSTATS", { maChart, QStringLiteral("0") }), "FAILED");
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", { maChart, QStringLiteral("0") }), "FAILED");

    // New values change the statistics once the chart has computed again.
    EXPECT_EQ(
        One("CHARTSETVALUE", { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("1"), QStringLiteral("80") }),
        "OK");
    // A SlowLength of 80 gives a different trade count from the default length.
    const QVector<TasStatRecord> slower = Compute(maChart);
    EXPECT_NE(value(slower, "TotalTrades"), value(stats, "TotalTrades"));
}

// Another client may move a shared chart between a case's computation and
// the reading of its statistics. Values set with processing stopped keep the
// chart busy and its results refused until processing resumes and computes
// them, so old statistics are never read beside new values.
TEST_F(CommandHandlerTest, ValuesSetWhileProcessingIsStoppedKeepTheChartBusyUntilComputed)
{
    // The arguments for system 1 results, and the address of SlowLength (parameter 1 of indicator
    // 1).
    const QStringList system = { maChart, QStringLiteral("1") };
    const QStringList slow = { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("1") };
    const QVector<TasStatRecord> before = Compute(maChart);
    // Direct access to the chart state, so the test can watch its Requested counter of
    // computations.
    const TasChartState& chart = *workspace.Find(maChart);

    EXPECT_EQ(One("CHARTSTOPPROCESSING", { maChart }), "OK");
    // With processing stopped, the change is accepted but holds the chart busy, and its results
    // and system dates are refused.
    EXPECT_EQ(One("CHARTSETVALUE", slow + QStringList { QStringLiteral("80") }), "OK");
    EXPECT_EQ(One("CHARTBUSY", { maChart }), "READY");
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", system), "FAILED");
    EXPECT_EQ(One("CHARTGETALLSTATS", system), "FAILED");
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemLastDate"), QStringLiteral("1") }), "FAILED");
    // The value itself reads back as set.
    EXPECT_EQ(One("CHARTGETVALUE", slow), "80");

    // Resuming computes the new values once: the recalculation asked for
    // right after it is the same work.
    const quint64 requested = chart.Requested;
    EXPECT_EQ(One("CHARTSTARTPROCESSING", { maChart }), "OK");
    // Resuming starts exactly one computation for the pending change; the recalculation asked for
    // right after it starts none.
    EXPECT_EQ(chart.Requested, requested + 1);
    EXPECT_EQ(One("CHARTCOMPLETERECALC", { maChart }), "OK");
    EXPECT_EQ(chart.Requested, requested + 1);
    ASSERT_TRUE(WaitIdle(maChart));
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", system), "OK");
    const QVector<TasStatRecord> after = statistics(One("CHARTGETALLSTATS", system));
    EXPECT_NE(value(after, "TotalTrades"), value(before, "TotalTrades"));
    // A further recalculation computes again.
    EXPECT_EQ(One("CHARTCOMPLETERECALC", { maChart }), "OK");
    // Once that result is in, a recalculation adds one more computation.
    EXPECT_EQ(chart.Requested, requested + 2);
    ASSERT_TRUE(WaitIdle(maChart));

    // A value the chart already holds changes nothing; resuming without a
    // change computes nothing.
    EXPECT_EQ(One("CHARTSTOPPROCESSING", { maChart }), "OK");
    // The chart already holds 80, so nothing is pending: the chart stays IDLE and resuming starts
    // no computation.
    EXPECT_EQ(One("CHARTSETVALUE", slow + QStringList { QStringLiteral("80") }), "OK");
    EXPECT_EQ(One("CHARTBUSY", { maChart }), "IDLE");
    EXPECT_EQ(One("CHARTSTARTPROCESSING", { maChart }), "OK");
    EXPECT_EQ(chart.Requested, requested + 2);

    // A live chart recomputes on a change at once.
    EXPECT_EQ(One("CHARTSETVALUE", slow + QStringList { QStringLiteral("30") }), "OK");
    EXPECT_EQ(chart.Requested, requested + 3);
    ASSERT_TRUE(WaitIdle(maChart));
    EXPECT_EQ(value(statistics(One("CHARTGETALLSTATS", system)), "TotalTrades"), value(before, "TotalTrades"));
}

TEST_F(CommandHandlerTest, DateRangeSnapshotsSplitTheRun)
{
    // Statistics of the whole run, which the two ranges below must add up to.
    const QVector<TasStatRecord> whole = Compute(maChart);
    const QStringList system = { maChart, QStringLiteral("1") };
    // Each snapshot narrows this connection's statistics to a date range; GETALLSTATS then reads
    // that snapshot.
    auto range = [&](const char* first, const char* last) {
        EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE",
                      system + QStringList { QLatin1String(first), QLatin1String(last) }),
            "OK");
        return statistics(One("CHARTGETALLSTATS", system));
    };
    // Two adjacent ranges that cover the whole run between them.
    const QVector<TasStatRecord> inSample = range("20000103", "20151231");
    const QVector<TasStatRecord> outOfSample = range("20160101", "20201231");
    // Trades are counted where they exit and NetProfit follows the account,
    // so both add up to the whole run.
    EXPECT_EQ(value(inSample, "TotalTrades") + value(outOfSample, "TotalTrades"), value(whole, "TotalTrades"));
    EXPECT_NEAR(value(inSample, "NetProfit") + value(outOfSample, "NetProfit"), value(whole, "NetProfit"), 1e-6);
    // The second range must hold trades, so the sum is not trivially the whole count in one range.
    EXPECT_GT(value(outOfSample, "TotalTrades"), 0);

    // A snapshot lasts until the chart computes again.
    EXPECT_EQ(One("CHARTCOMPLETERELOAD", { maChart }), "OK");
    ASSERT_TRUE(WaitIdle(maChart));
    EXPECT_EQ(value(statistics(One("CHARTGETALLSTATS", system)), "TotalTrades"), value(whole, "TotalTrades"));

    // A date with trailing text and an empty last date are both refused.
    for (const auto& [first, last] : { std::pair { "2016-01-01x", "20201231" }, std::pair { "20160101", "" } })
        EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE",
                      system + QStringList { QLatin1String(first), QLatin1String(last) }),
            "FAILED");
}

TEST_F(CommandHandlerTest, RunDateRangeLimitsDataAndTradingPeriod)
{
    // As a run with a date range sends them: data up to LastDate, DaysToLoad
    // calendar days with lead days, and the system's trading period.
    for (const auto& [name, index, text] : std::initializer_list<std::tuple<const char*, const char*, const char*>> {
             { "LastDate", "0", "@D20101231" },
             { "CalendarDate", "0", "1" },
             { "DaysToLoad", "0", "736" },
             { "SystemStartDate", "1", "@D20090101" },
             { "SystemEndDate", "1", "@D20101231" },
         })
        ASSERT_EQ(
            One("CHARTSETVALUE", { maChart, QLatin1String(name), QLatin1String(index), QLatin1String(text) }), "OK")
            << name;
    // The statistics themselves are not checked; only the run dates reported afterwards, which
    // must equal the start and end dates set for the system.
    Compute(maChart);
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemFirstDate"), QStringLiteral("1") }), "@D20090101");
    EXPECT_EQ(One("CHARTGETVALUE", { maChart, QStringLiteral("SystemLastDate"), QStringLiteral("1") }), "@D20101231");
}

TEST_F(CommandHandlerTest, ValuesThatCanNeverTradeComeWithAWarningAndTheirStatistics)
{
    struct Case {
        const char* Name;
        const char* Fast;
        const char* Slow;
        const char* DaysToLoad;
        QStringList Warnings;
    };
    // The warning texts expected for each reason; the second names the chart's own bar count.
    const QStringList equal = { QStringLiteral("MA Cross never trades when FastLength equals SlowLength") };
    const QStringList longer
        = { QStringLiteral("MA Cross never trades when FastLength or SlowLength is 40 or more: the chart has 40 bars") };
    // With DaysToLoad 0, FastLength equal to SlowLength is the only reason not to trade. With 40
    // days the chart has 40 bars: a SlowLength of 40 can never trade but 39 can, and when both
    // reasons hold, both warnings come back in that order.
    const Case cases[] = {
        { "lengths that trade", "5", "20", "0", {} },
        { "fast equals slow", "30", "30", "0", equal },
        { "slow as long as the data", "5", "40", "40", longer },
        { "one bar to spare trades", "5", "39", "40", {} },
        { "both reasons", "40", "40", "40", equal + longer },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The rows run on one chart, so each sets all three values and no earlier row leaks into a
        // later one.
        for (const auto& [name, index, text] : { std::tuple { "IndicatorParam1", "0", c.Fast },
                 std::tuple { "IndicatorParam1", "1", c.Slow }, std::tuple { "DaysToLoad", "0", c.DaysToLoad } })
            ASSERT_EQ(
                One("CHARTSETVALUE", { maChart, QLatin1String(name), QLatin1String(index), QLatin1String(text) }), "OK")
                << name;
        const QVector<TasStatRecord> stats = Compute(maChart);
        // Read a second time so the same reply can be decoded for warnings as well as statistics.
        const QByteArray reply = One("CHARTGETALLSTATS", { maChart, QStringLiteral("1") });
        EXPECT_EQ(P::DecodeStatisticsWarnings(decoded(reply)), c.Warnings);
        // The statistics are those of any other case: all of them, and no
        // trade where none can be.
        EXPECT_EQ(statistics(reply), stats);
        EXPECT_EQ(stats.size(), TasStatisticsCalculator::Names().size());
        if (!c.Warnings.isEmpty()) {
            EXPECT_EQ(value(stats, "TotalTrades"), 0);
        }
    }
}

// NeverTrades returns the reasons a system cannot trade on so many bars; an empty list means it
// may trade.
TEST(NeverTrades, EachSystemKnowsWhenItsLengthsLeaveNoBarToTrade)
{
    struct Case {
        const char* Name;
        const TasIndicatorKind* Kind;
        QStringList Values;
        int Bars;
        bool Never;
    };
    const TasMaCrossKind ma;
    const TasRsiReversalKind rsi;
    const TasChannelBreakoutKind channel;
    // MA Cross needs more bars than its longer length (30 fits in 31 bars, 31 does not) and cannot
    // trade at equal lengths on any number of bars. RSI of length 14 needs 17 bars. The channel
    // needs 22 bars for an entry length of 20, whatever its exit length.
    const Case cases[] = {
        { "MA Cross fits", &ma, { "10", "30", "0", "Both" }, 31, false },
        { "MA Cross slow as long as the data", &ma, { "10", "31", "0", "Both" }, 31, true },
        { "MA Cross fast longer than the data", &ma, { "50", "30", "0", "Both" }, 31, true },
        { "MA Cross fast equals slow", &ma, { "12", "12", "1", "LongOnly" }, 1000, true },
        { "RSI fits", &rsi, { "14", "30", "70" }, 17, false },
        { "RSI one bar short", &rsi, { "14", "30", "70" }, 16, true },
        { "Channel fits", &channel, { "20", "10", "0" }, 22, false },
        { "Channel one bar short", &channel, { "20", "10", "0" }, 21, true },
        { "Channel exit length does not matter", &channel, { "5", "500", "0" }, 22, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(!c.Kind->NeverTrades(c.Bars, c.Values).isEmpty(), c.Never);
    }
}

// "Never trades" is a promise: wherever a system says so, on any prices, it
// asks for no entry on a bar whose next bar could fill it. Checked on short
// stretches of synthetic prices with lengths around each system's limit.
TEST(NeverTrades, ASystemThatSaysSoAsksForNoEntryThatCouldFill)
{
    // Synthetic bars in which each short window below is taken.
    const TasPriceBars all = TasSyntheticPrices::Generate(7);
    // The widest window starts at 296 and spans 34 bars, ending at bar 330, so 400 bars is always
    // enough.
    ASSERT_GT(all.size(), 400);
    const TasMaCrossKind ma;
    const TasRsiReversalKind rsi;
    const TasChannelBreakoutKind channel;
    int promises = 0;
    // Short windows so that the tried lengths reach past the bar count, where the limits lie.
    for (const int barCount : { 2, 3, 5, 8, 13, 21, 34 }) {
        for (int start = 0; start < 300; start += 37) {
            const TasPriceBars bars = all.mid(start, barCount);
            QList<std::pair<const TasIndicatorKind*, QStringList>> tried;
            // Lengths run from 1 up to two past the bar count, and SlowLength stays within 2 of
            // FastLength but at least 1, so equal lengths and both sides of each limit are tried.
            for (int a = 1; a <= barCount + 2; ++a) {
                for (int b = qMax(1, a - 2); b <= a + 2; ++b)
                    for (const char* band : { "0", "1" })
                        tried.append({ &ma, { QString::number(a), QString::number(b), QLatin1String(band),
                                                QStringLiteral("Both") } });
                // The RSI length is kept at 2 or more; the channel varies only its entry length.
                tried.append({ &rsi, { QString::number(qMax(2, a)), QStringLiteral("45"), QStringLiteral("55") } });
                tried.append({ &channel, { QString::number(a), QStringLiteral("1"), QStringLiteral("0") } });
            }
            for (const auto& [kind, values] : tried) {
                // Only the settings a system promises never to trade with are checked.
                if (kind->NeverTrades(int(bars.size()), values).isEmpty())
                    continue;
                ++promises;
                const TasSignals out = kind->ComputeSignals(bars, values);
                // A signal on the last bar never fills.
                for (qsizetype i = 0; i + 1 < out.size(); ++i)
                    EXPECT_FALSE(out[i].LongEntry || out[i].ShortEntry)
                        << kind->DefaultName().toStdString() << " " << values.join(QLatin1Char(' ')).toStdString()
                        << " on " << bars.size() << " bars asks for an entry at bar " << i;
            }
        }
    }
    // More than 100 promises must have been checked, so the test cannot pass by checking none.
    EXPECT_GT(promises, 100);
}

TEST_F(CommandHandlerTest, TickReplayChecksItsArgumentsAndRecomputes)
{
    // A valid replay starts a computation, so the chart reports busy; a first argument of 3 and a
    // four-digit date are both refused.
    EXPECT_EQ(One("CHARTTICKREPLAY", { maChart, QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("20200101") }),
        "OK");
    EXPECT_EQ(One("CHARTBUSY", { maChart }), "READY");
    EXPECT_EQ(One("CHARTTICKREPLAY", { maChart, QStringLiteral("3"), QStringLiteral("5"), QStringLiteral("20200101") }),
        "FAILED");
    EXPECT_EQ(One("CHARTTICKREPLAY", { maChart, QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("2020") }),
        "FAILED");
    // Waits for the replay's computation to finish before the test ends.
    EXPECT_TRUE(WaitIdle(maChart));
}

TEST_F(CommandHandlerTest, WindowDefinitionSyncedIntoACopyGivesTheSameChart)
{
    const QString prefix = QStringLiteral("__OPTIMIZER__");
    // The copy's name is the original's with the prefix in front.
    const QString copyName = prefix + maChart;
    // Window kind 4, the only kind the handler accepts (chart windows).
    const QString kind = QStringLiteral("4");
    EXPECT_EQ(One("CHARTEXISTS", { copyName }), "NOTFOUND");
    // Creates the window by copying the chart named after the prefix, so the copy starts equal to
    // the original.
    EXPECT_EQ(One("APPOPENCREATEWINDOW", { prefix, copyName, kind }), "OK");
    EXPECT_EQ(One("CHARTEXISTS", { copyName }), "READY");
    EXPECT_EQ(workspace.Find(copyName)->Definition, workspace.Find(maChart)->Definition);

    // Change the original, then carry its definition over.
    ASSERT_EQ(One("CHARTSETVALUE",
                  { maChart, QStringLiteral("IndicatorSystem1"), QStringLiteral("4"),
                      QStringLiteral("**LIMITEDWORST,1,0,3") }),
        "OK");
    ASSERT_EQ(
        One("CHARTSETVALUE", { maChart, QStringLiteral("Symbol"), QStringLiteral("0"), QStringLiteral("SYN5") }), "OK");
    // A multi-line reply: "OK", the definition lines, then the end marker.
    const QList<QByteArray> window = Send("APPGETWINDOW", { maChart, kind });
    ASSERT_GE(window.size(), 3);
    EXPECT_EQ(window.first(), "OK");
    EXPECT_EQ(window.last(), P::EndMarker);

    // Starts a content stream on the copy; from here lines are taken as definition text, not as
    // requests.
    EXPECT_EQ(One("APPSYNCWINDOW", { copyName, kind, QStringLiteral("N") }), "OK");
    EXPECT_TRUE(handler.InContentStream());
    // The lines after "OK", end marker included, are fed in; none gets a reply, and the end marker
    // closes the stream.
    for (qsizetype i = 1; i < window.size(); ++i)
        EXPECT_TRUE(handler.HandleLine(window[i]).Lines.isEmpty());
    EXPECT_FALSE(handler.InContentStream());
    EXPECT_EQ(workspace.Find(copyName)->Definition, workspace.Find(maChart)->Definition);
    EXPECT_EQ(One("CHARTBUSY", { copyName }), "READY"); // a synced chart computes again
    // The copy's window text equals the original's line for line, so that text does not carry the
    // chart's name.
    EXPECT_EQ(Send("APPGETWINDOW", { copyName, kind }), window);

    // Without a chart of that name to copy, the new window is empty.
    EXPECT_EQ(One("APPOPENCREATEWINDOW", { prefix, prefix + QStringLiteral("Nothing"), kind }), "OK");
    EXPECT_EQ(
        One("CHARTGETVALUE", { prefix + QStringLiteral("Nothing"), QStringLiteral("DataCount"), QStringLiteral("0") }),
        "0");
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULT", { prefix + QStringLiteral("Nothing"), QStringLiteral("1") }), "FAILED");
    // Lets the synced copy's computation finish before the test ends.
    WaitIdle(copyName);
}

TEST_F(CommandHandlerTest, MalformedOrOversizedDefinitionsLeaveTheChartUnchanged)
{
    const QString kind = QStringLiteral("4");
    const TasChartDefinition before = workspace.Find(maChart)->Definition;
    // The window's definition lines without "OK" and the end marker, with DaysToLoad made a value
    // Set refuses.
    QList<QByteArray> window = Send("APPGETWINDOW", { maChart, kind });
    window.removeFirst();
    window.removeLast();
    window.replace(window.indexOf("DaysToLoad=0"), "DaysToLoad=-5");

    // Three streams that must all be refused: one refused value, text that is not a definition,
    // and one line more than MaxStreamLines.
    const QList<QList<QByteArray>> streams = {
        window,
        QList<QByteArray> { "not a definition" },
        QList<QByteArray>(TasCommandHandler::MaxStreamLines + 1, QByteArray("DaysToLoad=1")),
    };
    for (const QList<QByteArray>& stream : streams) {
        // Each stream is opened, fed and closed with the end marker; the definition must stay as
        // it was and no computation may start.
        ASSERT_EQ(One("APPSYNCWINDOW", { maChart, kind, QStringLiteral("Y") }), "OK");
        for (const QByteArray& line : stream)
            EXPECT_TRUE(handler.HandleLine(line).Lines.isEmpty());
        EXPECT_TRUE(handler.HandleLine(P::EndMarker).Lines.isEmpty());
        EXPECT_EQ(workspace.Find(maChart)->Definition, before);
        EXPECT_EQ(One("CHARTBUSY", { maChart }), "IDLE");
    }
    // The third argument must be "Y" or "N"; any other word is refused and no stream is opened.
    EXPECT_EQ(One("APPSYNCWINDOW", { maChart, kind, QStringLiteral("maybe") }), "FAILED");
    EXPECT_FALSE(handler.InContentStream());
}

TEST_F(CommandHandlerTest, WindowListOpenWindowAndKinds)
{
    const QString kind = QStringLiteral("4");
    const QString closedChart = QStringLiteral("SYN7 MA Cross");
    // Lists the open chart windows, framed by "OK" and the end marker.
    EXPECT_EQ(Send("APPGETWINDOWLIST", { kind }),
        (QList<QByteArray> { "OK", "SYN1 MA Cross", "SYN1 RSI Reversal", "SYN1 Channel Breakout", P::EndMarker }));
    EXPECT_EQ(One("APPOPENWINDOW", { closedChart, kind }), "OK");
    EXPECT_EQ(One("CHARTEXISTS", { closedChart }), "READY");
    // Opening the closed chart adds it to the list: "OK", four names and the end marker.
    EXPECT_EQ(Send("APPGETWINDOWLIST", { kind }).size(), 6);
    // An unknown chart cannot be opened, other kinds are refused, and creating a window with an
    // empty prefix fails.
    EXPECT_EQ(One("APPOPENWINDOW", { QStringLiteral("Unknown"), kind }), "FAILED");
    // Only chart windows (kind 4) exist.
    EXPECT_EQ(One("APPGETWINDOWLIST", { QStringLiteral("3") }), "FAILED");
    EXPECT_EQ(One("APPGETWINDOW", { maChart, QStringLiteral("3") }), "FAILED");
    EXPECT_EQ(One("APPBLOCKWINDOW", { maChart, QStringLiteral("5") }), "FAILED");
    EXPECT_EQ(One("APPOPENCREATEWINDOW", { QString(), QStringLiteral("X"), QStringLiteral("1") }), "FAILED");
    // Opening the chart may have started a computation; waiting lets it finish inside the test.
    WaitIdle(closedChart);
}

TEST_F(CommandHandlerTest, BlockStateAndMessagesAreKeptPerChart)
{
    const QString kind = QStringLiteral("4");
    // Blocking one chart leaves the others unblocked.
    EXPECT_EQ(One("APPWINDOWBLOCKED", { maChart, kind }), "0");
    EXPECT_EQ(One("APPBLOCKWINDOW", { maChart, kind }), "OK");
    EXPECT_EQ(One("APPWINDOWBLOCKED", { maChart, kind }), "1");
    EXPECT_EQ(One("APPWINDOWBLOCKED", { QStringLiteral("SYN1 RSI Reversal"), kind }), "0");
    EXPECT_EQ(One("APPBLOCKWINDOWMESSAGE",
                  { maChart, kind, QStringLiteral("Paramora - demo.opj"), QStringLiteral("Completion Time - N/A"),
                      QStringLiteral("Complete Recalc") }),
        "OK");
    // The three message texts are stored on the chart's block state as sent.
    const TasBlockState& block = workspace.Find(maChart)->Block;
    EXPECT_EQ(block.Title, QStringLiteral("Paramora - demo.opj"));
    EXPECT_EQ(block.Status, QStringLiteral("Completion Time - N/A"));
    EXPECT_EQ(block.Action, QStringLiteral("Complete Recalc"));
    EXPECT_EQ(One("APPUNBLOCKWINDOW", { maChart, kind }), "OK");
    EXPECT_EQ(One("APPWINDOWBLOCKED", { maChart, kind }), "0");

    // Stopping clears the chart's Processing flag; starting sets it again, and one indicator sync
    // is counted.
    EXPECT_EQ(One("CHARTSTOPPROCESSING", { maChart }), "OK");
    EXPECT_FALSE(workspace.Find(maChart)->Processing);
    EXPECT_EQ(One("CHARTSTARTPROCESSING", { maChart }), "OK");
    EXPECT_EQ(One("CHARTSYNCINDICATOR", { maChart }), "OK");
    EXPECT_TRUE(workspace.Find(maChart)->Processing);
    EXPECT_EQ(workspace.Find(maChart)->IndicatorSyncs, 1);
}

TEST_F(CommandHandlerTest, ConnectionsShareChartsButNotSnapshots)
{
    // A second connection on the same workspace: a value it sets is seen through the first, but a
    // snapshot belongs only to the connection that took it.
    TasCommandHandler other(workspace, TasFaultPlan());
    ASSERT_EQ(One("OPEN", {}, &other), "REGULAR");
    EXPECT_EQ(One("CHARTSETVALUE",
                  { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("0"), QStringLiteral("7") }, &other),
        "OK");
    EXPECT_EQ(paramLists(One("CHARTINDICATORPARAMS", { maChart, QStringLiteral("1") })).value(0),
        QStringList { QStringLiteral("7") });

    const QVector<TasStatRecord> whole = Compute(maChart);
    const QStringList system = { maChart, QStringLiteral("1") };
    EXPECT_EQ(One("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE",
                  system + QStringList { QStringLiteral("20200101"), QStringLiteral("20201231") }),
        "OK");
    // The other connection took no snapshot: it sees the whole period.
    EXPECT_EQ(value(statistics(One("CHARTGETALLSTATS", system, &other)), "TotalTrades"), value(whole, "TotalTrades"));
    // The one-year snapshot of the first connection counts fewer trades than the whole run.
    EXPECT_LT(value(statistics(One("CHARTGETALLSTATS", system)), "TotalTrades"), value(whole, "TotalTrades"));
}

TEST(CommandHandlerFaults, InjectedMisbehaviour)
{
    TasWorkspace workspace(std::make_shared<TasPriceStore>(QString()));
    TasWorkspaceFile::AddDefaultCharts(workspace);
    const QByteArray busy = request("CHARTBUSY", { maChart });
    const QByteArray stats = request("CHARTGETALLSTATS", { maChart, QStringLiteral("1") });

    // OPEN is refused, so the session never opens and APPREADY fails.
    TasFaultPlan refuse;
    refuse.RefuseOpen = true;
    TasCommandHandler refused(workspace, refuse);
    EXPECT_EQ(refused.HandleLine("OPEN").Lines, QList<QByteArray> { "REFUSED" });
    EXPECT_EQ(refused.HandleLine("APPREADY").Lines, QList<QByteArray> { "FAILED" });

    TasFaultPlan quiet;
    // CHARTBUSY gets no reply at all, and CHARTGETALLSTATS gets one line that does not decode as
    // statistics.
    quiet.Rules = { { TasFaultAction::Silent, "CHARTBUSY" }, { TasFaultAction::Garbage, "CHARTGETALLSTATS" } };
    quiet.BusyForever = true;
    TasCommandHandler odd(workspace, quiet);
    odd.HandleLine("OPEN");
    EXPECT_TRUE(odd.HandleLine(busy).Lines.isEmpty());
    const QList<QByteArray> garbage = odd.HandleLine(stats).Lines;
    ASSERT_EQ(garbage.size(), 1);
    QByteArray data;
    QVector<TasStatRecord> decoded;
    EXPECT_FALSE(P::Base64Decode(garbage[0], data) && P::DecodeStatistics(P::KeyValueText(data), decoded));

    TasFaultPlan busyPlan;
    busyPlan.BusyForever = true;
    TasCommandHandler alwaysBusy(workspace, busyPlan);
    alwaysBusy.HandleLine("OPEN");
    // With BusyForever alone, CHARTBUSY answers READY even though no computation was asked for.
    EXPECT_EQ(alwaysBusy.HandleLine(busy).Lines, QList<QByteArray> { "READY" });

    TasFaultPlan drop;
    // Two requests are answered; the third gets no reply and closes the connection.
    drop.DropAfter = 2;
    TasCommandHandler dropping(workspace, drop);
    EXPECT_EQ(dropping.HandleLine("OPEN").Lines, QList<QByteArray> { "REGULAR" });
    EXPECT_EQ(dropping.HandleLine("APPREADY").Lines, QList<QByteArray> { "OK" });
    const TasHandlerOutput third = dropping.HandleLine("APPREADY");
    EXPECT_TRUE(third.Lines.isEmpty());
    EXPECT_TRUE(third.Close);
}

// The fault forms as the command line gives them, over two connections of
// one node: counts run over the node, not per connection.
TEST(CommandHandlerFaults, FormsCountOverTheWholeNode)
{
    TasWorkspace workspace(std::make_shared<TasPriceStore>(QString()));
    // These two markers are compared by pointer further down, so rows must use these named values
    // rather than equal literals.
    constexpr const char* silent = "(none)";
    constexpr const char* dropped = "(dropped)";
    struct Step {
        int connection;
        const char* line;
        const char* reply;
    };
    struct Row {
        const char* name;
        QStringList options;
        std::vector<Step> steps;
    };
    // A count runs over the whole node: "once" fires on the first matching request from either
    // connection, and "after=2" lets two requests through across both. When OPEN fails, that
    // connection stays closed while the next one opens. With two rules on one command, the silent
    // rule wins on the request it fires for. A plain drop count applies to every connection,
    // ":once" to the first only.
    const Row rows[] = {
        { "fail always", { "--fault-fail", "APPREADY" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", "FAILED" }, { 1, "OPEN", "REGULAR" },
                { 1, "APPREADY", "FAILED" }, { 0, "APPREADY", "FAILED" } } },
        { "fail once: the first request of the node only", { "--fault-fail", "appready:once" },
            { { 0, "OPEN", "REGULAR" }, { 1, "OPEN", "REGULAR" }, { 1, "APPREADY", "FAILED" }, { 0, "APPREADY", "OK" },
                { 1, "APPREADY", "OK" } } },
        { "silent after two", { "--fault-silent", "APPREADY:after=2" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", "OK" }, { 1, "OPEN", "REGULAR" }, { 1, "APPREADY", "OK" },
                { 0, "APPREADY", silent }, { 1, "APPREADY", silent }, { 1, "CHARTBUSY<TOKEN>x</TOKEN>", "FAILED" } } },
        { "garbage once after one", { "--fault-garbage", "APPREADY:once:after=1" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", "OK" }, { 0, "APPREADY", "~~GARBAGE~~" },
                { 0, "APPREADY", "OK" } } },
        { "always is the default form", { "--fault-fail", "APPREADY:always" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", "FAILED" }, { 0, "APPREADY", "FAILED" } } },
        { "OPEN failed once: the next connection opens", { "--fault-fail", "OPEN:once" },
            { { 0, "OPEN", "FAILED" }, { 0, "APPREADY", "FAILED" }, { 1, "OPEN", "REGULAR" },
                { 1, "APPREADY", "OK" } } },
        { "OPEN silent", { "--fault-silent", "OPEN" },
            { { 0, "OPEN", silent }, { 0, "APPREADY", "FAILED" }, { 1, "OPEN", silent } } },
        { "two faults on one command: silent before failed",
            { "--fault-fail", "APPREADY:after=1", "--fault-silent", "APPREADY:once:after=2" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", "OK" }, { 0, "APPREADY", "FAILED" }, { 0, "APPREADY", silent },
                { 0, "APPREADY", "FAILED" } } },
        { "every connection dropped after one request", { "--fault-drop-after", "1" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", dropped }, { 1, "OPEN", "REGULAR" },
                { 1, "APPREADY", dropped } } },
        { "only the first connection dropped", { "--fault-drop-after", "1:once" },
            { { 0, "OPEN", "REGULAR" }, { 0, "APPREADY", dropped }, { 1, "OPEN", "REGULAR" }, { 1, "APPREADY", "OK" },
                { 1, "APPREADY", "OK" } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TasNodeOptions options;
        QString error;
        // The option list starts with a program name, as a real command line would.
        ASSERT_TRUE(TasNodeOptions::Parse(QStringList { "quorvanta-node" } + row.options, options, error))
            << error.toStdString();
        // Options are parsed afresh for each row, and both connections take the same fault plan
        // from them.
        TasCommandHandler first(workspace, options.Faults);
        TasCommandHandler second(workspace, options.Faults);
        TasCommandHandler* connections[] = { &first, &second };
        for (const Step& step : row.steps) {
            SCOPED_TRACE(step.line);
            const TasHandlerOutput out = connections[step.connection]->HandleLine(step.line);
            // A dropped connection closes with no reply, a silent one stays open with no reply,
            // and any other step must get exactly its one expected line.
            if (step.reply == dropped) {
                EXPECT_TRUE(out.Close);
                EXPECT_TRUE(out.Lines.isEmpty());
            } else if (step.reply == silent) {
                EXPECT_FALSE(out.Close);
                EXPECT_TRUE(out.Lines.isEmpty());
            } else {
                EXPECT_FALSE(out.Close);
                EXPECT_EQ(out.Lines, QList<QByteArray> { step.reply });
            }
        }
    }
}

TEST_F(CommandHandlerTest, RefusedCommandChangesNothing)
{
    TasFaultPlan plan;
    // As the steps below show, each rule fails its command the first time only.
    plan.Rules = { { TasFaultAction::Fail, "CHARTSETVALUE", 0, true },
        { TasFaultAction::Fail, "CHARTCOMPLETERECALC", 0, true } };
    TasCommandHandler faulty(workspace, plan);
    ASSERT_EQ(One("OPEN", {}, &faulty), "REGULAR");
    const QStringList fast = { maChart, QStringLiteral("IndicatorParam1"), QStringLiteral("0") };
    const QByteArray before = One("CHARTGETVALUE", fast, &faulty);
    EXPECT_EQ(One("CHARTSETVALUE", fast + QStringList { QStringLiteral("17") }, &faulty), "FAILED");
    // The refused set left the value as it was, and the refused recalculation started no
    // computation.
    EXPECT_EQ(One("CHARTGETVALUE", fast, &faulty), before);
    EXPECT_EQ(One("CHARTCOMPLETERECALC", { maChart }, &faulty), "FAILED");
    EXPECT_EQ(One("CHARTBUSY", { maChart }, &faulty), "IDLE");
    // The second attempt is not refused and takes effect.
    EXPECT_EQ(One("CHARTSETVALUE", fast + QStringList { QStringLiteral("17") }, &faulty), "OK");
    EXPECT_EQ(One("CHARTGETVALUE", fast, &faulty), "17");
}

TEST(NodeOptions, MalformedFaultFormsAreRefused)
{
    // An empty command, a command with a space, no command, an unknown word, a negative or missing
    // "after" count, a bad drop count, and a repeated or unknown drop form.
    const QStringList rows[] = {
        { "--fault-fail", "" },
        { "--fault-fail", "CHART SETVALUE" },
        { "--fault-fail", ":once" },
        { "--fault-fail", "APPREADY:twice" },
        { "--fault-silent", "APPREADY:after=-1" },
        { "--fault-garbage", "APPREADY:after=x" },
        { "--fault-garbage", "APPREADY:after" },
        { "--fault-drop-after", "x" },
        { "--fault-drop-after", "2:twice" },
        { "--fault-drop-after", "2:once:once" },
        { "--fault-drop-after", "-1" },
    };
    for (const QStringList& row : rows) {
        SCOPED_TRACE(row.join(QLatin1Char(' ')).toStdString());
        TasNodeOptions options;
        QString error;
        EXPECT_FALSE(TasNodeOptions::Parse(QStringList { "quorvanta-node" } + row, options, error));
        // The error starts with the option name, so it tells the user which option was rejected.
        EXPECT_TRUE(error.startsWith(row.first())) << error.toStdString();
    }
}

// Every document the help sends the reader to is there.
TEST(NodeOptions, TheHelpNamesOnlyDocumentsThatExist)
{
    // Matches path-like words ending in ".md", each taken relative to the source directory.
    static const QRegularExpression documents(QStringLiteral("[\\w./-]+\\.md\\b"));
    const QString help = TasNodeOptions::HelpText();
    int named = 0;
    for (auto it = documents.globalMatch(help); it.hasNext(); ++named) {
        const QString path = it.next().captured();
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFileInfo(QDir(pmtest::sourceDir()), path).isFile());
    }
    // At least one document must be named, so the test cannot pass on help that names none.
    EXPECT_GT(named, 0);
}

TEST(WorkspaceFile, WrittenWorkspaceLoadsIntoTheSameCharts)
{
    auto store = std::make_shared<TasPriceStore>(QString());
    TasWorkspace original(store);
    TasWorkspaceFile::AddDefaultCharts(original);
    // A value away from its default on one chart, so that the file must carry it.
    ASSERT_TRUE(original.Values().Set(original.Find(maChart)->Definition, QStringLiteral("IndicatorSystem1"), 0,
                                      QStringLiteral("50000")));
    TasWorkspace loaded(store);
    QString error;
    // The written text, parsed into a new workspace, must give the same chart names, definitions
    // and open flags.
    ASSERT_TRUE(TasWorkspaceFile::Parse(TasWorkspaceFile::ToText(original), loaded, error)) << error.toStdString();
    ASSERT_EQ(loaded.Names(), original.Names());
    for (const QString& name : original.Names()) {
        EXPECT_EQ(loaded.Find(name)->Definition, original.Find(name)->Definition) << name.toStdString();
        EXPECT_EQ(loaded.Find(name)->Open, original.Find(name)->Open) << name.toStdString();
    }
    // A closed chart stays closed after loading.
    EXPECT_FALSE(loaded.Find(QStringLiteral("SYN7 MA Cross"))->Open);
}

TEST(WorkspaceFile, MalformedFilesAddNothing)
{
    auto store = std::make_shared<TasPriceStore>(QString());
    TasWorkspace source(store);
    TasWorkspaceFile::AddDefaultCharts(source);
    const QString good = TasWorkspaceFile::ToText(source);
    struct Case {
        const char* Name;
        QString Text;
        const char* Error;
    };
    // Each case breaks the good text in one way: no text, a line before the first window, the
    // windows repeated, the Open lines removed, and an empty symbol in the first window.
    const Case cases[] = {
        {"empty", QString(), "no chart window"},
        {"text before the first window", QStringLiteral("Name=X\n") + good, "line 1: expected \"[Window]\""},
        {"repeated window", good + good.mid(good.indexOf(QLatin1String("[Window]"))), "repeated name"},
        {"no Open line", QString(good).replace(QStringLiteral("Open=1\n"), QString()), "must begin with"},
        {"bad definition", QString(good).replace(QStringLiteral("Symbol0=SYN1"), QStringLiteral("Symbol0=")),
         "window 1: value \"\" refused for Symbol0"},
    };
    for (const Case& c : cases) {
        TasWorkspace target(store);
        QString error;
        EXPECT_FALSE(TasWorkspaceFile::Parse(c.Text, target, error)) << c.Name;
        EXPECT_TRUE(error.contains(QLatin1String(c.Error))) << c.Name << ": " << error.toStdString();
        // A failed parse adds no chart at all, even when windows before the fault were well
        // formed.
        EXPECT_TRUE(target.Names().isEmpty()) << c.Name;
    }
}
