// paramora-cli with damaged files, a project run twice at once and a run cut
// off by SIGKILL, over real quorvanta-node processes on 127.0.0.1.
#include "tests/e2e/processes.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

void writeAll(const QString& path, const QByteArray& bytes)
{
    ASSERT_TRUE(pmtest::WriteFile(path, bytes));
}

std::string text(const CliResult& result)
{
    return QString(result.Out + result.Err).toStdString();
}

// A data directory with projects in it; every command gets --data-dir.
class FileSafety : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    QString Data() const { return m_dir.filePath(QStringLiteral("data")); }

    CliResult Cli(const QString& command, const QString& project, const QStringList& options = {},
                  int timeoutMs = 120000) const
    {
        return RunCli(Arguments(command, project, options), timeoutMs);
    }
    QStringList Arguments(const QString& command, const QString& project, const QStringList& options) const
    {
        return QStringList{command, Path(project), QStringLiteral("--data-dir"), Data()} + options;
    }
    // A brute force project over the moving-average cross chart.
    void Init(const QString& project, const QStringList& rules) const
    {
        QStringList options = {QStringLiteral("--chart"), QStringLiteral("SYN1 MA Cross"), QStringLiteral("--system"),
                               QStringLiteral("[1] MA Cross"), QStringLiteral("--force")};
        for (const QString& rule : rules)
            options += {QStringLiteral("--rule"), rule};
        const CliResult result = Cli(QStringLiteral("init"), project, options);
        ASSERT_EQ(result.ExitCode, 0) << text(result);
    }
    static QStringList RunOptions(const NodeProcess& node)
    {
        return {QStringLiteral("--tcp-port"), QString::number(node.Port()), QStringLiteral("--cpu-level"),
                QStringLiteral("20"), QStringLiteral("--yes"), QStringLiteral("--local-name"), QStringLiteral("E2E"),
                QStringLiteral("--progress-every"), QStringLiteral("1")};
    }
    // The rows of a query, each as its CSV line.
    QStringList Rows(const QString& project, const QString& sql) const
    {
        const CliResult result = Cli(QStringLiteral("query"), project, {QStringLiteral("--csv"), sql});
        EXPECT_EQ(result.ExitCode, 0) << text(result);
        QStringList lines = result.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    QTemporaryDir m_dir;
};

const QStringList SmallRules = {QStringLiteral("param:1:0=5..20/5"), QStringLiteral("param:1:1=30..40/10")};

} // namespace

TEST_F(FileSafety, DamagedProjectFilesAreRefusedByEveryCommandAndLeftAsTheyAre)
{
    Init(QStringLiteral("P.opj"), SmallRules);
    const QByteArray whole = pmtest::ReadFile(Path(QStringLiteral("P.opj")));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } rows[] = {
        {"cut short", whole.left(whole.size() * 2 / 3), "it is cut short"},
        {"rule count beyond the file", QByteArray(whole).replace("\r\nItemCount=2\r\n", "\r\nItemCount=2000000000\r\n"),
         "ItemCount=2000000000 counts more than the file holds"},
        {"unknown value kind", QByteArray(whole).replace("\r\nItem_0_OpType=0\r\n", "\r\nItem_0_OpType=42\r\n"),
         "Item_0_OpType=42 is out of range"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.bytes, whole);
        writeAll(Path(QStringLiteral("P.opj")), row.bytes);
        for (const QString& command :
             {QStringLiteral("show"), QStringLiteral("analyze"), QStringLiteral("run"), QStringLiteral("query")}) {
            SCOPED_TRACE(command.toStdString());
            const QStringList options = command == QLatin1String("query")
                ? QStringList{QStringLiteral("Select Count(*) From OpResult")}
                : command == QLatin1String("run") ? QStringList{QStringLiteral("--yes")} : QStringList();
            const CliResult result = Cli(command, QStringLiteral("P.opj"), options);
            EXPECT_EQ(result.ExitCode, 1) << text(result);
            EXPECT_TRUE(result.Err.contains(
                QStringLiteral("The project file %1 cannot be used: ").arg(Path(QStringLiteral("P.opj")))))
                << text(result);
            EXPECT_TRUE(result.Err.contains(QLatin1String(row.problem))) << text(result);
            EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), row.bytes);
        }
    }
}

