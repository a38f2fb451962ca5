#include "tests/e2e/cliproject.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// A data directory and a project for paramora-cli runs against real nodes.
class DistributedRun : public ::testing::Test {
protected:
    void Init(const QStringList& options)
    {
        const CliResult result = m_project.Init(options);
        ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
    }

    QStringList RunArguments(const NodeProcess& local, const QList<const NodeProcess*>& remotes,
                             const QStringList& extra = {}) const
    {
        return m_project.RunArguments(local, remotes, extra);
    }

    QVector<QStringList> Query(const QString& sql) { return m_project.Query(sql); }
    qint64 Count(const QString& where = QString()) { return m_project.Count(where); }
    QString Show() { return m_project.Show(); }

    CliProject m_project;
};

} // namespace

TEST_F(DistributedRun, BruteForceOverTwoNodesRecordsEveryCaseOnce)
{
    // Cases long enough that the local node cannot do them all while the
    // remote one opens and loads its copy of the chart (about a second).
    NodeProcess local({QStringLiteral("--case-delay-ms"), QStringLiteral("150")});
    NodeProcess remote({QStringLiteral("--case-delay-ms"), QStringLiteral("150")});
    ASSERT_TRUE(local.Started() && remote.Started());
    // 5..20/5 gives four values and 30..60/10 gives four, so there are 16 cases.
    Init({QStringLiteral("--rule"), QStringLiteral("param:1:0=5..20/5"), QStringLiteral("--rule"),
          QStringLiteral("param:1:1=30..60/10")});
    const CliResult result = RunCli(RunArguments(local, {&remote}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Progress ")));
    EXPECT_EQ(Count(), 16);
    // 16 distinct (Op_1, Op_2) pairs among 16 rows means no case is stored twice, and IDs 1..16
    // leave no gaps.
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From (Select Distinct Op_1, Op_2 From OpResult)")).value(0).value(0),
              QStringLiteral("16"));
    EXPECT_EQ(Query(QStringLiteral("Select Min(ID), Max(ID) From OpResult")).value(0),
              (QStringList{QStringLiteral("1"), QStringLiteral("16")}));
    // The remote node works on its own copy of the chart, brought in line
    // with the snapshot of the reference chart.
    const QString remoteLog = remote.Log();
    // The remote's copy is named with the "__E2E__" prefix, taken from --local-name E2E.
    EXPECT_TRUE(remoteLog.contains(
        QStringLiteral("APPOPENCREATEWINDOW<TOKEN>__E2E__</TOKEN><TOKEN>__E2E__SYN1 MA Cross</TOKEN><TOKEN>4</TOKEN>")));
    EXPECT_TRUE(remoteLog.contains(QStringLiteral("APPSYNCWINDOW<TOKEN>__E2E__SYN1 MA Cross</TOKEN><TOKEN>4</TOKEN><TOKEN>N</TOKEN>")));
    EXPECT_TRUE(local.Log().contains(QStringLiteral("APPGETWINDOW<TOKEN>SYN1 MA Cross</TOKEN><TOKEN>4</TOKEN>")));
    const QString show = Show();
    // show gives one share line per node: LOCAL and REMOTE1_ plus digits. Both shares must be
    // non-zero and add up to 16.
    static const QRegularExpression share(QStringLiteral("node (LOCAL|REMOTE1_\\d+): (\\d+) cases"));
    int total = 0, nodes = 0;
    for (auto it = share.globalMatch(show); it.hasNext();) {
        const int cases = it.next().captured(2).toInt();
        EXPECT_GT(cases, 0);
        total += cases;
        ++nodes;
    }
    EXPECT_EQ(nodes, 2);
    EXPECT_EQ(total, 16);
}

TEST_F(DistributedRun, NodeKilledMidRunIsGivenUpAndItsCaseRecordedByTheOther)
{
    NodeProcess local({QStringLiteral("--case-delay-ms"), QStringLiteral("150")});
    NodeProcess remote({QStringLiteral("--case-delay-ms"), QStringLiteral("150")});
    ASSERT_TRUE(local.Started() && remote.Started());
    // 5..30/5 gives six values and 40..80/10 gives five, so there are 30 cases.
    Init({QStringLiteral("--rule"), QStringLiteral("param:1:0=5..30/5"), QStringLiteral("--rule"),
          QStringLiteral("param:1:1=40..80/10")});
    // The short failure window lets the killed node be given up within seconds.
    CliProcess run(RunArguments(local, {&remote}, {QStringLiteral("--failure-window"), QStringLiteral("1500")}));
    ASSERT_TRUE(run.WaitFor(
        [](const QString& line) {
            // Matches a REMOTE1 progress count of 3 or more, so the remote is well into the run
            // when it is killed.
            static const QRegularExpression remoteBusy(QStringLiteral("\\[REMOTE1_\\d+ ([3-9]|\\d\\d) ok"));
            return remoteBusy.match(line).hasMatch();
        },
        60000))
        << run.Output().toStdString();
    remote.Kill();
    const CliResult result = run.Finish(120000);
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_TRUE(result.Out.contains(QStringLiteral("given up")));
    // All 30 cases are still stored, the killed node's cases by the local one.
    EXPECT_EQ(Count(), 30);
    EXPECT_TRUE(Show().contains(QStringLiteral(", given up")));
}

TEST_F(DistributedRun, RunSuspendedBySignalResumesWithoutDuplicates)
{
    NodeProcess local({QStringLiteral("--case-delay-ms"), QStringLiteral("100")});
    ASSERT_TRUE(local.Started());
    // 5..40/5 gives eight values and 40..90/10 gives six, so there are 48 cases.
    Init({QStringLiteral("--rule"), QStringLiteral("param:1:0=5..40/5"), QStringLiteral("--rule"),
          QStringLiteral("param:1:1=40..90/10")});
    {
        CliProcess run(RunArguments(local, {}));
        ASSERT_TRUE(run.WaitFor(
            [](const QString& line) {
                // Waits for at least 5 of the 48 cases before interrupting.
                static const QRegularExpression some(QStringLiteral("^Progress  ([5-9]|\\d\\d) / 48"));
                return some.match(line).hasMatch();
            },
            60000))
            << run.Output().toStdString();
        run.Terminate();
        const CliResult suspended = run.Finish(60000);
        // A terminated run exits with code 3 and leaves the project suspended.
        EXPECT_EQ(suspended.ExitCode, 3) << suspended.Out.toStdString() << suspended.Err.toStdString();
        EXPECT_TRUE(suspended.Out.contains(QStringLiteral("Run suspended")));
    }
    EXPECT_TRUE(Show().contains(QStringLiteral("Run state  suspended")));
    const qint64 before = Count();
    EXPECT_GT(before, 0);
    // The suspended run stored some cases, but not all of them.
    EXPECT_LT(before, 48);
    // The same arguments resume the suspended run, and reaching exactly 48 rows means no case was
    // stored twice.
    const CliResult resumed = RunCli(RunArguments(local, {}));
    ASSERT_EQ(resumed.ExitCode, 0) << resumed.Err.toStdString() << resumed.Out.toStdString();
    EXPECT_TRUE(resumed.Out.contains(QStringLiteral("Resume optimization by user request.")));
    EXPECT_TRUE(resumed.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(Count(), 48);
    EXPECT_TRUE(Show().contains(QStringLiteral("Run state  idle, 48 / 48")));
}

TEST_F(DistributedRun, RandomStrategiesEndWithTheirCounts)
{
    NodeProcess local;
    ASSERT_TRUE(local.Started());
    struct Case {
        const char* name;
        QStringList options;
        // -1 means the exact count is unknown and only minRows is checked.
        int rows;       // -1: at least minRows
        int minRows;
        const char* counted;
    };
    // Monte Carlo's single rule has three values (5, 10, 15), so there are 3 rows, while show
    // counts 20 / 20. Hybrid keeps two values of the first rule and samples 3, giving 6 rows.
    const Case cases[] = {
        {"Monte Carlo", {"--strategy", "montecarlo", "--mc-size", "20", "--rule", "param:1:0=5..15/5"}, 3, 0,
         "20 / 20"},
        {"Hybrid",
         {"--strategy", "hybrid", "--hybrid-size", "3", "--rule", "param:1:0=10..20/10", "--rule",
          "param:1:1=30..900/1;sampled"},
         6, 0, "6 / 6"},
        {"Smart Search",
         {"--strategy", "smart", "--smart-coverage", "10", "--smart-depth", "2", "--rule", "param:1:0=5..50/5",
          "--rule", "param:1:1=60..150/10"},
         -1, 10, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList options;
        for (const QString& o : c.options)
            options.append(o);
        // --force lets init run again over the project left by the previous case.
        options += {QStringLiteral("--force")};
        Init(options);
        const CliResult result = RunCli(RunArguments(local, {}));
        ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
        EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed.")));
        if (c.rows >= 0) {
            EXPECT_EQ(Count(), c.rows);
        } else {
            EXPECT_GE(Count(), c.minRows);
        }
        if (c.counted) {
            EXPECT_TRUE(Show().contains(QLatin1String(c.counted))) << Show().toStdString();
        }
        // Smart Search has no fixed count, so its printed start and second iteration are checked
        // instead.
        if (QLatin1String(c.name) == QLatin1String("Smart Search")) {
            EXPECT_TRUE(result.Out.contains(QStringLiteral("Smart Search - initial cases to consider = 10")));
            EXPECT_TRUE(result.Out.contains(QStringLiteral("Smart Search - iteration 2")));
        }
    }
}

TEST_F(DistributedRun, WalkForwardAndDateRange)
{
    NodeProcess local;
    ASSERT_TRUE(local.Started());
    Init({QStringLiteral("--rule"), QStringLiteral("param:1:0=5..10/5"), QStringLiteral("--walk-forward"),
          QStringLiteral("last:250"), QStringLiteral("--date-range"), QStringLiteral("2005-01-03..2008-12-31"),
          QStringLiteral("--lead-days"), QStringLiteral("10")});
    const CliResult result = RunCli(RunArguments(local, {}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
    // 5..10/5 gives two cases, and both have their walk-forward (_W) statistics filled.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Count(QStringLiteral("Where ClosedNetProfit_W Is Not Null And TotalTrades_W Is Not Null")), 2);
    const QString log = local.Log();
    // The exact tokens that the local node must have been sent.
    for (const char* value :
         {"<TOKEN>LastDate</TOKEN><TOKEN>0</TOKEN><TOKEN>@D20081231</TOKEN>",
          "<TOKEN>CalendarDate</TOKEN><TOKEN>0</TOKEN><TOKEN>1</TOKEN>",
          "<TOKEN>DaysToLoad</TOKEN><TOKEN>0</TOKEN><TOKEN>1469</TOKEN>",
          "<TOKEN>SystemStartDate</TOKEN><TOKEN>1</TOKEN><TOKEN>@D20050103</TOKEN>",
          "<TOKEN>SystemEndDate</TOKEN><TOKEN>1</TOKEN><TOKEN>@D20081231</TOKEN>"})
        EXPECT_TRUE(log.contains(QLatin1String(value))) << value;
    EXPECT_TRUE(log.contains(QStringLiteral("CHARTSNAPSHOTSYSTEMRESULTBYDATERANGE")));
}

TEST_F(DistributedRun, CasesThatCanNeverTradeAreNamedOncePerReasonAndStoredAsAnyOther)
{
    NodeProcess local, remote;
    ASSERT_TRUE(local.Started() && remote.Started());
    // Three of the nine cases have equal lengths.
    Init({QStringLiteral("--rule"), QStringLiteral("param:1:0=10..30/10"), QStringLiteral("--rule"),
          QStringLiteral("param:1:1=10..30/10")});
    const CliResult result = RunCli(RunArguments(local, {&remote}));
    ASSERT_EQ(result.ExitCode, 0) << result.Err.toStdString() << result.Out.toStdString();
    const QString reason = QStringLiteral("MA Cross never trades when FastLength equals SlowLength");
    // Three cases meet the reason, over two nodes, yet the run names it once.
    EXPECT_EQ(result.Out.count(reason), 1) << result.Out.toStdString();
    static const QRegularExpression logged(
        QStringLiteral("Node \\S+ \\([^)]+\\): MA Cross never trades when FastLength equals SlowLength \\(first case: "
                       "(10, 10|20, 20|30, 30)\\)"));
    EXPECT_TRUE(logged.match(result.Out).hasMatch()) << result.Out.toStdString();
    // Each node's log names the reason at most once.
    EXPECT_LE(local.Log().count(reason), 1);
    EXPECT_LE(remote.Log().count(reason), 1);
    EXPECT_EQ(Count(), 9);
    // The three equal pairs are stored like any other case, with zero trades.
    EXPECT_EQ(Query(QStringLiteral("Select Count(*) From OpResult Where Op_1 = Op_2 And TotalTrades = 0")).value(0),
              QStringList{QStringLiteral("3")});

    // The table for people: statistics with the grids' two decimals, counts
    // as whole numbers, columns of numbers aligned to the right.
    const CliResult table = RunCli(QStringList{QStringLiteral("query"), m_project.Path()} + m_project.Common()
                                   + QStringList{QStringLiteral("Select Op_1, Op_2, TotalTrades, NetProfit From OpResult "
                                                                "Order By Op_1, Op_2")});
    ASSERT_EQ(table.ExitCode, 0) << table.Err.toStdString();
    QStringList lines = table.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The header line, the line after it and the nine rows make 11 lines; mid(2) below skips the
    // first two.
    ASSERT_EQ(lines.size(), 11) << table.Out.toStdString();
    static const QRegularExpression blanks(QStringLiteral(" +"));
    EXPECT_EQ(lines[0].trimmed().split(blanks),
              (QStringList{QStringLiteral("Op_1"), QStringLiteral("Op_2"), QStringLiteral("TotalTrades"),
                           QStringLiteral("NetProfit")}));
    // Three whole numbers, then a net profit with exactly two decimals, possibly negative.
    static const QRegularExpression row(QStringLiteral("^ *(\\d+) +(\\d+) +(\\d+) +-?\\d+\\.\\d\\d$"));
    for (const QString& line : lines.mid(2)) {
        const QRegularExpressionMatch match = row.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        if (match.captured(1) == match.captured(2)) {
            EXPECT_EQ(match.captured(3), QStringLiteral("0")) << line.toStdString();
        }
    }
}
