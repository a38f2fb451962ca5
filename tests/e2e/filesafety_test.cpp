// paramora-cli with damaged files, a project run twice at once and a run cut
// off by SIGKILL, over real quorvanta-node processes on 127.0.0.1.
#include "tests/e2e/processes.h"
#include "tests/support/smalltmpfs.h"
#include "tests/support/testsupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// Makes the parent folder first so the file can be written where no command has made a folder yet.
// An ASSERT here returns only from this helper, so the calling test goes on after a failed write.
void writeAll(const QString& path, const QByteArray& bytes)
{
    // Commands that only read make no configuration folder.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    ASSERT_TRUE(pmtest::WriteFile(path, bytes));
}

// Joins both output streams into one string, so a failed expectation prints everything the command
// said.
std::string text(const CliResult& result)
{
    return QString(result.Out + result.Err).toStdString();
}

// A data directory with projects in it; every command gets --data-dir.
class FileSafety : public ::testing::Test {
protected:
    // Every project path is a file inside the test's own temporary directory, which is removed
    // with the fixture.
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    // The data directory sits beside the projects in the same temporary directory and is passed to
    // every command.
    QString Data() const { return m_dir.filePath(QStringLiteral("data")); }

    // Runs the command to its end and returns its exit code and output. Background runs use
    // Arguments directly with CliProcess instead.
    CliResult Cli(const QString& command, const QString& project, const QStringList& options = {},
                  int timeoutMs = 120000) const
    {
        return RunCli(Arguments(command, project, options), timeoutMs);
    }
    // The order is command, project path, --data-dir and its folder, then the caller's options.
    // Synchronous and background runs share this layout.
    QStringList Arguments(const QString& command, const QString& project, const QStringList& options) const
    {
        return QStringList{command, Path(project), QStringLiteral("--data-dir"), Data()} + options;
    }
    // The working copy of a project's results in the data directory.
    QString Working(const QString& project) const
    {
        // Using the absolute path gives one mark for a project however its path was written. Two
        // projects named P in different folders get different marks.
        const QString path = QFileInfo(Path(project)).absoluteFilePath();
        // The mark is the first 8 hex characters of the SHA-1 of the UTF-8 absolute path. The file
        // name is the project's complete base name, a dash, the mark and .adb, under temp in the
        // data directory.
        const QByteArray mark = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        return QDir(Data()).filePath(QStringLiteral("temp/%1-%2.adb")
                                         .arg(QFileInfo(path).completeBaseName(), QString::fromLatin1(mark)));
    }
    // A brute force project over the moving-average cross chart.
    void Init(const QString& project, const QStringList& rules, const QStringList& extra = {}) const
    {
        // The extra options come after --force and before the rules. Each rule is added as its own
        // --rule pair.
        QStringList options = QStringList{QStringLiteral("--chart"), QStringLiteral("SYN1 MA Cross"),
                                          QStringLiteral("--system"), QStringLiteral("[1] MA Cross"),
                                          QStringLiteral("--force")}
            + extra;
        for (const QString& rule : rules)
            options += {QStringLiteral("--rule"), rule};
        const CliResult result = Cli(QStringLiteral("init"), project, options);
        // ASSERT_EQ in this void helper returns only from Init on failure. The test then goes on
        // and fails on its next step.
        ASSERT_EQ(result.ExitCode, 0) << text(result);
    }
    static QStringList RunOptions(const NodeProcess& node)
    {
        // These options give the node's TCP port, --yes so that no question waits for an answer,
        // and progress after every step. Tests that wait for a "Progress  " line depend on the
        // last of these.
        return {QStringLiteral("--tcp-port"), QString::number(node.Port()), QStringLiteral("--cpu-level"),
                QStringLiteral("20"), QStringLiteral("--yes"), QStringLiteral("--local-name"), QStringLiteral("E2E"),
                QStringLiteral("--progress-every"), QStringLiteral("1")};
    }
    // The rows of a query, each as its CSV line.
    QStringList Rows(const QString& project, const QString& sql) const
    {
        // --csv output has a header line followed by one line per row, with CRLF line ends.
        const CliResult result = Cli(QStringLiteral("query"), project, {QStringLiteral("--csv"), sql});
        // EXPECT rather than ASSERT, so a failed query still returns whatever lines it printed and
        // the caller's comparison shows them.
        EXPECT_EQ(result.ExitCode, 0) << text(result);
        QStringList lines = result.Out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        // Drops the header. With a count query the result is a single line, so {"8"} means eight
        // rows. Empty output gives an empty list.
        if (!lines.isEmpty())
            lines.removeFirst();
        return lines;
    }

