/*
 * Tests reading a node's chart and indicator lists, and preparing a chart before the selector
 * opens. All of it runs against FakeChartNode through FakeChartConnector, with a FakeClock for
 * waits and a scripted dialog for questions. Fixture bundles these pieces and passes them to the
 * code under test as a TasLocalNodeAccess. Each test or case builds a fresh Fixture, so no
 * requests, connections or queued answers carry over. The checks cover the results, including the
 * Complete flag, and what the fake node recorded: its connections and its request lines.
 */
#include "gui/chart/chartlistreader.h"
#include "host/hostmessages.h"
#include "gui/chart/chartpreparation.h"
#include "gui/chart/indicatorlist.h"
#include "tests/gui/support/printers.h"
#include "tests/gui/support/fakechartnode.h"
#include "ui/messagedialog.h"
#include "ui/scriptedmessagedialog.h"

#include <gtest/gtest.h>

namespace {

using Indicator = FakeChartNode::Indicator;

constexpr int TcpPort = 9300;

struct Fixture {
    FakeChartNode Node;
    FakeChartConnector Connector{Node};
    FakeClock Clock;
    TasScriptedMessageDialog Dialog;

    // The access holds pointers and callbacks into this fixture, so the fixture has to outlive any
    // reader or preparation built from it.
    TasLocalNodeAccess Access()
    {
        TasLocalNodeAccess access;
        access.Connector = &Connector;
        access.TcpPort = [] { return TcpPort; };
        // Waits advance the fake clock instead of real time, which lets the tests read the elapsed
        // time and the number of waits from Clock.
        access.Wait = Clock.Wait();
        access.TickCount = Clock.TickCount();
        access.Dialog = &Dialog;
        return access;
    }
    // Collects the text of each question the dialog was asked, in the order asked.
    QStringList Questions() const
    {
        QStringList texts;
        for (const auto& question : Dialog.Questions())
            texts.append(question.Text);
        return texts;
    }
};

// A chart of five indicators: a plain one, a system, one whose name the
// host refuses, and two systems of the same name.
const QList<Indicator> FiveIndicators = {
    {"Moving Average", false, false},
    {"MA Cross", true, false},
    {"", true, true},
    {"RSI Reversal", true, false},
    {"RSI Reversal", true, false},
};

// Names come back in the node's order, unsorted, from one APPGETWINDOWLIST request over one
// connection. With the node not running, the result is incomplete and empty.
TEST(ChartListReader, ReadsTheLocalNodesChartsInOrder)
{
    Fixture f;
    f.Node.Charts = {"Zeta", "Alpha", "Mid"};
    TasChartListReader reader(f.Access());
    TasChartListReader::Charts charts = QCoro::waitFor(reader.ReadCharts());
    EXPECT_TRUE(charts.Complete);
    EXPECT_EQ(charts.Names, (QStringList{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(f.Node.Connections, QStringList{"127.0.0.1:9300"});
    EXPECT_EQ(f.Node.Requests, QStringList{"APPGETWINDOWLIST 4"});

    f.Node.Running = false;
    charts = QCoro::waitFor(reader.ReadCharts());
    EXPECT_FALSE(charts.Complete);
    EXPECT_TRUE(charts.Names.isEmpty());
}

TEST(ChartListReader, RunningMeansTheNodeAnswersAppReady)
{
    Fixture f;
    TasChartListReader reader(f.Access());
    EXPECT_TRUE(QCoro::waitFor(reader.IsQuorvantaRunning()));
    f.Node.Running = false;
    EXPECT_FALSE(QCoro::waitFor(reader.IsQuorvantaRunning()));
}

// Index 2 is the unreadable indicator. It appears as "***ERROR***" among the full names but never
// among the listed ones. IndexOfListed maps each listed row back to its position in the full list,
// so the rows after the gap skip 2.
TEST(ChartListReader, KeepsIndexesAlignedAndListsOnlySystemsWhenAsked)
{
    struct Case {
        const char* Name;
        bool SystemsOnly;
        QStringList Listed;
        QList<int> Indexes;
    };
    const QList<Case> cases = {
        {"systems only", true, {"MA Cross", "RSI Reversal", "RSI Reversal"}, {1, 3, 4}},
        {"all indicators", false, {"Moving Average", "MA Cross", "RSI Reversal", "RSI Reversal"}, {0, 1, 3, 4}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Fixture f;
        f.Node.Charts = {"C"};
        f.Node.Indicators.insert("C", FiveIndicators);
        // A temporary reader is enough here, since waitFor finishes the read before the statement
        // ends.
        const TasChartListReader::Indicators read
            = QCoro::waitFor(TasChartListReader(f.Access()).ReadIndicators("C", test.SystemsOnly));
        EXPECT_TRUE(read.Complete);
        const TasIndicatorList& list = read.List;
        EXPECT_EQ(list.FullNames(),
                  (QStringList{"Moving Average", "MA Cross", "***ERROR***", "RSI Reversal", "RSI Reversal"}));
        EXPECT_EQ(list.ListedNames(), test.Listed);
        QList<int> indexes;
        for (int row = 0; row < list.ListedCount(); ++row)
            indexes.append(list.IndexOfListed(row));
        EXPECT_EQ(indexes, test.Indexes);
        // The unreadable indicator is not asked whether it is a system.
        EXPECT_FALSE(f.Node.Requests.contains("CHARTGETVALUE C IndicatorIsSystem 2"));
    }
}

// The list is built by hand as the reader fills it, with AppendUnreadable for the failing name, so
// that the later indexes stay aligned.
TEST(IndicatorList, TheClickedRowNamesTheSystem)
{
    TasIndicatorList list;
    for (const Indicator& indicator : FiveIndicators) {
        if (indicator.NameFails)
            list.AppendUnreadable();
        else
            list.AppendNamed(indicator.Name, indicator.IsSystem);
    }
    // Past the unreadable one, the fourth indicator is still index 3; of two
    // systems with one name, each row names its own.
    EXPECT_EQ(list.SystemTextOfListed(0), "[1] MA Cross");
    EXPECT_EQ(list.SystemTextOfListed(1), "[3] RSI Reversal");
    EXPECT_EQ(list.SystemTextOfListed(2), "[4] RSI Reversal");
    // Row 3 lies past the three listed systems and row -1 lies before the first; both give an
    // empty text.
    EXPECT_EQ(list.SystemTextOfListed(3), QString());
    EXPECT_EQ(list.SystemTextOfListed(-1), QString());
}

// With BreakAfter 3, the fake answers the count, name 0 and its flag, and the fourth request
// fails. That leaves "Moving Average" followed by "***ERROR***". The request count shows that the
// reader asks nothing further after a failure, and in every case Complete is false.
TEST(ChartListReader, StopsQuietlyWhereTheNodeFails)
{
    struct Case {
        const char* Name;
        int BreakAfter;
        QString Chart;
        QStringList FullNames;
        int Requests;
    };
    const QList<Case> cases = {
        // count, then name 0 and its system flag, then the break.
        {"connection breaks after the first indicator", 3, "C", {"Moving Average", "***ERROR***"}, 4},
        {"no count for a chart that is not open", -1, "Closed", {}, 1},
        {"node gone", 0, "C", {}, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Fixture f;
        f.Node.Charts = {"C"};
        f.Node.Indicators.insert("C", FiveIndicators);
        f.Node.BreakAfter = test.BreakAfter;
        const TasChartListReader::Indicators read
            = QCoro::waitFor(TasChartListReader(f.Access()).ReadIndicators(test.Chart, true));
        EXPECT_FALSE(read.Complete);
        const TasIndicatorList& list = read.List;
        EXPECT_EQ(list.FullNames(), test.FullNames);
        EXPECT_EQ(list.ListedCount(), 0);
        EXPECT_EQ(f.Node.Requests.size(), test.Requests) << f.Node.Requests.join(" | ").toStdString();
    }
}

// Prepare trims both texts and opens exactly one connection per call. When the chart is not open,
// it asks a Yes/No/Cancel question. No goes on to the selector and Cancel stops. Yes sends
// APPOPENWINDOW and waits for the chart; if the chart never appears, Prepare reports "Chart not
// opened" and stops.
TEST(ChartPreparation, AsksTheLocalNodeBeforeTheSelectorOpens)
{
    const QString notOpen = QStringLiteral("Chart not opened yet. YES to open. NO to ignore. CANCEL to abort.");
    struct Case {
        const char* Name;
        bool Running;
        bool ChartOpen;
        int OpensAfterPolls; // 0: the chart cannot be opened
        QList<int> Answers;
        TasChartPreparation::Outcome Outcome;
        QStringList Questions;
        bool OpenSent;
    };
    using O = TasChartPreparation::Outcome;
    const QList<Case> cases = {
        {"open chart", true, true, 0, {}, O::Select, {}, false},
        {"node not answering", false, true, 0, {}, O::Stop, {HostMessages::NotAccessible("127.0.0.1", TcpPort)}, false},
        {"not open, No goes on", true, false, 0, {MessageResult::No}, O::Select, {notOpen}, false},
        {"not open, Cancel stops", true, false, 0, {MessageResult::Cancel}, O::Stop, {notOpen}, false},
        {"not open, Yes opens it", true, false, 3, {MessageResult::Yes}, O::Select, {notOpen}, true},
        {"not open, Yes but it never opens", true, false, 0, {MessageResult::Yes}, O::Stop,
         {notOpen, "Chart not opened"}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        Fixture f;
        f.Node.Running = test.Running;
        f.Node.Charts = {"Other"};
        if (test.ChartOpen)
            f.Node.Charts.append("My Chart");
        // Openable makes "My Chart" appear once the given number of polls has passed, which is 3
        // in the Yes case.
        if (test.OpensAfterPolls > 0)
            f.Node.Openable.insert("My Chart", test.OpensAfterPolls);
        // Answers are queued before Prepare runs, because the scripted dialog hands them out in
        // order.
        for (int answer : test.Answers)
            f.Dialog.Answer(answer);
        const TasChartPreparation::Result prepared = QCoro::waitFor(
            TasChartPreparation(f.Access()).Prepare(QStringLiteral("  My Chart "), QStringLiteral(" [1] MA Cross ")));
        EXPECT_EQ(prepared.Next, test.Outcome);
        EXPECT_EQ(prepared.Chart, "My Chart");
        EXPECT_EQ(prepared.System, "[1] MA Cross");
        EXPECT_EQ(f.Questions(), test.Questions);
        EXPECT_EQ(f.Node.Requests.contains("APPOPENWINDOW My Chart 4"), test.OpenSent);
        EXPECT_EQ(f.Node.Connections.size(), 1);
        // The buttons, the default button and the type are checked only for the not-open question.
        if (!test.Questions.isEmpty() && test.Questions.first() == notOpen) {
            const auto& question = f.Dialog.Questions().first();
            EXPECT_EQ(question.Buttons, MessageButton::YesNoCancel);
            EXPECT_EQ(question.DefaultButton, MessageButton::Yes);
            EXPECT_EQ(question.Type, MessageType::Confirmation);
        }
    }
}

// The chart never opens, so Prepare stops once the fake clock reaches OpenLimitMs, after
// OpenLimitMs / OpenPollMs waits. An empty system text is accepted here.
TEST(ChartPreparation, WaitsForAnOpeningChartAtMostFiveSeconds)
{
    Fixture f;
    f.Node.Charts = {"Other"};
    f.Dialog.Answer(MessageResult::Yes);
    EXPECT_EQ(QCoro::waitFor(TasChartPreparation(f.Access()).Prepare(QStringLiteral("Never"), QString())).Next,
              TasChartPreparation::Outcome::Stop);
    EXPECT_EQ(f.Clock.Now, quint64(TasChartPreparation::OpenLimitMs));
    EXPECT_EQ(f.Clock.Waits, TasChartPreparation::OpenLimitMs / TasChartPreparation::OpenPollMs);
}

// A chart made of blanks trims to empty. Prepare still returns Select, but it clears the system,
// never connects and asks nothing.
TEST(ChartPreparation, AnEmptyChartClearsTheSystemWithoutAskingTheNode)
{
    Fixture f;
    const TasChartPreparation::Result prepared = QCoro::waitFor(
        TasChartPreparation(f.Access()).Prepare(QStringLiteral("   "), QStringLiteral("[1] MA Cross")));
    EXPECT_EQ(prepared.Next, TasChartPreparation::Outcome::Select);
    EXPECT_TRUE(prepared.Chart.isEmpty());
    EXPECT_TRUE(prepared.System.isEmpty());
    EXPECT_TRUE(f.Node.Connections.isEmpty());
    EXPECT_TRUE(f.Dialog.Questions().isEmpty());
}

} // namespace
