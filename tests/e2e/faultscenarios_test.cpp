// Runs over three real nodes on 127.0.0.1, one of them faulty. Whatever the
// fault, every case ends up stored once with the statistics that a
// fault-free run gives it, the run says it lost none, and the healthy nodes
// keep their pace meanwhile.
#include "tests/e2e/cliproject.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTime>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>

using namespace e2e;

namespace {

// 60 cases of 300 ms each on every node; short waits, so that a fault shows
// within seconds.
const QStringList rules = { QStringLiteral("--rule"), QStringLiteral("param:1:0=2..40/2"), QStringLiteral("--rule"),
    QStringLiteral("param:1:1=45..65/10") };
constexpr int totalCases = 60;
constexpr int caseDelayMs = 300;
constexpr int replyTimeoutMs = 1000;
constexpr int replayWaitMs = 2000;
constexpr int failureWindowMs = 4000;
constexpr int runLimitMs = 150000;
// The faulty node's computations before a kill or a freeze: it is then
// well into the run, with a case in flight.
constexpr int computationsBeforeDisturbance = 4;

QStringList nodeArguments(const QStringList& extra = {})
{
    return QStringList { QStringLiteral("--case-delay-ms"), QString::number(caseDelayMs) } + extra;
}

QStringList runTimings(int windowMs)
{
    return { QStringLiteral("--failure-window"), QString::number(windowMs), QStringLiteral("--reply-timeout"),
        QString::number(replyTimeoutMs), QStringLiteral("--replay-wait"), QString::number(replayWaitMs) };
}

// What a node's verbose log tells of the requests it was sent.
struct NodeLogReading {
    // When each computation was asked for, in ms of the day.
    QList<qint64> Computations;
    // "chart at hh:mm:ss.zzz" for each computation asked for while the
    // chart's window was not blocked by the optimizer.
    QStringList UnblockedComputations;

    explicit NodeLogReading(const QString& log)
    {
        static const QRegularExpression request(
            QStringLiteral("^(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d) \\S+ < ([A-Z]+)<TOKEN>([^<]*)</TOKEN>"),
            QRegularExpression::MultilineOption);
        QHash<QString, bool> blocked;
        qint64 dayOffset = 0;
        qint64 last = 0;
        for (auto it = request.globalMatch(log); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            qint64 at
                = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong())
                    * 1000
                + m.captured(4).toLongLong() + dayOffset;
            if (at < last) { // past midnight
                dayOffset += 24 * 3600 * 1000;
                at += 24 * 3600 * 1000;
            }
            last = at;
            const QString command = m.captured(5);
            const QString chart = m.captured(6);
            if (command == QLatin1String("APPBLOCKWINDOW")) {
                blocked[chart] = true;
            } else if (command == QLatin1String("APPUNBLOCKWINDOW")) {
                blocked[chart] = false;
            } else if (command == QLatin1String("CHARTCOMPLETERECALC")
                || command == QLatin1String("CHARTCOMPLETERELOAD") || command == QLatin1String("CHARTTICKREPLAY")) {
                Computations.append(at);
                if (!blocked.value(chart))
                    UnblockedComputations.append(chart + QStringLiteral(" at ") + m.captured(0).left(12));
            }
        }
    }

    // The node's usual time from one computation to the next (the median,
    // so that a wait for the last cases of a run does not count), over the
    // computations asked for between from and to (ms of the day); -1 with
    // fewer than three of them.
    double MedianIntervalMs(qint64 from = 0, qint64 to = std::numeric_limits<qint64>::max()) const
    {
        QList<qint64> intervals;
        for (qsizetype i = 1; i < Computations.size(); ++i)
            if (Computations[i - 1] >= from && Computations[i] <= to)
                intervals.append(Computations[i] - Computations[i - 1]);
        if (intervals.size() < 2)
            return -1;
        std::sort(intervals.begin(), intervals.end());
        return double(intervals[intervals.size() / 2]);
    }
};

bool waitForComputations(NodeProcess& node, int count, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (NodeLogReading(node.Log()).Computations.size() >= count)
            return true;
        QThread::msleep(20);
    }
    return false;
}

// The results of a project: each case's statistics by its rule values.
struct StoredRows {
    QHash<QString, QString> Rows; // "Op_1,Op_2" -> the statistics columns
    QStringList Duplicates; // rule values stored more than once
};