    QTemporaryDir m_dir;
};

// The first rule gives 5, 10, 15 and 20 (4 values) and the second gives 30 and 40 (2 values). That
// makes 4 × 2 = 8 cases, the count the tests below expect.
const QStringList SmallRules = {QStringLiteral("param:1:0=5..20/5"), QStringLiteral("param:1:1=30..40/10")};

} // namespace

TEST_F(FileSafety, DamagedProjectFilesAreRefusedByEveryCommandAndLeftAsTheyAre)
{
    // Each row below is a copy of the whole file with one kind of damage; the loop checks that
    // every command refuses it.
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
        // If the key searched for is not in the file, replace changes nothing and the row would
        // test an undamaged file. This assertion catches that.
        ASSERT_NE(row.bytes, whole);
        writeAll(Path(QStringLiteral("P.opj")), row.bytes);
        for (const QString& command :
             {QStringLiteral("show"), QStringLiteral("analyze"), QStringLiteral("run"), QStringLiteral("query")}) {
            SCOPED_TRACE(command.toStdString());
            // query needs SQL to run and run needs --yes so that it does not stop at a question.
            // The other commands need no options.
            const QStringList options = command == QLatin1String("query")
                ? QStringList{QStringLiteral("Select Count(*) From OpResult")}
                : command == QLatin1String("run") ? QStringList{QStringLiteral("--yes")} : QStringList();
            const CliResult result = Cli(command, QStringLiteral("P.opj"), options);
            EXPECT_EQ(result.ExitCode, 1) << text(result);
            EXPECT_TRUE(result.Err.contains(
                QStringLiteral("The project file %1 cannot be used: ").arg(Path(QStringLiteral("P.opj")))))
                << text(result);
            EXPECT_TRUE(result.Err.contains(QLatin1String(row.problem))) << text(result);
            // The damaged bytes must still be in place after each command, so no command rewrites
            // a file it refused.
            EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), row.bytes);
        }
    }
}

TEST_F(FileSafety, DamagedResultsAreRefusedUntilTheUserKeepsThemAside)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    // A first successful run, so that a results file and a working copy exist before one of them
    // is damaged.
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    QByteArray garbage(65536, Qt::Uninitialized);
    // A fixed byte pattern fills the file, so later reads can be compared with the same bytes.
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);
    const QString results = Path(QStringLiteral("P.adb"));
    const QString working = Working(QStringLiteral("P.opj"));
    writeAll(results, garbage);
    // Read after the results file is damaged. The working copy is still the one the first run
    // left, and every refused command must leave it so.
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
        // The damaged file must not be taken for results that do not exist yet.
        EXPECT_FALSE(result.Out.contains(QStringLiteral("no results yet")));
        EXPECT_EQ(pmtest::ReadFile(results), garbage);
        EXPECT_EQ(pmtest::ReadFile(working), workingBefore);
        EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), projectBefore);
    }

    // Starting afresh is the user's choice; the damaged file is kept.
    result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"),
                 RunOptions(node) + QStringList{QStringLiteral("--fresh-results")});
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    // With --fresh-results the damaged file is moved aside under a P-damaged- name in the project
    // folder. Exactly one such file is expected.
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("P-damaged-*.adb")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(pmtest::ReadFile(Path(aside[0])), garbage);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("kept as %1").arg(Path(aside[0])))) << text(result);
    // The fresh run stored all 8 cases of SmallRules in new results.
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
    // Any non-zero exit code passes. The test asks only that the run stops and that the error
    // names the path.
    EXPECT_NE(result.ExitCode, 0) << text(result);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Optimization completed.")));
    EXPECT_TRUE(result.Err.contains(QDir(Data()).filePath(QStringLiteral("temp")))) << text(result);
}