TEST_F(FileSafety, DamagedResultsAreRefusedUntilTheUserKeepsThemAside)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    QByteArray garbage(65536, Qt::Uninitialized);
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    const QString results = Path(QStringLiteral("P.adb"));
    const QString working = QDir(Data()).filePath(QStringLiteral("temp/P.adb"));
    writeAll(results, garbage);
    const QByteArray workingBefore = pmtest::ReadFile(working);
    const QByteArray projectBefore = pmtest::ReadFile(Path(QStringLiteral("P.opj")));

    for (const QString& command :
         {QStringLiteral("query"), QStringLiteral("run"), QStringLiteral("show"), QStringLiteral("analyze")}) {
        SCOPED_TRACE(command.toStdString());
        const QStringList options = command == QLatin1String("query")
            ? QStringList{QStringLiteral("Select Count(*) From OpResult")}
            : command == QLatin1String("run") ? RunOptions(node) : QStringList();
        result = Cli(command, QStringLiteral("P.opj"), options);
        EXPECT_EQ(result.ExitCode, 1) << text(result);
        EXPECT_TRUE(result.Err.contains(QStringLiteral("The results database %1 is damaged").arg(results)))
            << text(result);
        EXPECT_FALSE(result.Out.contains(QStringLiteral("no results yet")));
        EXPECT_EQ(pmtest::ReadFile(results), garbage);
        EXPECT_EQ(pmtest::ReadFile(working), workingBefore);
        EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), projectBefore);
    }

    // Starting afresh is the user's choice; the damaged file is kept.
    result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"),
                 RunOptions(node) + QStringList{QStringLiteral("--fresh-results")});
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("P-damaged-*.adb")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(pmtest::ReadFile(Path(aside[0])), garbage);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("kept as %1").arg(Path(aside[0])))) << text(result);
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), QStringLiteral("Select Count(*) From OpResult")), QStringList{"8"});
}

TEST_F(FileSafety, AWorkingFolderThatCannotBeWrittenStopsTheRunBeforeItStarts)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    // A file where the folder of the working databases should be.
    QDir(Data()).rmdir(QStringLiteral("temp"));
    writeAll(QDir(Data()).filePath(QStringLiteral("temp")), "not a folder");
    const CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    EXPECT_NE(result.ExitCode, 0) << text(result);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_TRUE(result.Err.contains(QDir(Data()).filePath(QStringLiteral("temp")))) << text(result);
}