StoredRows storedRows(const CliProject& project)
{
    QStringList header;
    const QVector<QStringList> rows = project.Query(QStringLiteral("Select * From OpResult Order By ID"), &header);
    StoredRows stored;
    for (const QStringList& row : rows) {
        QStringList key;
        QStringList values;
        for (qsizetype i = 0; i < header.size(); ++i) {
            if (header[i].startsWith(QLatin1String("Op_")))
                key.append(row.value(i));
            else if (header[i] != QLatin1String("ID"))
                values.append(row.value(i));
        }
        const QString k = key.join(QLatin1Char(','));
        if (stored.Rows.contains(k))
            stored.Duplicates.append(k);
        stored.Rows.insert(k, values.join(QLatin1Char(',')));
    }
    return stored;
}

// The number the run's last line gives, or -1 when it has none.
int lostCases(const QString& output)
{
    static const QRegularExpression line(QStringLiteral("Lost cases: (\\d+)"));
    int lost = -1;
    for (auto it = line.globalMatch(output); it.hasNext();)
        lost = it.next().captured(1).toInt();
    return lost;
}

// A fault-free run of the same cases over three nodes: every case's
// statistics, and a node's usual time between two cases. Computed once
// and kept in the build tree for every scenario process, under a lock, for
// as long as the node and the command line programs are the same build.
struct Reference {
    QHash<QString, QString> Rows;
    double IntervalMs = 0;
};

QString referenceKey()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(rules.join(QLatin1Char(' ')).toUtf8());
    hash.addData(QByteArray::number(caseDelayMs));
    for (const char* program : { "quorvanta-node", "paramora-cli" }) {
        const QFileInfo info(pmtest::binPath(QLatin1String(program)));
        hash.addData(QByteArray::number(info.size()));
        hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

Reference computeReference()
{
    Reference reference;
    NodeProcess local(nodeArguments()), first(nodeArguments()), second(nodeArguments());
    if (!local.Started() || !first.Started() || !second.Started()) {
        ADD_FAILURE() << "the reference nodes did not start";
        return reference;
    }
    CliProject project;
    const CliResult init = project.Init(rules);
    const CliResult run
        = RunCli(project.RunArguments(local, { &first, &second }, runTimings(failureWindowMs)), runLimitMs);
    const StoredRows stored = storedRows(project);
    if (init.ExitCode != 0 || run.ExitCode != 0 || stored.Rows.size() != totalCases || !stored.Duplicates.isEmpty()) {
        ADD_FAILURE() << "the fault-free reference run failed: " << run.Out.toStdString() << run.Err.toStdString();
        return reference;
    }
    double sum = 0;
    for (NodeProcess* node : { &local, &first, &second }) {
        const double interval = NodeLogReading(node->Log()).MedianIntervalMs();
        if (interval <= 0) {
            ADD_FAILURE() << "a reference node computed too few cases";
            return reference;
        }
        sum += interval;
    }
    reference.Rows = stored.Rows;
    reference.IntervalMs = sum / 3;
    return reference;
}

Reference loadReference()
{
    const QDir dir(QDir(pmtest::binDir()).filePath(QStringLiteral("../e2e-reference")));
    if (!dir.mkpath(QStringLiteral(".")))
        return computeReference();
    const QString key = referenceKey();
    QLockFile lock(dir.filePath(key + QStringLiteral(".lock")));
    lock.setStaleLockTime(0); // held for as long as its process lives
    if (!lock.tryLock(2 * runLimitMs))
        return computeReference();
    Reference reference;
    QFile file(dir.filePath(key + QStringLiteral(".txt")));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        reference.IntervalMs = lines.value(0).toDouble();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype tab = lines[i].indexOf(QLatin1Char('\t'));
            reference.Rows.insert(lines[i].left(tab), lines[i].mid(tab + 1));
        }
        if (reference.Rows.size() == totalCases && reference.IntervalMs > 0)
            return reference;
    }
    reference = computeReference();
    if (reference.Rows.size() == totalCases) {
        QSaveFile out(file.fileName());
        if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
            QByteArray text = QByteArray::number(reference.IntervalMs) + '\n';
            for (auto it = reference.Rows.cbegin(); it != reference.Rows.cend(); ++it)
                text += it.key().toUtf8() + '\t' + it.value().toUtf8() + '\n';
            out.write(text);
            // References of earlier builds are of no more use.
            if (out.commit())
                for (const QString& old : dir.entryList({ QStringLiteral("*.txt") }, QDir::Files))
                    if (old != key + QStringLiteral(".txt"))
                        QFile::remove(dir.filePath(old));
        }
    }
    return reference;
}