TEST_F(FileSafety, ARunCutOffBySigkillResumesAndStoresEveryCaseOnce)
{
    // The node waits 60 ms for each case, so the run lasts long enough to be cut off partway.
    NodeProcess node({QStringLiteral("--case-delay-ms"), QStringLiteral("60")});
    ASSERT_TRUE(node.Started());
    // 5 to 30 by 5 gives 6 values and 40 to 80 by 10 gives 5 values, making 30 cases.
    const QStringList rules = {QStringLiteral("param:1:0=5..30/5"), QStringLiteral("param:1:1=40..80/10")};
    // The same cases computed without a fault, for the values.
    Init(QStringLiteral("Clean.opj"), rules);
    // An uninterrupted run of the same rules gives the reference values that the resumed project
    // is compared with.
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("Clean.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);

    Init(QStringLiteral("P.opj"), rules);
    {
        // The block limits the cut-off run to this scope, so only the resumed run is alive
        // afterwards.
        CliProcess run(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
        // Cut off once a checkpoint holds counted cases and before the end.
        static const QRegularExpression counted(QStringLiteral("\r\nIterationCount=(\\d+)\r\n"));
        ASSERT_TRUE(run.WaitFor(
            [&](const QString&) {
                // Reads the project file on every call and ignores the output line passed in. When
                // there is no IterationCount line, captured is empty and toInt gives 0, which
                // counts as not ready.
                const int done =
                    counted.match(QString::fromUtf8(pmtest::ReadFile(Path(QStringLiteral("P.opj"))))).captured(1).toInt();
                // The kill lands once at least 5 cases are counted in a checkpoint and while fewer
                // than 24 of the 30 are, so there is work both before and after the cut.
                return done >= 5 && done < 24;
            },
            60000))
            << run.Output().toStdString();
        run.Kill();
    }
    const QString show = Cli(QStringLiteral("show"), QStringLiteral("P.opj")).Out;
    // After the kill the project file still records the run as suspended rather than finished.
    EXPECT_TRUE(show.contains(QStringLiteral("Run state  suspended"))) << show.toStdString();

    CliProcess resumed(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
    QString firstProgress;
    ASSERT_TRUE(resumed.WaitFor(
        [&](const QString& line) {
            // Keeps the first Progress line and stops waiting as soon as one has been seen.
            if (line.startsWith(QLatin1String("Progress  ")))
                firstProgress = line;
            return !firstProgress.isEmpty();
        },
        60000))
        << resumed.Output().toStdString();
    static const QRegularExpression counted(QStringLiteral("^Progress  (\\d+) / 30"));
    // A first progress count above 0 shows the run went on from the checkpoint instead of counting
    // from nothing.
    EXPECT_GT(counted.match(firstProgress).captured(1).toInt(), 0) << firstProgress.toStdString();
    result = resumed.Finish(120000);
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Optimization completed.")));
    // A resume must not announce that the earlier results are erased.
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Previous results will be erased")));

    // Ordering by both parameters makes the two result lists line up row by row, so they can be
    // compared as lists.
    const QString rowsSql = QStringLiteral("Select Op_1, Op_2, ClosedNetProfit, TotalTrades From OpResult "
                                           "Order By Op_1, Op_2");
    const QStringList rows = Rows(QStringLiteral("P.opj"), rowsSql);
    EXPECT_EQ(rows.size(), 30);
    // Each case must have the same profit and trade count as in the uninterrupted run.
    EXPECT_EQ(rows, Rows(QStringLiteral("Clean.opj"), rowsSql));
    // Counting distinct parameter pairs shows that no case was stored twice. Thirty rows with
    // thirty distinct pairs means each case appears once.
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), QStringLiteral("Select Count(*) From (Select Distinct Op_1, Op_2 From "
                                                           "OpResult)")),
              QStringList{"30"});
}