TEST_F(FileSafety, ARunCutOffBySigkillResumesAndStoresEveryCaseOnce)
{
    NodeProcess node({QStringLiteral("--case-delay-ms"), QStringLiteral("60")});
    ASSERT_TRUE(node.Started());
    const QStringList rules = {QStringLiteral("param:1:0=5..30/5"), QStringLiteral("param:1:1=40..80/10")};
    // The same cases computed without a fault, for the values.
    Init(QStringLiteral("Clean.opj"), rules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("Clean.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);

    Init(QStringLiteral("P.opj"), rules);
    {
        CliProcess run(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
        // Cut off once a checkpoint holds counted cases and before the end.
        static const QRegularExpression counted(QStringLiteral("\r\nIterationCount=(\\d+)\r\n"));
        ASSERT_TRUE(run.WaitFor(
            [&](const QString&) {
                const int done =
                    counted.match(QString::fromUtf8(pmtest::ReadFile(Path(QStringLiteral("P.opj"))))).captured(1).toInt();
                return done >= 5 && done < 24;
            },
            60000))
            << run.Output().toStdString();
        run.Kill();
    }
    const QString show = Cli(QStringLiteral("show"), QStringLiteral("P.opj")).Out;
    EXPECT_TRUE(show.contains(QStringLiteral("Run state  suspended"))) << show.toStdString();

    CliProcess resumed(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
    QString firstProgress;
    ASSERT_TRUE(resumed.WaitFor(
        [&](const QString& line) {
            if (line.startsWith(QLatin1String("Progress  ")))
                firstProgress = line;
            return !firstProgress.isEmpty();
        },
        60000))
        << resumed.Output().toStdString();
    static const QRegularExpression counted(QStringLiteral("^Progress  (\\d+) / 30"));
    EXPECT_GT(counted.match(firstProgress).captured(1).toInt(), 0) << firstProgress.toStdString();
    result = resumed.Finish(120000);
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Previous results will be erased")));

    const QString rowsSql = QStringLiteral("Select Op_1, Op_2, ClosedNetProfit, TotalTrades From OpResult "
                                           "Order By Op_1, Op_2");
    const QStringList rows = Rows(QStringLiteral("P.opj"), rowsSql);
    EXPECT_EQ(rows.size(), 30);
    EXPECT_EQ(rows, Rows(QStringLiteral("Clean.opj"), rowsSql));
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), QStringLiteral("Select Count(*) From (Select Distinct Op_1, Op_2 From "
                                                           "OpResult)")),
              QStringList{"30"});
}

TEST_F(FileSafety, ASecondRunOfAProjectIsRefusedWhileTheFirstGoesOn)
{
    NodeProcess node({QStringLiteral("--case-delay-ms"), QStringLiteral("60")});
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), {QStringLiteral("param:1:0=5..40/5"), QStringLiteral("param:1:1=40..60/10")});
    CliProcess first(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Progress  "), 60000)) << first.Output().toStdString();
    const CliResult second = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    EXPECT_EQ(second.ExitCode, 1) << text(second);
    EXPECT_TRUE(second.Err.contains(QStringLiteral("The project %1 is open in paramora-cli, process %2 on host")
                                        .arg(Path(QStringLiteral("P.opj")))
                                        .arg(first.ProcessId())))
        << text(second);
    const CliResult done = first.Finish(120000);
    ASSERT_EQ(done.ExitCode, 0) << text(done);
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), QStringLiteral("Select Count(*) From OpResult")), QStringList{"24"});
}

TEST_F(FileSafety, BadRulesNodesAndNetworkSettingsAreToldAndNothingIsWritten)
{
    const struct {
        const char* name;
        QString command;
        QStringList options;
        const char* message;
    } rows[] = {
        {"step of zero", QStringLiteral("init"),
         {"--chart", "C", "--system", "S", "--rule", "param:1:0=5..60/0"},
         "param:1:0 Step Size Value less than or equal to 0"},
        {"falling range", QStringLiteral("init"),
         {"--chart", "C", "--system", "S", "--rule", "param:1:0=60..5/5"},
         "param:1:0 Minimum Value greater than Maximum Value"},
        {"negative step", QStringLiteral("init"),
         {"--chart", "C", "--system", "S", "--rule", "param:1:0=5..60/-5"},
         "param:1:0 Step Size Value less than or equal to 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CliResult result = Cli(row.command, QStringLiteral("Q.opj"), row.options);
        EXPECT_EQ(result.ExitCode, 2) << text(result);
        EXPECT_TRUE(result.Err.contains(QLatin1String(row.message))) << text(result);
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Q.opj"))));
    }

    Init(QStringLiteral("P.opj"), SmallRules);
    const QByteArray project = pmtest::ReadFile(Path(QStringLiteral("P.opj")));
    const CliResult badNode =
        Cli(QStringLiteral("run"), QStringLiteral("P.opj"), {QStringLiteral("--node"), QStringLiteral("B=999.1.1.1:80")});
    EXPECT_EQ(badNode.ExitCode, 2) << text(badNode);
    EXPECT_TRUE(badNode.Err.contains(QStringLiteral("999.1.1.1 is not a valid IPv4 address"))) << text(badNode);
    EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), project);

    const QString settings = QDir(Data()).filePath(QStringLiteral("config/NETWORK.INI"));
    const QByteArray garbage("\x7f" "ELF\x02\x01\x01\x00\x00\x00garbage", 19);
    writeAll(settings, garbage);
    const CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), {QStringLiteral("--yes")});
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("The network settings file %1 does not read").arg(settings)))
        << text(result);
    EXPECT_EQ(pmtest::ReadFile(settings), garbage);
}