const Reference& reference()
{
    static const Reference shared = loadReference();
    return shared;
}

// The built-in charts and the faulty node's own copy of the reference chart,
// as the node had them in its workspace before it was killed.
QString writeWorkspaceWithCopy(const QTemporaryDir& dir)
{
    QProcess print;
    print.start(pmtest::binPath(QStringLiteral("quorvanta-node")),
        { QStringLiteral("--data"), dir.path(), QStringLiteral("--print-workspace") });
    if (!print.waitForFinished(15000))
        return QString();
    const QString text = QString::fromUtf8(print.readAllStandardOutput());
    const QString head = QStringLiteral("[Window]\nName=SYN1 MA Cross\n");
    const qsizetype start = text.indexOf(head);
    if (start < 0)
        return QString();
    qsizetype end = text.indexOf(QStringLiteral("[Window]"), start + head.size());
    if (end < 0)
        end = text.size();
    QString copy = text.mid(start, end - start);
    copy.replace(QStringLiteral("Name=SYN1 MA Cross"), QStringLiteral("Name=__E2E__SYN1 MA Cross"));
    const QString path = dir.filePath(QStringLiteral("workspace.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return QString();
    file.write((text + QLatin1Char('\n') + copy).toUtf8());
    return path;
}

// Checks shared by every scenario once its run is over.
void expectStoredRight(const CliProject& project, const QString& output)
{
    const Reference& ref = reference();
    const StoredRows stored = storedRows(project);
    EXPECT_TRUE(stored.Duplicates.isEmpty())
        << "stored twice: " << stored.Duplicates.join(QLatin1Char(' ')).toStdString();
    QStringList wrong;
    for (auto it = stored.Rows.cbegin(); it != stored.Rows.cend(); ++it)
        if (ref.Rows.value(it.key()) != it.value())
            wrong.append(it.key());
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " rows hold other statistics than their case's, e.g. "
                                 << wrong.mid(0, 5).join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(stored.Rows.size(), totalCases);
    EXPECT_EQ(lostCases(output), 0) << "the run's last lines: " << output.right(1000).toStdString();
}

// The healthy nodes' usual time between cases stays within twice the
// fault-free one, over the run or over a stretch of it (ms of the day).
void expectPace(const QList<NodeProcess*>& healthy, qint64 from = 0, qint64 to = std::numeric_limits<qint64>::max())
{
    const double usual = reference().IntervalMs;
    for (NodeProcess* node : healthy) {
        const double interval = NodeLogReading(node->Log()).MedianIntervalMs(from, to);
        EXPECT_GT(interval, 0) << "a healthy node computed too few cases";
        EXPECT_LE(interval, 2 * usual) << "a healthy node took " << interval << " ms from case to case, not about "
                                       << usual << " ms";
    }
}

void expectNoComputationUnblocked(const QStringList& logs)
{
    for (const QString& log : logs) {
        const NodeLogReading reading(log);
        EXPECT_TRUE(reading.UnblockedComputations.isEmpty())
            << "computed with the window unblocked: "
            << reading.UnblockedComputations.mid(0, 5).join(QStringLiteral(", ")).toStdString();
    }
}

std::string tail(const QString& text)
{
    return text.right(3000).toStdString();
}

enum class Disturbance {
    None,
    Restart, // killed and restarted on its port with the workspace it had
    RestartWithoutCharts, // killed and restarted without the chart copy it had made
    Freeze, // stopped (SIGSTOP) for a while
    FreezeAll, // every node of the run stopped for a while at once
};

struct Scenario {
    const char* Name = "";
    QStringList Fault; // the faulty node's options
    Disturbance Act = Disturbance::None;
    int FreezeMs = 0;
    int WindowMs = failureWindowMs;
    QStringList InitOptions;
};

void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.Name;
}

class FaultScenario : public ::testing::TestWithParam<Scenario> { };

// A node misbehaving as its options say.
Scenario misbehaving(const char* name, const QStringList& fault, const QStringList& initOptions = {})
{
    Scenario s;
    s.Name = name;
    s.Fault = fault;
    s.InitOptions = initOptions;
    return s;
}

// A sound node that something happens to during the run.
Scenario disturbed(const char* name, Disturbance act, int freezeMs = 0, int windowMs = failureWindowMs)
{
    Scenario s;
    s.Name = name;
    s.Act = act;
    s.FreezeMs = freezeMs;
    s.WindowMs = windowMs;
    return s;
}

// A node that answers but refuses ("FAILED") a value, computation or
// statistics request spoils its case, which goes to a healthy node; a
// silent node is given up and its case computed elsewhere. Either way every
// case is stored and none lost.
const Scenario scenarios[] = {
    disturbed("KilledAndRestartedWithItsCharts", Disturbance::Restart),
    disturbed("KilledAndRestartedWithoutItsCharts", Disturbance::RestartWithoutCharts),
    // As 20 s and 80 s are to the program's 60 s failure window.
    disturbed("FrozenWithinTheFailureWindow", Disturbance::Freeze, 2000, 6000),
    disturbed("FrozenBeyondTheFailureWindow", Disturbance::Freeze, 8000, 6000),
    misbehaving("ConnectionDroppedAfterRequests", { "--fault-drop-after", "60" }),
    misbehaving("OpenSilentOnce", { "--fault-silent", "OPEN:once" }),
    misbehaving("OpenSilentAlways", { "--fault-silent", "OPEN" }),
    misbehaving("OpenFailedOnce", { "--fault-fail", "OPEN:once" }),
    misbehaving("OpenFailedAlways", { "--fault-fail", "OPEN" }),
    misbehaving("ChartBusySilentOnce", { "--fault-silent", "CHARTBUSY:once:after=20" }),
    misbehaving("ChartBusySilentAlways", { "--fault-silent", "CHARTBUSY" }),
    misbehaving("ChartBusyFailedOnce", { "--fault-fail", "CHARTBUSY:once:after=20" }),
    misbehaving("ChartBusyFailedAlways", { "--fault-fail", "CHARTBUSY" }),
    misbehaving("SetValueSilentOnce", { "--fault-silent", "CHARTSETVALUE:once:after=4" }),
    misbehaving("SetValueSilentAlways", { "--fault-silent", "CHARTSETVALUE" }),
    misbehaving("SetValueFailedOnce", { "--fault-fail", "CHARTSETVALUE:once:after=4" }),
    misbehaving("SetValueFailedAlways", { "--fault-fail", "CHARTSETVALUE" }),
    misbehaving("RecalcSilentOnce", { "--fault-silent", "CHARTCOMPLETERECALC:once:after=2" }),
    misbehaving("RecalcSilentAlways", { "--fault-silent", "CHARTCOMPLETERECALC" }),
    misbehaving("RecalcFailedOnce", { "--fault-fail", "CHARTCOMPLETERECALC:once:after=2" }),
    misbehaving("RecalcFailedAlways", { "--fault-fail", "CHARTCOMPLETERECALC" }),
    misbehaving("StatisticsSilentOnce", { "--fault-silent", "CHARTGETALLSTATS:once:after=2" }),
    misbehaving("StatisticsSilentAlways", { "--fault-silent", "CHARTGETALLSTATS" }),
    misbehaving("StatisticsFailedOnce", { "--fault-fail", "CHARTGETALLSTATS:once:after=2" }),
    misbehaving("StatisticsFailedAlways", { "--fault-fail", "CHARTGETALLSTATS" }),
    // The window never reports itself blocked, so the wait before each tick
    // replay runs out. The node computes without tick data, so tick replay
    // gives the statistics of a recalculation.
    misbehaving("TickReplayWaitTimesOut", { "--fault-fail", "APPWINDOWBLOCKED" }, { "--tick-precise", "all" }),
    // A reply missed at a step of a case's start: the node's case goes back
    // with its own values, not those of the case before it.
    misbehaving("StopProcessingSilentOnce", { "--fault-silent", "CHARTSTOPPROCESSING:once:after=5" }),
    misbehaving("StartProcessingSilentOnce", { "--fault-silent", "CHARTSTARTPROCESSING:once:after=5" }),
    misbehaving("BlockMessageSilentOnce", { "--fault-silent", "APPBLOCKWINDOWMESSAGE:once:after=5" }),
    misbehaving("ReadBackSilentOnce", { "--fault-silent", "CHARTINDICATORPARAMS:once:after=3" }),
    misbehaving("ConnectionDroppedOnceMidCase", { "--fault-drop-after", "27:once" }),
    disturbed("EveryNodeFrozenAtOnce", Disturbance::FreezeAll, 2500, 6000),
};

} // namespace