TEST_F(FileSafety, ASecondRunOfAProjectIsRefusedWhileTheFirstGoesOn)
{
    NodeProcess node({QStringLiteral("--case-delay-ms"), QStringLiteral("60")});
    ASSERT_TRUE(node.Started());
    // 5 to 40 by 5 gives 8 values and 40 to 60 by 10 gives 3 values, making 24 cases.
    Init(QStringLiteral("P.opj"), {QStringLiteral("param:1:0=5..40/5"), QStringLiteral("param:1:1=40..60/10")});
    CliProcess first(Arguments(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node)));
    // Waiting for the first progress line makes sure the first run holds the project before the
    // second starts.
    ASSERT_TRUE(first.WaitForOutput(QStringLiteral("Progress  "), 60000)) << first.Output().toStdString();
    const CliResult second = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    EXPECT_EQ(second.ExitCode, 1) << text(second);
    // The refusal names the running process by its process id.
    EXPECT_TRUE(second.Err.contains(QStringLiteral("The project %1 is open in paramora-cli, process %2 on host")
                                        .arg(Path(QStringLiteral("P.opj")))
                                        .arg(first.ProcessId())))
        << text(second);
    const CliResult done = first.Finish(120000);
    ASSERT_EQ(done.ExitCode, 0) << text(done);
    // After the refused second run, the first run still stores all 24 cases.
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
        // Exit code 2 marks a rule refused while the arguments are read, unlike the 1 that the
        // file errors above give.
        EXPECT_EQ(result.ExitCode, 2) << text(result);
        EXPECT_TRUE(result.Err.contains(QLatin1String(row.message))) << text(result);
        // A refused init creates no project file at all.
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("Q.opj"))));
    }

    Init(QStringLiteral("P.opj"), SmallRules);
    const QByteArray project = pmtest::ReadFile(Path(QStringLiteral("P.opj")));
    const CliResult badNode =
        Cli(QStringLiteral("run"), QStringLiteral("P.opj"), {QStringLiteral("--node"), QStringLiteral("B=999.1.1.1:80")});
    EXPECT_EQ(badNode.ExitCode, 2) << text(badNode);
    EXPECT_TRUE(badNode.Err.contains(QStringLiteral("999.1.1.1 is not a valid IPv4 address"))) << text(badNode);
    // The refusal leaves the project file byte for byte as it was.
    EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), project);

    const QString settings = QDir(Data()).filePath(QStringLiteral("config/NETWORK.INI"));
    // The settings file is filled with bytes that do not read as settings.
    const QByteArray garbage("\x7f" "ELF\x02\x01\x01\x00\x00\x00garbage", 19);
    writeAll(settings, garbage);
    const CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), {QStringLiteral("--yes")});
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("The network settings file %1 does not read").arg(settings)))
        << text(result);
    // The unreadable settings file is reported and left as it is, not replaced with defaults.
    EXPECT_EQ(pmtest::ReadFile(settings), garbage);
}

namespace {

// The names in a folder, hidden ones included: a temporary file left
// behind shows here.
QStringList entries(const QString& folder)
{
    // Sorting by name gives a stable order, so the list can be compared with a fixed list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QString CountSql = QStringLiteral("Select Count(*) From OpResult");

} // namespace

TEST_F(FileSafety, AFullDiskUnderTheProjectFolderKeepsEveryFileAndFailsTheRun)
{
    // SmallTmpfs mounts a small file system on the project subfolder. Where that cannot be done,
    // the test is skipped with the reason given.
    pmtest::SmallTmpfs disk(Path(QStringLiteral("disk")), 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    const QString project = QStringLiteral("disk/P.opj");
    // The project is created before the disk is filled, so it exists whole to begin with.
    Init(project, SmallRules);
    const QByteArray before = pmtest::ReadFile(Path(project));
    disk.Fill();
    // Room for the project's lock file (without it the run is refused), none
    // for the project file.
    const QString filler = Path(QStringLiteral("disk/.filler"));
    // Shrinking the filler file by 4096 bytes frees exactly that much room on the small file
    // system.
    ASSERT_TRUE(QFile::resize(filler, QFileInfo(filler).size() - 4096));

    const CliResult result = Cli(QStringLiteral("run"), project, RunOptions(node));
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(
        QStringLiteral("The file %1 could not be written: No space left on device").arg(Path(project))))
        << text(result);
    // The error tells where the results of the run can still be found, which is the working copy
    // in the data directory.
    EXPECT_TRUE(result.Err.contains(QStringLiteral("its results are kept in %1").arg(Working(project))))
        << text(result);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Project saved"))) << text(result);
    EXPECT_EQ(pmtest::ReadFile(Path(project)), before);
    // Only the filler and the project remain in the folder, so a failed save leaves no lock or
    // temporary file behind.
    EXPECT_EQ(entries(Path(QStringLiteral("disk"))), (QStringList{QStringLiteral(".filler"), QStringLiteral("P.opj")}));
    // Nothing was lost: the run's rows are read from the working copy, and
    // once there is room the project is whole again.
    EXPECT_EQ(Rows(project, CountSql), QStringList{"8"});
    ASSERT_TRUE(QFile::remove(Path(QStringLiteral("disk/.filler"))));
    const CliResult shown = Cli(QStringLiteral("show"), project);
    // After the filler is removed, show opens the same project without error.
    EXPECT_EQ(shown.ExitCode, 0) << text(shown);
}

TEST_F(FileSafety, AFullDataDirectoryKeepsTheSettingsFilesAndFailsTheCommand)
{
    // Here the small file system holds the whole data directory, so the settings, the working
    // copies and temp all share it.
    pmtest::SmallTmpfs disk(Data(), 16 * 1024);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    // A first run writes both settings files, so there are contents to compare after the failed
    // command.
    Init(QStringLiteral("P.opj"), SmallRules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    const QString network = QDir(Data()).filePath(QStringLiteral("config/NETWORK.INI"));
    const QString settings = QDir(Data()).filePath(QStringLiteral("config/Paramora.ini"));
    const QByteArray networkBefore = pmtest::ReadFile(network);
    const QByteArray settingsBefore = pmtest::ReadFile(settings);
    ASSERT_FALSE(networkBefore.isEmpty());
    ASSERT_FALSE(settingsBefore.isEmpty());
    // Q is created while there is still room; only its run happens on the full disk.
    Init(QStringLiteral("Q.opj"), SmallRules);
    const QByteArray workingBefore = pmtest::ReadFile(Working(QStringLiteral("P.opj")));
    disk.Fill();

    // Reading changes nothing and needs no room.
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), CountSql), QStringList{"8"});
    // A run that must write the settings (another project, another port)
    // and its results cannot, and says so.
    const int otherPort = node.Port() == 9999 ? 9998 : 9999;
    result = Cli(QStringLiteral("run"), QStringLiteral("Q.opj"),
                 RunOptions(node) + QStringList{QStringLiteral("--udp-port"), QString::number(otherPort)});
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("No space left on device"))) << text(result);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Project saved"))) << text(result);
    // Neither settings file may be truncated or replaced by a failed write.
    EXPECT_EQ(pmtest::ReadFile(network), networkBefore);
    EXPECT_EQ(pmtest::ReadFile(settings), settingsBefore);
    EXPECT_EQ(pmtest::ReadFile(Working(QStringLiteral("P.opj"))), workingBefore);
    // Exactly the two settings files remain in config, with no temporary file left beside them.
    EXPECT_EQ(entries(QDir(Data()).filePath(QStringLiteral("config"))),
              (QStringList{QStringLiteral("NETWORK.INI"), QStringLiteral("Paramora.ini")}));
}

