/*
 * Drives TasOptimizerProject through the files it owns: the companion file names, saving and
 * reopening, keeping keys it does not read, snapshot and time files, first-format projects,
 * damaged project and results files, locks against other optimizers, and Save As failures. Each
 * test builds a ProjectFixture: a temporary directory with temp and projects subfolders, and a
 * project wired to a scripted dialog, a fixed clock and a C-locale format. Tests call OpenProject,
 * change the setup, state, generator or snapshot, then call SaveProject, SaveProjectAs,
 * WriteCheckpoint or CloseProject and compare the files on disk byte for byte. Tests that need a
 * second optimizer build another TasOptimizerProject that uses the same temp directory. The
 * permission cases use POSIX chmod, and the small-disk cases skip when their tmpfs cannot be
 * mounted.
 */
#include "run/optimizerproject.h"
#include "ui/messagedialog.h"
#include "ui/scriptedmessagedialog.h"
#include "tests/support/smalltmpfs.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSysInfo>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <sys/stat.h>

namespace {

// Owns everything one test needs. Members are destroyed in reverse order, so the project goes
// first, then the dialog, then the directory its TempDirectory lambda points into.
struct ProjectFixture {
    ProjectFixture()
    {
        // Both folders exist before the project is built, because the project receives the temp
        // path through the lambda below and every project path from path() lies under projects/.
        QDir(dir.path()).mkpath(QStringLiteral("temp"));
        QDir(dir.path()).mkpath(QStringLiteral("projects"));
        TasOptimizerProject::Services services;
        // Captures this, so the fixture must outlive the project. Tests that rebuild the project
        // pass their own services for the same reason.
        services.TempDirectory = [this] { return dir.filePath(QStringLiteral("temp")); };
        services.Dialog = &dialog;
        // A fixed clock keeps any time the project stamps the same on every run.
        services.Now = [] { return 41000.25; };
        // The C locale makes number text independent of the machine's locale settings.
        services.Format = TasValueFormat(QLocale::c());
        project = std::make_unique<TasOptimizerProject>(services);
    }
    QString path(const char* name) const { return dir.filePath(QStringLiteral("projects/") + QLatin1String(name)); }
    // Returns an empty array when the file cannot be opened, so a missing file reads the same as
    // an empty one.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        // ASSERT_TRUE returns only from this helper. The calling test goes on and ends as failed.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    QTemporaryDir dir;
    TasScriptedMessageDialog dialog;
    std::unique_ptr<TasOptimizerProject> project;
};

// An enabled rule on item "1", property Parameter with id "0", stepping from "1" to "5" by "1".
// All values are strings, the way the project file stores them.
TOptimizationSetupItem intRule()
{
    TOptimizationSetupItem rule;
    rule.Enable = true;
    rule.ItemId = QStringLiteral("1");
    rule.Property = QStringLiteral("Parameter");
    rule.PropertyId = QStringLiteral("0");
    rule.OpStart = QStringLiteral("1");
    rule.OpLast = QStringLiteral("5");
    rule.OpInc = QStringLiteral("1");
    return rule;
}

// Opens A.opj with one integer rule and the case "1" stored.
void openWithOneRow(ProjectFixture& f)
{
    // Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT here returns only from
    // this helper.
    ASSERT_EQ(f.project->OpenProject(f.path("A.opj")), TasOptimizerProject::OpenResult::Opened);
    f.project->Setup().AddItem(intRule());
    // Runs after the rule is added and before a result is stored. The stored case then holds one
    // value, "1", matching the single rule.
    f.project->SyncResultsSetup();
    ASSERT_EQ(f.project->ResultsStore().StoreResult(
                  {QStringLiteral("1")}, {TasStatRecord{QStringLiteral("NetProfit"), 1, 1, 0, 0}}, nullptr),
              TasStoreOutcome::Stored);
}

} // namespace