TEST_P(FaultScenario, EveryCaseStoredOnceWithItsOwnStatistics)
{
    const Scenario& s = GetParam();
    ASSERT_EQ(reference().Rows.size(), totalCases);

    QTemporaryDir scratch;
    QStringList faultyArguments = nodeArguments(s.Fault);
    if (s.Act == Disturbance::Restart) {
        const QString workspace = writeWorkspaceWithCopy(scratch);
        ASSERT_FALSE(workspace.isEmpty());
        faultyArguments += { QStringLiteral("--workspace"), workspace };
    }
    NodeProcess local(nodeArguments()), healthy(nodeArguments());
    auto faulty = std::make_unique<NodeProcess>(faultyArguments);
    ASSERT_TRUE(local.Started() && healthy.Started() && faulty->Started());
    CliProject project;
    const CliResult init = project.Init(rules + s.InitOptions);
    ASSERT_EQ(init.ExitCode, 0) << init.Err.toStdString();

    CliProcess run(project.RunArguments(local, { faulty.get(), &healthy }, runTimings(s.WindowMs)));
    QStringList faultyLogs;
    qint64 frozenFrom = 0;
    if (s.Act != Disturbance::None) {
        ASSERT_TRUE(waitForComputations(*faulty, computationsBeforeDisturbance, 60000)) << tail(run.Output());
        if (s.Act == Disturbance::Freeze || s.Act == Disturbance::FreezeAll) {
            const QList<NodeProcess*> frozen = s.Act == Disturbance::Freeze
                ? QList<NodeProcess*> { faulty.get() }
                : QList<NodeProcess*> { &local, faulty.get(), &healthy };
            frozenFrom = QTime::currentTime().msecsSinceStartOfDay();
            for (NodeProcess* node : frozen)
                node->Signal(SIGSTOP);
            QThread::msleep(s.FreezeMs);
            for (NodeProcess* node : frozen)
                node->Signal(SIGCONT);
        } else {
            const int port = faulty->Port();
            faultyLogs.append(faulty->Log());
            faulty.reset();
            faulty = std::make_unique<NodeProcess>(faultyArguments, port);
            ASSERT_TRUE(faulty->Started()) << "the node did not restart on port " << port;
        }
    }
    const CliResult result = run.Finish(runLimitMs);
    faultyLogs.append(faulty->Log());

    ASSERT_EQ(result.ExitCode, 0) << tail(result.Out) << result.Err.toStdString();
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed."))) << tail(result.Out);
    expectStoredRight(project, result.Out);
    expectPace({ &local, &healthy });
    // Also while the frozen node holds its case and is not yet given up.
    if (s.Act == Disturbance::Freeze) {
        SCOPED_TRACE("while the node was frozen");
        expectPace({ &local, &healthy }, frozenFrom, frozenFrom + std::min(s.FreezeMs, s.WindowMs));
    }
    expectNoComputationUnblocked(QStringList { local.Log(), healthy.Log() } + faultyLogs);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultScenario, ::testing::ValuesIn(scenarios),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.Name); });