TEST_F(FileSafety, AReadOnlyProjectFileIsRefusedBeforeARunAndItsResultsStay)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    const QString project = Path(QStringLiteral("P.opj"));
    const QByteArray before = pmtest::ReadFile(project);
    const QByteArray results = pmtest::ReadFile(Path(QStringLiteral("P.adb")));
    // Read bits only, for owner and group, so the project file cannot be written.
    ASSERT_TRUE(QFile::setPermissions(project, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("The project cannot be saved: The file %1 is read-only").arg(project)))
        << text(result);
    // The refusal comes before the earlier results are touched, so no erase warning is printed.
    EXPECT_FALSE(result.Out.contains(QStringLiteral("Previous results will be erased"))) << text(result);
    EXPECT_FALSE(result.Out.contains(QStringLiteral("saved"))) << text(result);
    EXPECT_EQ(pmtest::ReadFile(project), before);
    // The results file of the earlier run is unchanged, and its 8 rows can still be read.
    EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.adb"))), results);
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), CountSql), QStringList{"8"});
}

TEST_F(FileSafety, SameNamedProjectsKeepTheirOwnResultsAndAreReadBesideARun)
{
    // Each run has a node of its own: two optimizers on one chart of one
    // node is another matter, and not what this test is about.
    NodeProcess node({QStringLiteral("--case-delay-ms"), QStringLiteral("40")});
    ASSERT_TRUE(node.Started());
    NodeProcess nodeB;
    ASSERT_TRUE(nodeB.Started());
    const QString a = QStringLiteral("a/P.opj");
    const QString b = QStringLiteral("b/P.opj");
    // Project a has 24 cases and project b has 8. Both files are named P.opj, in different
    // folders.
    Init(a, {QStringLiteral("param:1:0=5..40/5"), QStringLiteral("param:1:1=40..60/10")});
    Init(b, SmallRules);
    // The two working copies must not share a path, even though both projects have the base name
    // P.
    ASSERT_NE(Working(a), Working(b));

    CliProcess runA(Arguments(QStringLiteral("run"), a, RunOptions(node)));
    // The first progress line shows that run A is under way before run B and the reads begin.
    ASSERT_TRUE(runA.WaitForOutput(QStringLiteral("Progress  "), 60000)) << runA.Output().toStdString();
    // Beside the run: another project of the same name runs, and the
    // running one is read without a lock and without a question.
    const CliResult runB = Cli(QStringLiteral("run"), b, RunOptions(nodeB));
    EXPECT_EQ(runB.ExitCode, 0) << text(runB);
    const CliResult reading = Cli(QStringLiteral("query"), a, {QStringLiteral("--csv"), CountSql});
    EXPECT_EQ(reading.ExitCode, 0) << text(reading);
    // A read of a running project prints no warning about a newer file and asks for no
    // confirmation.
    EXPECT_FALSE(reading.Out.contains(QStringLiteral("newer"))) << text(reading);
    EXPECT_FALSE(reading.Out.contains(QStringLiteral("Confirmation"))) << text(reading);
    const CliResult shown = Cli(QStringLiteral("show"), a);
    EXPECT_EQ(shown.ExitCode, 0) << text(shown);
    const CliResult doneA = runA.Finish(120000);
    ASSERT_EQ(doneA.ExitCode, 0) << text(doneA);
    // Run A finishes with no lost case while the other project runs and is read beside it.
    EXPECT_TRUE(doneA.Out.contains(QStringLiteral("Lost cases: 0"))) << text(doneA);

    EXPECT_EQ(Rows(a, CountSql), QStringList{"24"});
    EXPECT_EQ(Rows(b, CountSql), QStringList{"8"});
    // Op_2 = 50 is one of project a's values (40, 50, 60), combined with its 8 first values.
    // Project b's 30 and 40 do not include it, so b gives 0 and the two results were not mixed.
    EXPECT_EQ(Rows(a, QStringLiteral("Select Count(*) From OpResult Where Op_2 = 50")), QStringList{"8"});
    EXPECT_EQ(Rows(b, QStringLiteral("Select Count(*) From OpResult Where Op_2 = 50")), QStringList{"0"});
}