TEST(ProjectFiles, CompanionNames)
{
    // The extension is replaced rather than appended, so Alpha.txt becomes Alpha.opj and not
    // Alpha.txt.opj.
    EXPECT_EQ(TasOptimizerProject::WithProjectExtension(QStringLiteral("/d/Alpha")), QStringLiteral("/d/Alpha.opj"));
    EXPECT_EQ(TasOptimizerProject::WithProjectExtension(QStringLiteral("/d/Alpha.txt")), QStringLiteral("/d/Alpha.opj"));
    ProjectFixture f;
    // A name without .opj still opens. Each companion file is the project's base name with its own
    // extension, beside it in projects/.
    ASSERT_EQ(f.project->OpenProject(f.path("Alpha.txt")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(f.project->DatabaseFile(), f.path("Alpha.adb"));
    EXPECT_EQ(f.project->SnapshotFile(), f.path("Alpha.snp"));
    EXPECT_EQ(f.project->SnapshotTimeFile(), f.path("Alpha.ssd"));
    // The working copy carries a mark of the project's own path.
    const QByteArray mark =
        QCryptographicHash::hash(f.path("Alpha.txt").toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    // The mark is the first 8 hex digits of the SHA-1 of the project's full path. Two projects
    // with the same base name in different folders therefore get different working copies in
    // temp/.
    EXPECT_EQ(f.project->WorkingDatabaseFile(),
              f.dir.filePath(QStringLiteral("temp/Alpha-%1.adb").arg(QString::fromLatin1(mark))));
}

TEST(ProjectFiles, SaveAndReopenKeepsSetupStateResultsAndSnapshot)
{
    ProjectFixture f;
    ASSERT_EQ(f.project->OpenProject(f.path("P.opj")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(f.project->Setup().ItemCount(), 0);
    f.project->Setup().Chart = QStringLiteral("Chart");
    f.project->Setup().AddItem(intRule());
    f.project->SyncResultsSetup();
    f.project->Global().TotalCases = 5;
    f.project->Global().AppendPending({QStringLiteral("3")});
    f.project->Generator().ResetFromSetup(f.project->Setup());
    f.project->Generator().Item(0)->LastValue = QStringLiteral("2");
    // Optimizing and Suspended are plain fields, and they must come back true after the reopen
    // below.
    f.project->Optimizing = true;
    f.project->Suspended = true;
    f.project->Random().SetSeed(4242);
    f.project->ChartSnapshot().Exists = true;
    f.project->ChartSnapshot().Lines = {QStringLiteral("first"), QStringLiteral("second")};
    f.project->ChartSnapshot().Time = DateTime::FromDateTime(QDateTime(QDate(2012, 3, 15), QTime(9, 30, 5)));
    ASSERT_EQ(f.project->ResultsStore().StoreResult(
                  {QStringLiteral("2")}, {TasStatRecord{QStringLiteral("ClosedNetProfit"), 10, 6, 4, 0}}, nullptr),
              TasStoreOutcome::Stored);
    // The true argument writes the snapshot files as well. The results store stays open after the
    // save, as the next line checks.
    ASSERT_TRUE(f.project->SaveProject(true));
    EXPECT_TRUE(f.project->Results().IsOpen());

    const QByteArray text = ProjectFixture::read(f.path("P.opj"));
    // The file starts with VERSION=2, then the run flags, with CR LF line ends. Only the first 80
    // bytes are printed on failure.
    EXPECT_TRUE(text.startsWith("VERSION=2\r\nOptimizing=1\r\nSuspended=1\r\nIndexStr=Op_1\r\n")) << text.left(80).toStdString();
    EXPECT_EQ(ProjectFixture::read(f.path("P.snp")), QByteArray("first\r\nsecond\r\n"));
    // The time, with the count and checksum by which a damaged .snp is told.
    EXPECT_TRUE(ProjectFixture::read(f.path("P.ssd"))
                    .startsWith("SnapshotDateTime=@M20120315093005\r\nSnapshotLineCount=2\r\nSnapshotChecksum="));

    // This rebuild has no Now service, so everything checked after the reopen comes from the files
    // and not from the clock.
    TasOptimizerProject::Services services;
    services.TempDirectory = [&] { return f.dir.filePath(QStringLiteral("temp")); };
    services.Dialog = &f.dialog;
    services.Format = TasValueFormat(QLocale::c());
    // The new project is built before the assignment destroys the old one. The old object, and the
    // lock it may hold, are gone only by the time OpenProject runs.
    f.project = std::make_unique<TasOptimizerProject>(services);
    ASSERT_EQ(f.project->OpenProject(f.path("P.opj")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(f.project->Setup().Chart, QStringLiteral("Chart"));
    EXPECT_EQ(f.project->Setup().ItemCount(), 1);
    EXPECT_TRUE(f.project->Optimizing);
    EXPECT_TRUE(f.project->Suspended);
    EXPECT_EQ(f.project->Global().TotalCases, 5);
    EXPECT_EQ(f.project->Global().PendingCount(), 1);
    EXPECT_EQ(f.project->Generator().Item(0)->LastValue, QStringLiteral("2"));
    EXPECT_EQ(f.project->Random().Seed(), 4242u);
    EXPECT_EQ(f.project->ChartSnapshot().Lines, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
    // The status text is the snapshot's time read back from P.ssd, shown as two-digit year, month,
    // day and then hours, minutes, seconds.
    EXPECT_EQ(f.project->ChartSnapshot().StatusText(), QStringLiteral("12/03/15 09:30:05"));
    bool found = false;
    qint64 id = 0;
    ASSERT_TRUE(f.project->ResultsStore().FindCase({QStringLiteral("2")}, found, id));
    EXPECT_TRUE(found);
    // The single stored case gets id 1.
    EXPECT_EQ(id, 1);
    // The one stored statistic gives one row in the visibility list.
    EXPECT_EQ(f.project->Results().StatVisibility().RowCount(), 1);
}

// Checks that keys the project does not read (queries, the progress grid, graphs) are written back
// as they were, and that the keys it does read are loaded.
TEST(ProjectFiles, KeysOfOtherWindowsAreWrittenBackUnchanged)
{
    ProjectFixture f;
    // The keys of the windows, then a run state and a setup as any project
    // file holds them.
    TasKeyValueList whole;
    // SetText takes CR LF separated Name=Value lines. StringColumnWidth and Computers_* are the
    // only keys here that the project loads into fields.
    whole.SetText(QStringLiteral(
        "VERSION=2\r\nQueriesCount=2\r\nQueries_0_Type=Unknown\r\nQueries_1_Type=AdvanceQuery\r\n"
        "Queries_1_Sql=Select 1\r\nDefAdvQuery_Sql=Select cb.* From OpResult cb\r\n"
        "ProgressGrid_RowCount=1\r\nProgressGrid_ColCount=4\r\nProgressGrid_Cell_1_1=LOCAL\r\n"
        "Def3DGraph_Rotation=30\r\nGraphsCount=0\r\nComputers_LineCount=1\r\nComputers_Line_0=PC9\r\n"
        "StringColumnWidth=120\r\n"));
    TOptimizationSetupObject setup;
    setup.Chart = QStringLiteral("C");
    // Default global state, this setup and a default state are appended with an empty prefix, so
    // the file holds every key that OpenProject requires.
    TOptimizationGlobalStateObject().WriteKeys(whole, QString());
    setup.WriteKeys(whole, QString());
    TOptimizationStateObject().WriteKeys(whole, QString());
    ProjectFixture::write(f.path("V.opj"), whole.Text().toUtf8());
    ASSERT_EQ(f.project->OpenProject(f.path("V.opj")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(f.project->StringColumnWidth, QStringLiteral("120"));
    EXPECT_EQ(f.project->Computers, QStringList{QStringLiteral("PC9")});
    f.project->SaveProject(false);
    TasKeyValueList back;
    ASSERT_TRUE(back.LoadFromFile(f.path("V.opj")));
    // Each key must survive with a non-empty value. Chart is among them to show that the setup was
    // rewritten as well.
    for (const char* key : {"QueriesCount", "Queries_0_Type", "Queries_1_Type", "Queries_1_Sql", "DefAdvQuery_Sql",
                            "ProgressGrid_Cell_1_1", "Def3DGraph_Rotation", "Computers_Line_0", "Chart"})
        EXPECT_FALSE(back.Get(QLatin1String(key)).isEmpty()) << key;
    EXPECT_EQ(back.Get(QStringLiteral("Queries_1_Sql")), QStringLiteral("Select 1"));
    // GraphsCount is checked by value, because a count of zero must not be dropped or changed.
    EXPECT_EQ(back.Get(QStringLiteral("GraphsCount")), QStringLiteral("0"));
    // The view keys stay in their block, before the run state.
    EXPECT_LT(back.Lines().indexOf(QStringLiteral("Def3DGraph_Rotation=30")),
              back.Lines().indexOf(QStringLiteral("OriginalValueInit=0")));
}

TEST(ProjectFiles, SavingWithoutSnapshotLeavesOlderSnapshotFiles)
{
    ProjectFixture f;
    // Only the .snp exists and there is no .ssd, so the time comes from the clock, as the comment
    // below notes.
    ProjectFixture::write(f.path("S.snp"), "old\r\n");
    ASSERT_EQ(f.project->OpenProject(f.path("S.opj")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_TRUE(f.project->ChartSnapshot().Exists); // read from the file, time: now
    // A cleared snapshot saved with false leaves the older .snp byte for byte as it was.
    f.project->ChartSnapshot().Clear();
    f.project->SaveProject(false);
    EXPECT_EQ(ProjectFixture::read(f.path("S.snp")), QByteArray("old\r\n"));
}

TEST(ProjectFiles, FirstFormatProjectsAreCopiedButNotConverted)
{
    ProjectFixture f;
    // A file without a VERSION key is treated as the first format and leads to the conversion
    // question.
    ProjectFixture::write(f.path("Old.opj"), "Chart=C\r\n");
    ProjectFixture::write(f.path("Old.snp"), "snap\r\n");
    // The scripted dialog gives Yes to the next question. Each copy keeps its own extension and
    // gets "(v1)" before it.
    f.dialog.Answer(MessageResult::Yes);
    EXPECT_EQ(f.project->OpenProject(f.path("Old.opj")), TasOptimizerProject::OpenResult::NotConverted);
    EXPECT_FALSE(f.project->IsOpen());
    EXPECT_EQ(f.dialog.Questions().value(0).Text, QStringLiteral("Convert version 1 project to latest format?"));
    EXPECT_EQ(ProjectFixture::read(f.path("Old(v1).opj")), QByteArray("Chart=C\r\n"));
    EXPECT_EQ(ProjectFixture::read(f.path("Old(v1).snp")), QByteArray("snap\r\n"));

    // With an old database the conversion is tried and reports the old engine's error.
    ProjectFixture::write(f.path("Old.edb"), "x");
    // Once Old.edb exists, the conversion is tried, fails on the one-byte file with the old
    // engine's error shown as a question, and the database is copied aside too.
    f.dialog.Answer(MessageResult::Yes);
    EXPECT_EQ(f.project->OpenProject(f.path("Old.opj")), TasOptimizerProject::OpenResult::NotConverted);
    EXPECT_EQ(f.dialog.Questions().last().Text,
              QStringLiteral("Error opening EasyTable database file '") + f.path("Old.edb") + QStringLiteral("'."));
    EXPECT_TRUE(QFile::exists(f.path("Old(v1).edb")));

    // Cancel also gives NotConverted, and the project stays closed.
    f.dialog.Answer(MessageResult::Cancel);
    EXPECT_EQ(f.project->OpenProject(f.path("Old.opj")), TasOptimizerProject::OpenResult::NotConverted);
}

TEST(ProjectFiles, AFirstFormatCopyThatCannotBeMadeIsTold)
{
    ProjectFixture f;
    QStringList logged;
    TasOptimizerProject::Services services;
    services.TempDirectory = [&f] { return f.dir.filePath(QStringLiteral("temp")); };
    services.Dialog = &f.dialog;
    // The Log service collects each reported line, so the test can count the notice below.
    services.Log = [&logged](const QString& line) { logged << line; };
    TasOptimizerProject project(services);
    ProjectFixture::write(f.path("Old.opj"), "Chart=C\r\n");
    ProjectFixture::write(f.path("Old.snp"), "snap\r\n");
    // Something else holds the name of the project file's copy.
    ASSERT_TRUE(QDir().mkpath(f.path("Old(v1).opj")));
    f.dialog.Answer(MessageResult::Yes);
    EXPECT_EQ(project.OpenProject(f.path("Old.opj")), TasOptimizerProject::OpenResult::NotConverted);
    EXPECT_EQ(ProjectFixture::read(f.path("Old(v1).snp")), QByteArray("snap\r\n"));
    const QString told = QStringLiteral("No copy of the first-format file %1 was kept: ").arg(f.path("Old.opj"));
    EXPECT_EQ(logged.filter(told).size(), 1) << logged.join(QLatin1Char('\n')).toStdString();
}

TEST(ProjectFiles, SaveAsCopiesTheWorkingDatabase)
{
    ProjectFixture f;
    ASSERT_NO_FATAL_FAILURE(openWithOneRow(f));
    // A name without an extension gets .opj. The results are copied to B.adb and reopened under
    // the new name, so the stored case is still found.
    ASSERT_TRUE(f.project->SaveProjectAs(f.path("B")));
    EXPECT_EQ(f.project->FileName(), f.path("B.opj"));
    EXPECT_TRUE(QFile::exists(f.path("B.adb")));
    EXPECT_TRUE(f.project->Results().IsOpen());
    bool found = false;
    qint64 id = 0;
    ASSERT_TRUE(f.project->ResultsStore().FindCase({QStringLiteral("1")}, found, id));
    EXPECT_TRUE(found);
}

// Saving as the name of another project whose results file exists: when
// the project file cannot be written after the results were copied, the
// other project's results come back unchanged, and nothing else is left.
TEST(ProjectFiles, AFailedSaveAsOverAnotherProjectKeepsThatProjectsResults)
{
    ProjectFixture f;
    ASSERT_NO_FATAL_FAILURE(openWithOneRow(f));
    // The other project's results, and in place of its project file a
    // folder: the folder is writable, so the file is found replaceable, and
    // the write fails only when it is renamed into place.
    const QString folder = f.path("other");
    // The target folder holds only the other project's B.adb and a folder named B.opj. The file
    // list taken afterwards must come back identical.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString otherResults = QDir(folder).filePath(QStringLiteral("B.adb"));
    ProjectFixture::write(otherResults, QByteArray("the other project's results"));
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("B.opj"))));
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    QString error;
    // The results were already copied over B.adb when the rename failed, so the project must
    // restore them. The error text and the unchanged name A.opj show the save was undone.
    EXPECT_FALSE(f.project->SaveProjectAs(QDir(folder).filePath(QStringLiteral("B.opj")), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("The project was not saved as"))) << error.toStdString();
    EXPECT_EQ(ProjectFixture::read(otherResults), QByteArray("the other project's results"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(f.project->FileName(), f.path("A.opj"));
    EXPECT_TRUE(f.project->Results().IsOpen());

    // Saved there once the way is clear, the copy replaces those results
    // and nothing is kept aside.
    ASSERT_TRUE(QDir(QDir(folder).filePath(QStringLiteral("B.opj"))).removeRecursively());
    // With the folder removed the save succeeds. The copy overwrites B.adb, and no hidden file
    // matching .*replaced* may be left in the folder.
    ASSERT_TRUE(f.project->SaveProjectAs(QDir(folder).filePath(QStringLiteral("B.opj")), &error)) << error.toStdString();
    EXPECT_NE(ProjectFixture::read(otherResults), QByteArray("the other project's results"));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral(".*replaced*")}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST(ProjectFiles, SnapshotReadsTheSameLinesWhateverTheLineEnds)
{
    // Four lines, including an empty third line, which each kind of line end must give back.
    const QStringList expected = {QStringLiteral("[Chart]"), QStringLiteral("Name=SPX MA Cross"), QString(),
                                  QStringLiteral("Indicator=MA Cross")};
    const struct {
        const char* name;
        QByteArray text;
    } rows[] = {
        {"CR LF", "[Chart]\r\nName=SPX MA Cross\r\n\r\nIndicator=MA Cross\r\n"},
        {"LF", "[Chart]\nName=SPX MA Cross\n\nIndicator=MA Cross\n"},
        {"CR", "[Chart]\rName=SPX MA Cross\r\rIndicator=MA Cross\r"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh fixture per row. P.opj does not exist, so each project opens new and only the
        // snapshot is read from disk.
        ProjectFixture f;
        ProjectFixture::write(f.path("P.snp"), row.text);
        ASSERT_EQ(f.project->OpenProject(f.path("P.opj")), TasOptimizerProject::OpenResult::Opened);
        EXPECT_TRUE(f.project->ChartSnapshot().Exists);
        EXPECT_EQ(f.project->ChartSnapshot().Lines, expected);
    }
    // Without an end on its last line the file was cut short: it is refused
    // and nothing of the project opens.
    ProjectFixture f;
    // The same text without its final line end is refused as cut short, with
    // OpenResult::Unreadable, and the project stays closed.
    ProjectFixture::write(f.path("P.snp"), "[Chart]\nName=SPX MA Cross\n\nIndicator=MA Cross");
    QString error;
    EXPECT_EQ(f.project->OpenProject(f.path("P.opj"), &error), TasOptimizerProject::OpenResult::Unreadable);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The chart snapshot file %1 cannot be used: it is cut short")
                                     .arg(f.path("P.snp"))))
        << error.toStdString();
    EXPECT_FALSE(f.project->IsOpen());
}

namespace {

// The text of a saved project with two rules, a node and a pending case.
QByteArray savedProject(ProjectFixture& f, const char* name)
{
    // Two rules, one node reset from the setup so its per-node keys are written, and one pending
    // case with a value for each rule. CloseProject releases the project so the caller can open
    // the file again.
    EXPECT_EQ(f.project->OpenProject(f.path(name)), TasOptimizerProject::OpenResult::Opened);
    f.project->Setup().Chart = QStringLiteral("Chart");
    f.project->Setup().AddItem(intRule());
    f.project->Setup().AddItem(intRule());
    f.project->Global().AddNode(QStringLiteral("PC1"), QStringLiteral("127.0.0.1"), QStringLiteral("PC1"), true, 0);
    f.project->Global().Node(0)->ResetFromSetup(f.project->Setup());
    f.project->Global().AppendPending({QStringLiteral("3"), QStringLiteral("4")});
    f.project->Generator().ResetFromSetup(f.project->Setup());
    EXPECT_TRUE(f.project->SaveProject(false));
    f.project->CloseProject();
    return ProjectFixture::read(f.path(name));
}

// Replaces a whole line (its name and value, with its line end).
QByteArray replaced(QByteArray text, const char* line, const char* by)
{
    // The match must stand at the start of the text or right after "\n", so a line whose name only
    // ends with the searched one is not hit. QByteArray::replace changes every such match, and an
    // empty "by" removes the line.
    const QByteArray from = QByteArray("\n") + line;
    // Fails the test, though not fatally, when the line is absent, so a row cannot pass because
    // its damage was never applied.
    EXPECT_TRUE(text.contains(from) || text.startsWith(line)) << line;
    if (text.startsWith(line))
        return by + text.mid(qstrlen(line));
    return text.replace(from, QByteArray(QByteArray("\n") + QByteArray(by)));
}

} // namespace

TEST(ProjectFiles, DamagedProjectFilesAreRefusedAndLeftAsTheyAre)
{
    ProjectFixture base;
    const QByteArray whole = savedProject(base, "Base.opj");
    // The search starts three bytes before the end, which skips the final CR LF, and +2 steps past
    // the one before it. For "A\r\nB\r\n" (size 6): lastIndexOf at 3 finds 1, giving 3, and
    // left(3) is "A\r\n", so exactly the last line is dropped.
    const qsizetype lastLine = whole.lastIndexOf("\r\n", whole.size() - 3) + 2;
    const struct {
        const char* name;
        QByteArray text;
        const char* problem;
    } rows[] = {
        {"cut in the middle of a line", whole.left(whole.size() / 2),
         "it is cut short (its last line has no line end)"},
        {"cut after a line", whole.left(lastLine), "the key StateItem_1_FirstUse is missing"},
        {"empty", QByteArray(), "it is empty"},
        {"random bytes", QByteArray("\x8f\x00\x13PK\x03\x04garbage\r\n", 17), "it is not a text file (it holds a NUL byte)"},
        {"text that is no key-value list", "Hello\r\nworld\r\n", "line 1 is not a Name=Value line"},
        {"rule count beyond the file", replaced(whole, "ItemCount=2\r\n", "ItemCount=2000000000\r\n"),
         "ItemCount=2000000000 counts more than the file holds"},
        {"rule count one too many", replaced(whole, "ItemCount=2\r\n", "ItemCount=3\r\n"),
         "the key Item_2_Enable is missing"},
        {"unknown value kind", replaced(whole, "Item_1_OpType=0\r\n", "Item_1_OpType=9\r\n"),
         "Item_1_OpType=9 is out of range (0 to 7)"},
        {"unknown class", replaced(whole, "Item_0_ItemType=0\r\n", "Item_0_ItemType=x\r\n"),
         "Item_0_ItemType=x is not a whole number"},
        {"pending cases beyond the file", replaced(whole, "PendingCaseCount=1\r\n", "PendingCaseCount=99999\r\n"),
         "PendingCaseCount=99999 counts more than the file holds"},
        {"node state lost", replaced(whole, "State_0_IterationCount=0\r\n", ""),
         "the key State_0_IterationCount is missing"},
        {"newer version", replaced(whole, "VERSION=2\r\n", "VERSION=3\r\n"),
         "it has VERSION=3, which this program does not read"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectFixture f;
        ProjectFixture::write(f.path("P.opj"), row.text);
        QString error;
        // Every damaged file gives Unreadable, and the exact message names the file and the
        // problem.
        EXPECT_EQ(f.project->OpenProject(f.path("P.opj"), &error), TasOptimizerProject::OpenResult::Unreadable);
        EXPECT_EQ(error.toStdString(),
                  QStringLiteral("The project file %1 cannot be used: %2").arg(f.path("P.opj"), QLatin1String(row.problem))
                      .toStdString());
        EXPECT_FALSE(f.project->IsOpen());
        // The refused project stays closed, a save is refused, the file is left byte for byte, and
        // no results database is created beside it.
        EXPECT_FALSE(f.project->SaveProject(false));
        EXPECT_EQ(ProjectFixture::read(f.path("P.opj")), row.text);
        EXPECT_FALSE(QFile::exists(f.path("P.adb")));
    }
    // The whole file opens.
    ProjectFixture f;
    ProjectFixture::write(f.path("P.opj"), whole);
    QString error;
    EXPECT_EQ(f.project->OpenProject(f.path("P.opj"), &error), TasOptimizerProject::OpenResult::Opened)
        << error.toStdString();
    EXPECT_EQ(f.project->Setup().ItemCount(), 2);
}

TEST(ProjectFiles, ADamagedResultsDatabaseIsRefusedUnlessSetAside)
{
    ProjectFixture f;
    const QByteArray whole = savedProject(f, "P.opj");
    // 6000 copies of one byte, which is not a database.
    const QByteArray garbage(6000, '\x5a');
    ProjectFixture::write(f.path("P.adb"), garbage);
    QString error;
    // Without SetAside, the results file and the project file are both left untouched, and the
    // project stays closed.
    EXPECT_EQ(f.project->OpenProject(f.path("P.opj"), &error), TasOptimizerProject::OpenResult::ResultsDamaged);
    EXPECT_EQ(error.toStdString(), QStringLiteral("The results database %1 is damaged (file is not a database); it is "
                                                  "left as it is")
                                       .arg(f.path("P.adb"))
                                       .toStdString());
    EXPECT_FALSE(f.project->IsOpen());
    EXPECT_FALSE(f.project->SaveProject(false));
    EXPECT_EQ(ProjectFixture::read(f.path("P.adb")), garbage);
    EXPECT_EQ(ProjectFixture::read(f.path("P.opj")), whole);

    // SetAside moves the damaged file to a P-damaged-*.adb name and opens the project. The setup
    // is still read from P.opj.
    ASSERT_EQ(f.project->OpenProject(f.path("P.opj"), &error, TasOptimizerProject::DamagedResults::SetAside),
              TasOptimizerProject::OpenResult::Opened);
    const QStringList aside = QDir(f.path("")).entryList({QStringLiteral("P-damaged-*.adb")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(ProjectFixture::read(f.path("") + aside[0]), garbage);
    EXPECT_EQ(f.project->Setup().ItemCount(), 2);
}

TEST(ProjectFiles, AProjectOpenElsewhereIsRefusedAndAStaleLockTakenOver)
{
    ProjectFixture first;
    const QByteArray whole = savedProject(first, "P.opj");
    // The file was closed by savedProject, so it is opened again here, and that takes the lock.
    ASSERT_EQ(first.project->OpenProject(first.path("P.opj")), TasOptimizerProject::OpenResult::Opened);

    // A second optimizer on the same file (a second object stands in for a
    // second process: a lock held by this process counts as held).
    TasOptimizerProject::Services services;
    services.TempDirectory = [&first] { return first.dir.filePath(QStringLiteral("temp")); };
    services.Format = TasValueFormat(QLocale::c());
    // The second object has no Dialog service. The refusal reaches the caller only through the
    // error text.
    TasOptimizerProject second(services);
    QString error;
    EXPECT_EQ(second.OpenProject(first.path("P.opj"), &error), TasOptimizerProject::OpenResult::Locked);
    EXPECT_TRUE(error.startsWith(QStringLiteral("The project %1 is open in ").arg(first.path("P.opj"))))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("process %1 on host").arg(QCoreApplication::applicationPid())))
        << error.toStdString();
    EXPECT_FALSE(second.IsOpen());
    // Save As onto a locked path is refused too.
    EXPECT_FALSE(second.SaveProjectAs(first.path("P.opj")));

    // Closing the first project releases its lock, so the second one opens, then closes again.
    first.project->CloseProject();
    EXPECT_EQ(second.OpenProject(first.path("P.opj"), &error), TasOptimizerProject::OpenResult::Opened);
    second.CloseProject();

    // The lock of a process that is gone: a process number no process has.
    ProjectFixture::write(TasProjectLock::LockFileOf(first.path("P.opj")),
                          "2147483000\nparamora-cli\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    // The lock file is written by hand as process number, program name and host, one per line. Its
    // process is gone, so the lock is taken over, and the project file itself stays unchanged.
    EXPECT_EQ(second.OpenProject(first.path("P.opj"), &error), TasOptimizerProject::OpenResult::Opened)
        << error.toStdString();
    EXPECT_EQ(ProjectFixture::read(first.path("P.opj")), whole);
}

TEST(ProjectFiles, AFailedSaveAsLeavesTheProjectUnderItsOldName)
{
    const struct {
        const char* name;
        const char* folder;
        // Makes the new name unwritable; a disk it mounts lives as long as
        // the row.
        std::function<bool(const QString& folder, std::unique_ptr<pmtest::SmallTmpfs>& disk)> prepare;
        const char* problem;
    } rows[] = {
        {"read-only folder", "ro",
         [](const QString& folder, std::unique_ptr<pmtest::SmallTmpfs>&) {
             // 0555 makes the folder read-only, so nothing can be created in it.
             return ::chmod(QFile::encodeName(folder).constData(), 0555) == 0;
         },
         "is read-only"},
        {"read-only project file", "file",
         [](const QString& folder, std::unique_ptr<pmtest::SmallTmpfs>&) {
             const QString file = QDir(folder).filePath(QStringLiteral("B.opj"));
             // An existing B.opj made read-only with 0444.
             return pmtest::WriteFile(file, "VERSION=2\r\n") && ::chmod(QFile::encodeName(file).constData(), 0444) == 0;
         },
         "is read-only"},
        // Room for the lock file, not for the results.
        {"full disk", "disk",
         [](const QString& folder, std::unique_ptr<pmtest::SmallTmpfs>& disk) {
             // A return of true when the mount fails lets the loop print SKIPPED for this row
             // instead of failing it.
             disk = std::make_unique<pmtest::SmallTmpfs>(folder, 256);
             if (!disk->Mounted())
                 return true;
             disk->Fill();
             const QString filler = QDir(folder).filePath(QStringLiteral(".filler"));
             // Fill takes all the free space, then shrinking .filler by 4096 bytes leaves room for
             // the lock file but not for the results.
             return QFile::resize(filler, QFileInfo(filler).size() - 4096);
         },
         "No space left on device"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProjectFixture f;
        ASSERT_NO_FATAL_FAILURE(openWithOneRow(f));
        f.project->ChartSnapshot().Exists = true;
        f.project->ChartSnapshot().Lines = {QStringLiteral("bars")};
        const QString folder = f.path(row.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        std::unique_ptr<pmtest::SmallTmpfs> disk;
        ASSERT_TRUE(row.prepare(folder, disk));
        // Only the disk row creates a SmallTmpfs, so only that row can be skipped.
        if (disk && !disk->Mounted()) {
            std::cout << "[  SKIPPED ] " << row.name << ": " << disk->Reason().toStdString() << "\n";
            continue;
        }
        // Hidden files are listed too, so a leftover lock or set-aside file would make the lists
        // differ.
        const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

        QString error;
        EXPECT_FALSE(f.project->SaveProjectAs(QDir(folder).filePath(QStringLiteral("B.opj")), &error));
        EXPECT_TRUE(error.contains(QLatin1String(row.problem))) << error.toStdString();
        // The folder is made writable again right after this check, so the fixture's directory can
        // be removed.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
        ::chmod(QFile::encodeName(folder).constData(), 0755);

        // Work goes on under the old name, with its results and its lock.
        EXPECT_EQ(f.project->FileName(), f.path("A.opj"));
        EXPECT_TRUE(f.project->Results().IsOpen());
        bool found = false;
        qint64 id = 0;
        ASSERT_TRUE(f.project->ResultsStore().FindCase({QStringLiteral("1")}, found, id));
        EXPECT_TRUE(found);
        // HeldElsewhere counts a lock held by this process, so it is true for A.opj and must be
        // false for the abandoned target.
        EXPECT_TRUE(TasProjectLock::HeldElsewhere(f.path("A.opj")));
        EXPECT_FALSE(TasProjectLock::HeldElsewhere(QDir(folder).filePath(QStringLiteral("B.opj"))));
        // Saving under the old name still works after the failed Save As, and it writes A.adb and
        // the snapshot.
        ASSERT_TRUE(f.project->SaveProject(true, &error)) << error.toStdString();
        EXPECT_TRUE(QFile::exists(f.path("A.adb")));
        EXPECT_EQ(ProjectFixture::read(f.path("A.snp")), QByteArray("bars\r\n"));
    }
}

TEST(ProjectFiles, AFullDiskRefusesTheLockWithItsReason)
{
    ProjectFixture f;
    const QString folder = f.path("disk");
    // The tmpfs lives until the test ends and is filled only after A.opj is open, so the lock that
    // opening takes is not affected.
    pmtest::SmallTmpfs disk(folder, 256);
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    ASSERT_EQ(f.project->OpenProject(f.path("A.opj")), TasOptimizerProject::OpenResult::Opened);
    disk.Fill();
    const QString target = QDir(folder).filePath(QStringLiteral("B.opj"));

    // Saving there: refused before anything is written, and the project
    // stays where it was.
    QString error;
    EXPECT_FALSE(f.project->SaveProjectAs(target, &error));
    // The lock is tried before anything else, and the error gives the system's reason.
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be locked against other optimizers"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
    EXPECT_EQ(f.project->FileName(), f.path("A.opj"));
    // Only the filler is left, so no lock or partial file was created.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});

    // Opening there: a run would go on without its lock.
    TasOptimizerProject::Services services;
    // The other object has no dialog or format. Any result but Opened is accepted, provided the
    // object stays closed and the reason is given.
    services.TempDirectory = [&f] { return f.dir.filePath(QStringLiteral("temp")); };
    TasOptimizerProject other(services);
    EXPECT_NE(other.OpenProject(target, &error), TasOptimizerProject::OpenResult::Opened);
    EXPECT_FALSE(other.IsOpen());
    EXPECT_TRUE(error.contains(QStringLiteral("No space left on device"))) << error.toStdString();
}

TEST(ProjectFiles, TheSnapshotIsWrittenOnlyBesideItsProjectFileAndAgainAfterAFailure)
{
    ProjectFixture f;
    ASSERT_EQ(f.project->OpenProject(f.path("P.opj")), TasOptimizerProject::OpenResult::Opened);
    f.project->ChartSnapshot().Exists = true;
    f.project->ChartSnapshot().Lines = {QStringLiteral("first")};
    ASSERT_TRUE(f.project->SaveProject(true));
    const QByteArray lines = ProjectFixture::read(f.path("P.snp"));
    const QByteArray time = ProjectFixture::read(f.path("P.ssd"));

    // A project file that cannot be written keeps the snapshot it describes.
    f.project->ChartSnapshot().Lines = {QStringLiteral("second")};
    // With P.opj read-only the save fails, and P.snp and P.ssd keep the snapshot that the old
    // P.opj describes.
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("P.opj")).constData(), 0444), 0);
    QString error;
    EXPECT_FALSE(f.project->SaveProject(true, &error));
    EXPECT_EQ(ProjectFixture::read(f.path("P.snp")), lines);
    EXPECT_EQ(ProjectFixture::read(f.path("P.ssd")), time);
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("P.opj")).constData(), 0644), 0);

    // A checkpoint whose snapshot files failed writes them at the next one,
    // though the snapshot did not change in between.
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("P.ssd")).constData(), 0444), 0);
    // The read-only P.ssd makes this checkpoint fail, and P.snp still holds "first". The snapshot
    // files are therefore not updated one at a time.
    f.project->WriteCheckpoint(true);
    EXPECT_EQ(ProjectFixture::read(f.path("P.snp")), lines);
    ASSERT_EQ(::chmod(QFile::encodeName(f.path("P.ssd")).constData(), 0644), 0);
    // The next checkpoint writes the unchanged "second" snapshot, because the earlier failure is
    // remembered. Reopening the project reads it back.
    f.project->WriteCheckpoint(true);
    EXPECT_EQ(ProjectFixture::read(f.path("P.snp")), QByteArray("second\r\n"));
    f.project->CloseProject();
    ASSERT_EQ(f.project->OpenProject(f.path("P.opj")), TasOptimizerProject::OpenResult::Opened);
    EXPECT_EQ(f.project->ChartSnapshot().Lines, QStringList{QStringLiteral("second")});
}