// Interrupted twice (the first time with two signals in a row) and resumed
// each time: every case is computed once more only if it was in flight at
// an interruption, and the last leg computes exactly the cases left.
TEST(FaultScenarios, InterruptedTwiceThenResumedComputesExactlyTheRemainingCases)
{
    ASSERT_EQ(reference().Rows.size(), totalCases);
    NodeProcess local(nodeArguments()), first(nodeArguments()), second(nodeArguments());
    ASSERT_TRUE(local.Started() && first.Started() && second.Started());
    const QList<NodeProcess*> nodes = { &local, &first, &second };
    CliProject project;
    ASSERT_EQ(project.Init(rules).ExitCode, 0);
    const QStringList arguments = project.RunArguments(local, { &first, &second }, runTimings(failureWindowMs));

    // Computations the nodes were asked for since the offsets into their logs.
    auto computationsSince = [&](const QList<qsizetype>& offsets) {
        qsizetype count = 0;
        for (int i = 0; i < nodes.size(); ++i)
            count += NodeLogReading(nodes[i]->Log().mid(offsets[i])).Computations.size();
        return count;
    };
    auto logSizes = [&] {
        QList<qsizetype> sizes;
        for (NodeProcess* node : nodes)
            sizes.append(node->Log().size());
        return sizes;
    };

    qint64 stored = 0;
    for (int leg = 0; leg < 2; ++leg) {
        SCOPED_TRACE(leg == 0 ? "first interruption" : "second interruption");
        const QList<qsizetype> offsets = logSizes();
        CliProcess run(arguments);
        const qint64 target = stored + 12;
        ASSERT_TRUE(run.WaitFor(
            [&](const QString& line) {
                static const QRegularExpression progress(QStringLiteral("^Progress\\s+(\\d+) / "));
                const QRegularExpressionMatch m = progress.match(line);
                return m.hasMatch() && m.captured(1).toLongLong() >= target;
            },
            60000))
            << tail(run.Output());
        run.Terminate();
        if (leg == 0) {
            QThread::msleep(100);
            run.Terminate();
        }
        const CliResult suspended = run.Finish(60000);
        EXPECT_EQ(suspended.ExitCode, 3) << tail(suspended.Out) << suspended.Err.toStdString();
        EXPECT_TRUE(suspended.Out.contains(QStringLiteral("Run suspended"))) << tail(suspended.Out);
        const qint64 now = project.Count();
        ASSERT_GT(now, stored);
        ASSERT_LT(now, totalCases);
        // The cases in flight when the run stopped (at most one per node)
        // are computed again later, and no other.
        const qsizetype computed = computationsSince(offsets);
        EXPECT_GE(computed, now - stored);
        EXPECT_LE(computed, now - stored + nodes.size());
        stored = now;
    }
    const QList<qsizetype> offsets = logSizes();
    const CliResult resumed = RunCli(arguments, runLimitMs);
    ASSERT_EQ(resumed.ExitCode, 0) << tail(resumed.Out) << resumed.Err.toStdString();
    EXPECT_TRUE(resumed.Out.contains(QStringLiteral("Resume optimization by user request.")));
    EXPECT_TRUE(resumed.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_EQ(computationsSince(offsets), totalCases - stored);
    expectStoredRight(project, resumed.Out);
    expectPace(nodes);
    expectNoComputationUnblocked({ local.Log(), first.Log(), second.Log() });
}

namespace {

// The sessions a node's log shows ("... connected").
int sessionsOf(NodeProcess& node)
{
    static const QRegularExpression connected(QStringLiteral(" connected$"), QRegularExpression::MultilineOption);
    int count = 0;
    for (auto it = connected.globalMatch(node.Log()); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace

// One node listed under two names, one of them announced and the other typed
// by hand, and the local node listed once more as a network node: each
// takes part once, and every case is stored with its own statistics.
TEST(FaultScenarios, ANodeListedUnderSeveralNamesTakesPartOnce)
{
    ASSERT_EQ(reference().Rows.size(), totalCases);
    const int udpPort = pmtest::freeUdpPort();
    ASSERT_GT(udpPort, 0);
    NodeProcess local(nodeArguments());
    NodeProcess farm(nodeArguments({ QStringLiteral("--name"), QStringLiteral("FARM"), QStringLiteral("--announce-every"),
        QStringLiteral("1"), QStringLiteral("--announce-to"), QStringLiteral("127.0.0.1:%1").arg(udpPort) }));
    ASSERT_TRUE(local.Started() && farm.Started());
    CliProject project;
    ASSERT_EQ(project.Init(rules).ExitCode, 0);
    const QString farmAddress = QStringLiteral("127.0.0.1:%1").arg(farm.Port());
    const CliResult result = RunCli(project.RunArguments(local, {},
                                        runTimings(failureWindowMs)
                                            + QStringList { QStringLiteral("--discover"), QStringLiteral("2"),
                                                QStringLiteral("--udp-port"), QString::number(udpPort),
                                                QStringLiteral("--node"), QStringLiteral("TYPED=") + farmAddress,
                                                QStringLiteral("--node"), QStringLiteral("AGAIN=") + farmAddress,
                                                QStringLiteral("--node"),
                                                QStringLiteral("HERE=127.0.0.1:%1").arg(local.Port()) }),
        runLimitMs);
    ASSERT_EQ(result.ExitCode, 0) << tail(result.Out) << result.Err.toStdString();
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed."))) << tail(result.Out);
    // Heard and typed nodes run in key order: AGAIN first.
    EXPECT_EQ(result.Out.count(QStringLiteral("(%1) is the node AGAIN_%2 listed again").arg(farmAddress).arg(farm.Port())),
        2)
        << tail(result.Out);
    EXPECT_TRUE(result.Out.contains(
        QStringLiteral("HERE_%1 (127.0.0.1:%1) is the node E2E listed again: it takes part once.").arg(local.Port())))
        << tail(result.Out);
    EXPECT_EQ(result.Out.count(QStringLiteral("listed again: it takes part once.")), 3) << tail(result.Out);
    expectStoredRight(project, result.Out);
    // Both nodes worked; the farm node over one session only.
    EXPECT_GT(NodeLogReading(farm.Log()).Computations.size(), 0);
    EXPECT_EQ(sessionsOf(farm), 1);
}

// Two optimizations on one computer (two projects, one computer name) with
// one node: both work on the same chart of it, each moving its values under
// the other's cases. Every row of both is still its case's own, none is
// lost, and the runs say why the node delivers slowly.
TEST(FaultScenarios, TwoOptimizationsSharingANodesChartStoreOnlyTheirOwnRows)
{
    ASSERT_EQ(reference().Rows.size(), totalCases);
    const QStringList fast = { QStringLiteral("--case-delay-ms"), QStringLiteral("60") };
    NodeProcess shared(fast);
    ASSERT_TRUE(shared.Started());
    CliProject a, b;
    ASSERT_EQ(a.Init(rules).ExitCode, 0);
    ASSERT_EQ(b.Init(rules).ExitCode, 0);
    CliProcess runA(a.RunArguments(shared, {}, runTimings(failureWindowMs)));
    CliProcess runB(b.RunArguments(shared, {}, runTimings(failureWindowMs)));
    const CliResult resultA = runA.Finish(runLimitMs);
    const CliResult resultB = runB.Finish(runLimitMs);
    for (const auto& [project, result] : { std::pair { &a, &resultA }, std::pair { &b, &resultB } }) {
        ASSERT_EQ(result->ExitCode, 0) << tail(result->Out) << result->Err.toStdString();
        EXPECT_TRUE(result->Out.contains(QStringLiteral("Optimization completed."))) << tail(result->Out);
        EXPECT_FALSE(result->Out.contains(QStringLiteral("given up"))) << tail(result->Out);
        expectStoredRight(*project, result->Out);
    }
    // The shared chart moved under some case of one run or the other, and
    // the run names the chart and the node it is on.
    const QRegularExpression changed(
        QStringLiteral("Node E2E \\(127\\.0\\.0\\.1:%1\\): (the values of )?chart \"SYN1 MA Cross\" (was "
                       "changed or recomputed|changed) under a case")
            .arg(shared.Port()));
    EXPECT_TRUE(resultA.Out.contains(changed) || resultB.Out.contains(changed)) << tail(resultA.Out);
}

// A value that no node takes (a fast length above what the system allows)
// suspends the run within seconds with the rule and the value named, and
// the command line ends with a code that is not 0; no node is given up.
// Enough cases that every node meets the refused value long before the
// run could end.
TEST(FaultScenarios, AValueEveryNodeRefusesSuspendsTheRunNamingIt)
{
    NodeProcess local(nodeArguments()), first(nodeArguments()), second(nodeArguments());
    ASSERT_TRUE(local.Started() && first.Started() && second.Started());
    CliProject project;
    ASSERT_EQ(project
                  .Init({ QStringLiteral("--rule"), QStringLiteral("param:1:0=list:4|6|5000|8"), QStringLiteral("--rule"),
                      QStringLiteral("param:1:1=41..79/2") })
                  .ExitCode,
        0);
    QElapsedTimer timer;
    timer.start();
    const CliResult result = RunCli(project.RunArguments(local, { &first, &second }, runTimings(60000)), runLimitMs);
    EXPECT_LT(timer.elapsed(), 30000);
    EXPECT_NE(result.ExitCode, 0) << tail(result.Out);
    EXPECT_TRUE(result.Out.contains(
        QStringLiteral("The nodes refuse the value 5000 of rule 1 (I1_P0_): optimization suspended.")))
        << tail(result.Out);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("CHARTSETVALUE refused: rule 1 value 5000"))) << tail(result.Out);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Run suspended"))) << tail(result.Out);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("given up"))) << tail(result.Out);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Optimization completed."))) << tail(result.Out);
}