TEST_F(FileSafety, ADamagedSnapshotIsRefusedBeforeTheRunAndLeftAsItIs)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    const QByteArray snapshot = pmtest::ReadFile(Path(QStringLiteral("P.snp")));
    const QByteArray time = pmtest::ReadFile(Path(QStringLiteral("P.ssd")));
    // More than three line ends, so there is a last line to cut into and earlier lines to keep.
    ASSERT_GT(snapshot.count('\n'), 3);
    // Searching from two bytes before the end skips a final line end and finds the one that ends
    // the line before last. For "a\nb\nc\n" that is index 3, so the last line starts at 4 and
    // left(4) keeps "a\nb\n".
    const qsizetype lastLine = snapshot.lastIndexOf('\n', snapshot.size() - 2) + 1;
    // Damaged bytes of the same length as the real snapshot, in the same fixed pattern as before.
    QByteArray garbage(snapshot.size(), Qt::Uninitialized);
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919) % 251);

    // Q is set up with --no-update-chart and given P's .ssd file. Its run must then take Q.snp as
    // written, which the checks that the file is unchanged bear out.
    Init(QStringLiteral("Q.opj"), SmallRules, {QStringLiteral("--no-update-chart")});
    const QString damaged = Path(QStringLiteral("Q.snp"));
    writeAll(Path(QStringLiteral("Q.ssd")), time);
    const QByteArray project = pmtest::ReadFile(Path(QStringLiteral("Q.opj")));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* problem;
    } rows[] = {
        {"cut mid-line", snapshot.left(lastLine + 3), "it is cut short (its last line has no line end)"},
        {"cut at a line end", snapshot.left(lastLine), "it holds"},
        {"garbage", garbage, "it is not a text file"},
        {"empty", QByteArray(), "it is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(damaged, row.bytes);
        for (const QString& command : {QStringLiteral("run"), QStringLiteral("show")}) {
            SCOPED_TRACE(command.toStdString());
            // run and show both read the snapshot; run also needs the node options.
            result = Cli(command, QStringLiteral("Q.opj"), command == QLatin1String("run") ? RunOptions(node) : QStringList());
            EXPECT_EQ(result.ExitCode, 1) << text(result);
            EXPECT_TRUE(result.Err.contains(QStringLiteral("The chart snapshot file %1 cannot be used: ").arg(damaged)))
                << text(result);
            EXPECT_TRUE(result.Err.contains(QLatin1String(row.problem))) << text(result);
            EXPECT_FALSE(result.Out.contains(QStringLiteral("Optimization completed."))) << text(result);
            EXPECT_EQ(pmtest::ReadFile(damaged), row.bytes);
            // A refused snapshot leaves the project file as it was, too.
            EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("Q.opj"))), project);
        }
    }
    // The whole snapshot is taken as it is.
    writeAll(damaged, snapshot);
    // With the whole snapshot back, the same run succeeds and the snapshot file is still byte for
    // byte the original.
    result = Cli(QStringLiteral("run"), QStringLiteral("Q.opj"), RunOptions(node));
    EXPECT_EQ(result.ExitCode, 0) << text(result);
    EXPECT_EQ(pmtest::ReadFile(damaged), snapshot);
}

TEST_F(FileSafety, NetworkSettingsThatAreNoPortsAreToldWithTheLineAndKept)
{
    Init(QStringLiteral("P.opj"), SmallRules);
    const QString settings = QDir(Data()).filePath(QStringLiteral("config/NETWORK.INI"));
    const struct {
        const char* name;
        QByteArray bytes;
        const char* line;
    } rows[] = {
        {"beyond 64 bits", "UDP_PORT=9234\r\nTCP_PORT=99999999999999999999\r\n", "line 2 (TCP_PORT=99999999999999999999)"},
        {"hexadecimal", "UDP_PORT=9234\r\nTCP_PORT=0xAFE3\r\n", "line 2 (TCP_PORT=0xAFE3)"},
        {"blanks around the name", "UDP_PORT=9234\r\nTCP_PORT = 45027\r\n", "line 2 (TCP_PORT = 45027)"},
        {"above 65535", "TCP_PORT=70000\r\n", "line 1 (TCP_PORT=70000)"},
        {"negative", "TCP_PORT=-45027\r\n", "line 1 (TCP_PORT=-45027)"},
        {"zero", "UDP_PORT=0\r\nTCP_PORT=9123\r\n", "line 1 (UDP_PORT=0)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeAll(settings, row.bytes);
        for (const QString& command : {QStringLiteral("run"), QStringLiteral("show")}) {
            SCOPED_TRACE(command.toStdString());
            const CliResult result = Cli(command, QStringLiteral("P.opj"),
                                         command == QLatin1String("run") ? QStringList{QStringLiteral("--yes")}
                                                                         : QStringList());
            // run fails on a bad port, while show still succeeds and reports the same message on
            // its error output.
            EXPECT_EQ(result.ExitCode, command == QLatin1String("run") ? 1 : 0) << text(result);
            EXPECT_TRUE(result.Err.contains(QStringLiteral("The network settings file %1: %2 does not hold a port from 1 "
                                                           "to 65535")
                                                .arg(settings, QLatin1String(row.line))))
                << text(result);
            // The file is kept as written; the bad line is reported, not rewritten.
            EXPECT_EQ(pmtest::ReadFile(settings), row.bytes);
        }
    }
}

TEST_F(FileSafety, ARunThatCannotReachItsNodeSaysWhereAndFailsAfterAnEarlierRun)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    CliResult result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    ASSERT_EQ(result.ExitCode, 0) << text(result);
    // The port is taken before the kill, for the expected message.
    const int port = node.Port();
    node.Kill();
    // RunOptions still gives the killed node's port, so the run tries a port where nothing
    // answers.
    result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    // The message about the unreachable node is printed on standard output, while the short
    // failure notice goes to standard error.
    EXPECT_TRUE(result.Out.contains(QStringLiteral("Quorvanta not accessible at 127.0.0.1, TCP port %1. A Quorvanta node "
                                                   "must run there; the port is set in Option > Network.")
                                        .arg(port)))
        << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("the run did not start"))) << text(result);
    // The failed run leaves the 8 results of the earlier run in place.
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), CountSql), QStringList{"8"});
}

TEST_F(FileSafety, ASmartSearchStrategyThatCannotRankIsRefusedBeforeTheRun)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    // Strategy files are looked up in this folder of the data directory, named as given by
    // --smart-strategy.
    const QString folder = QDir(Data()).filePath(QStringLiteral("Optimizer Strategy"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Of the four rows, missing.sql alone is never written, so it tests a file that does not
    // exist.
    writeAll(QDir(folder).filePath(QStringLiteral("garbage.sql")), "\x01\x02 not sql at all");
    writeAll(QDir(folder).filePath(QStringLiteral("writes.sql")), "Delete From OpResult");
    writeAll(QDir(folder).filePath(QStringLiteral("two.sql")),
             "Select cb.* From OpResult cb; Delete From OpResult");
    const struct {
        const char* name;
        const char* file;
        const char* problem;
    } rows[] = {
        {"missing", "missing.sql", "does not exist"},
        {"garbage", "garbage.sql", "is not a ranking query: it must hold one Select statement over OpResult"},
        {"writing", "writes.sql", "is not a ranking query: it must hold one Select statement over OpResult"},
        {"a second statement", "two.sql", "is not a ranking query: it must hold one Select statement over OpResult"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Init uses --force, so each row writes S.opj afresh with its own strategy file.
        Init(QStringLiteral("S.opj"), SmallRules,
             {QStringLiteral("--strategy"), QStringLiteral("smart"), QStringLiteral("--smart-strategy"),
              QLatin1String(row.file)});
        const CliResult result = Cli(QStringLiteral("run"), QStringLiteral("S.opj"), RunOptions(node));
        EXPECT_EQ(result.ExitCode, 1) << text(result);
        EXPECT_TRUE(result.Out.contains(QStringLiteral("The Smart Search strategy file %1 %2")
                                            .arg(QDir(folder).filePath(QLatin1String(row.file)),
                                                 QLatin1String(row.problem))))
            << text(result);
        // The refusal comes before any search, so no early completion is reported.
        EXPECT_FALSE(result.Out.contains(QStringLiteral("early completion"))) << text(result);
    }
}

TEST_F(FileSafety, AProjectFileWithItsSetupOnlyOpensAndRuns)
{
    NodeProcess node;
    ASSERT_TRUE(node.Started());
    Init(QStringLiteral("P.opj"), SmallRules);
    // What a script writes: the setup keys, none of the run state (which
    // this program writes before and after them).
    const QByteArray written = pmtest::ReadFile(Path(QStringLiteral("P.opj")));
    // Plus two skips the CRLF, so the setup starts at the Chart line. When there is no Chart line,
    // indexOf gives -1 and the start is 1, which the assertion below catches.
    const qsizetype setupStart = written.indexOf("\r\nChart=") + 2;
    // The setup ends at the start of the IterationCount line, so that line and all after it are
    // left out.
    const qsizetype setupEnd = written.indexOf("\r\nIterationCount=") + 2;
    ASSERT_GT(setupStart, 1);
    ASSERT_GT(setupEnd, setupStart);
    // A VERSION=2 line followed by the setup keys alone, with no run state before or after them.
    const QByteArray setupOnly = "VERSION=2\r\n" + written.mid(setupStart, setupEnd - setupStart);
    ASSERT_FALSE(setupOnly.contains("TotalCases"));
    writeAll(Path(QStringLiteral("P.opj")), setupOnly);

    CliResult result = Cli(QStringLiteral("show"), QStringLiteral("P.opj"));
    EXPECT_EQ(result.ExitCode, 0) << text(result);
    result = Cli(QStringLiteral("run"), QStringLiteral("P.opj"), RunOptions(node));
    // A file holding only its setup runs the whole search and stores 8 cases.
    EXPECT_EQ(result.ExitCode, 0) << text(result);
    EXPECT_EQ(Rows(QStringLiteral("P.opj"), CountSql), QStringList{"8"});

    // The same file cut short at a line end still holds part of its run
    // state and is refused.
    const QByteArray whole = pmtest::ReadFile(Path(QStringLiteral("P.opj")));
    // The cut ends at a line end, just before IterationCount, so it keeps the run state written
    // before the setup but not the state after it.
    const QByteArray cut = whole.left(whole.indexOf("\r\nIterationCount=") + 2);
    writeAll(Path(QStringLiteral("P.opj")), cut);
    result = Cli(QStringLiteral("show"), QStringLiteral("P.opj"));
    EXPECT_EQ(result.ExitCode, 1) << text(result);
    EXPECT_TRUE(result.Err.contains(QStringLiteral("The project file %1 cannot be used: ").arg(Path(QStringLiteral("P.opj")))))
        << text(result);
    // The refused file is left exactly as cut.
    EXPECT_EQ(pmtest::ReadFile(Path(QStringLiteral("P.opj"))), cut);
}
