/*
 * Checks the way results leave the program. TasDelimitedText quotes fields, TasTextExport writes
 * comma-separated files, and TasSpreadsheetFile writes workbooks. TExcelPostDataThread writes
 * workbooks in order and reports each finish on the caller's thread. TasExportTableReader fills a
 * TasExportTable from a query in steps, and ExportedColumns chooses the columns. Written files are
 * read back by pmtest::ReadBackTable under a format name ("csv" or "xlsx") and compared cell by
 * cell; an "error" key in what it returns means the read failed. A table of awkward cells is the
 * shared input.
 */
#include "tests/results/resultsfixture.h"
#include "tests/support/readback.h"
#include "tests/support/testsupport.h"

#include "results/delimitedtext.h"
#include "results/exporttablereader.h"
#include "results/spreadsheetexportthread.h"
#include "results/spreadsheetfile.h"
#include "results/statlookup.h"
#include "results/textexport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QThread>

#include <memory>

namespace {

TasExportCell text(const char* t)
{
    // A text cell: IsNumber false and Number 0, so only its text counts.
    return {S(t), 0.0, false};
}

TasExportCell number(double n, const char* t)
{
    // A number cell keeps the value and the text that shows it. Workbooks are compared by the
    // value, text files by the text.
    return {S(t), n, true};
}

// Headings and cells that other programs have trouble with: separators,
// quotes, line breaks, non-ASCII text and empty cells.
TasExportTable awkwardTable()
{
    TasExportTable table;
    table.Headings = L({"ID", "Symbol, \"quoted\"", "NetProfit"});
    table.Rows = {
        {number(1, "1"), text("EUR,USD"), number(-12.5, "-12.5")},
        {number(2, "2"), text("say \"hi\""), number(0.125, "0.125")},
        {number(3, "3"), text("two\nlines"), text("")},
        {number(4, "4"), text("cr\r\nlf"), number(1e6, "1000000")},
        {number(5, "5"), text("Zürich ½"), number(7, "7")},
        {number(6, "6"), text(""), text("")},
    };
    return table;
}

QStringList rowTexts(const QVector<TasExportCell>& row)
{
    QStringList texts;
    for (const TasExportCell& cell : row)
        texts << cell.Text;
    return texts;
}

// The rows a reader gave back against the table's texts; numbers compare
// as numbers (a spreadsheet keeps a number, not its text).
void ExpectSameCells(const QJsonArray& rows, const TasExportTable& table, bool numbersAsNumbers)
{
    // The first row read back holds the headings, so there is one more row than the table has.
    ASSERT_EQ(rows.size(), table.RowCount() + 1);
    EXPECT_EQ(rows[0].toVariant().toStringList(), table.Headings);
    for (qint64 r = 0; r < table.RowCount(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r + 1));
        // Table row r is read-back row r + 1, since the headings come first.
        const QJsonArray row = rows[int(r + 1)].toArray();
        ASSERT_EQ(row.size(), table.ColumnCount());
        for (int c = 0; c < table.ColumnCount(); ++c) {
            const TasExportCell& cell = table.Rows[r][c];
            // numbersAsNumbers is true for workbooks, where a number is kept as a number, and
            // EXPECT_DOUBLE_EQ allows for rounding.
            if (numbersAsNumbers && cell.IsNumber)
                EXPECT_DOUBLE_EQ(row[c].toDouble(), cell.Number) << "column " << c;
            else
                EXPECT_EQ(row[c].toString(), cell.Text) << "column " << c;
        }
    }
}

TEST(DelimitedText, FieldsAreQuotedOnlyWhenTheyMustBe)
{
    struct Case {
        const char* name;
        const char* field;
        const char* written;
    };
    // A field is quoted only for a comma, a quote, CR or LF, and a quote inside it is doubled.
    // Blanks and tabs are left as they are.
    const Case cases[] = {
        {"plain", "EURUSD", "EURUSD"},
        {"empty", "", ""},
        {"number", "-12.5", "-12.5"},
        {"blanks stay as they are", " a b ", " a b "},
        {"comma", "a,b", "\"a,b\""},
        {"quote", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"line feed", "a\nb", "\"a\nb\""},
        {"carriage return", "a\rb", "\"a\rb\""},
        {"tab needs nothing", "a\tb", "a\tb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TasDelimitedText::Field(S(c.field)), S(c.written));
    }
    // Line joins the fields with commas and adds no line end, so an empty last field leaves a
    // trailing comma.
    EXPECT_EQ(TasDelimitedText::Line(L({"1", "a,b", ""})), S("1,\"a,b\","));
}

TEST(TextExport, AwkwardCellsReadBackExactlyThroughPythonsCsvModule)
{
    QTemporaryDir dir;
    const TasExportTable table = awkwardTable();
    const QString path = dir.filePath(S("awkward.txt"));
    QString error;
    ASSERT_TRUE(TasTextExport::Write(path, table, &error)) << error.toStdString();
    const QJsonObject back = pmtest::ReadBackTable(S("csv"), path);
    ASSERT_FALSE(back.contains(S("error"))) << back[S("error")].toString().toStdString();
    ExpectSameCells(back[S("rows")].toArray(), table, false);
    // The heading line shows both the quoting and the CR LF line end.
    EXPECT_TRUE(pmtest::ReadFile(path).startsWith("ID,\"Symbol, \"\"quoted\"\"\",NetProfit\r\n"));
}

TEST(TextExport, ARowOfOneEmptyCellIsNotLost)
{
    QTemporaryDir dir;
    TasExportTable table;
    table.Headings = L({"Comment"});
    // A row whose only cell is empty must still come back as one empty cell. The read-back
    // therefore holds three rows: headings, the empty row and "x".
    table.Rows = {{text("")}, {text("x")}};
    const QString path = dir.filePath(S("one.txt"));
    ASSERT_TRUE(TasTextExport::Write(path, table));
    const QJsonArray rows = pmtest::ReadBackTable(S("csv"), path)[S("rows")].toArray();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].toVariant().toStringList(), L({""}));
}

TEST(TextExport, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("no/such/folder/out.txt"));
    QString error;
    // The folders on the path do not exist and are not made, so the write fails, the error names
    // the file and no file appears.
    EXPECT_FALSE(TasTextExport::Write(path, awkwardTable(), &error));
    EXPECT_TRUE(error.contains(S("out.txt"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(TextExport, ChosenNamesGetTheExportFolderAndTheTextExtension)
{
    struct Case {
        const char* name;
        const char* chosen;
        const char* file;
    };
    // A bare name gets the export folder and ".txt", while a given extension or folder is kept. An
    // empty choice means cancelled and gives an empty name.
    const Case cases[] = {
        {"bare name", "results", "/data/Export/results.txt"},
        {"with extension", "results.csv", "/data/Export/results.csv"},
        {"in a folder", "/tmp/out/results", "/tmp/out/results.txt"},
        {"folder and extension", "/tmp/out/r.txt", "/tmp/out/r.txt"},
        {"cancelled", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TasTextExport::FileNameFor(S(c.chosen), S("/data/Export")), S(c.file));
    }
}

TEST(SpreadsheetFile, CellNamesUpToColumn256)
{
    struct Case {
        int column, row;
        const char* name;
    };
    // Columns 1 to 256 give A to IV, for example 27 → AA, 52 → AZ and 53 → BA. Column 257 and
    // column 0 lie outside that range and both give "ZZ1".
    const Case cases[] = {{1, 1, "A1"},  {3, 3, "C3"},     {26, 7, "Z7"},  {27, 1, "AA1"}, {52, 2, "AZ2"},
                          {53, 2, "BA2"}, {256, 9, "IV9"}, {257, 1, "ZZ1"}, {0, 1, "ZZ1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TasSpreadsheetFile::CellName(c.column, c.row), S(c.name));
    }
}

TEST(SpreadsheetFile, AThreeColumnTwoRowTableFillsA1ToC3)
{
    QTemporaryDir dir;
    TasExportTable table;
    table.Headings = L({"ID", "Op_1", "NetProfit"});
    table.Rows = {{number(1, "1"), text("a"), number(2.5, "2.5")}, {number(2, "2"), text("b"), number(-1, "-1")}};
    // Three columns and a heading row plus two rows give three rows, so the range runs from A1 to
    // C3.
    EXPECT_EQ(TasSpreadsheetFile::RangeName(table), S("A1:C3"));
    const QString path = dir.filePath(S("small.xlsx"));
    QString error;
    ASSERT_TRUE(TasSpreadsheetFile::Write(path, table, S("All Results"), &error)) << error.toStdString();
    const QJsonObject back = pmtest::ReadBackTable(S("xlsx"), path);
    ASSERT_FALSE(back.contains(S("error"))) << back[S("error")].toString().toStdString();
    EXPECT_EQ(back[S("dimension")].toString(), S("A1:C3"));
    EXPECT_EQ(back[S("sheet")].toString(), S("All Results"));
    ExpectSameCells(back[S("rows")].toArray(), table, true);
    // No ".part" file remains beside the workbook once writing has finished.
    EXPECT_FALSE(QFile::exists(path + S(".part")));
}

TEST(SpreadsheetFile, AwkwardCellsReadBackThroughZipAndXml)
{
    QTemporaryDir dir;
    TasExportTable table = awkwardTable();
    // XML turns a carriage return into a line feed; spreadsheets keep line
    // feeds only.
    table.Rows[3][1] = text("lf\nonly");
    const QString path = dir.filePath(S("awkward.xlsx"));
    ASSERT_TRUE(TasSpreadsheetFile::Write(path, table, S("a:b/c"), nullptr));
    const QJsonObject back = pmtest::ReadBackTable(S("xlsx"), path);
    ASSERT_FALSE(back.contains(S("error"))) << back[S("error")].toString().toStdString();
    // The ":" and "/" are dropped, so the sheet named "a:b/c" reads back as "abc".
    EXPECT_EQ(back[S("sheet")].toString(), S("abc")) << "characters a sheet name cannot hold are left out";
    ExpectSameCells(back[S("rows")].toArray(), table, true);
}

TEST(SpreadsheetFile, AFileThatCannotBeWrittenIsReportedAndLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(S("missing/folder/x.xlsx"));
    QString error;
    EXPECT_FALSE(TasSpreadsheetFile::Write(path, awkwardTable(), S("R"), &error));
    EXPECT_TRUE(error.contains(S("x.xlsx"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
}

// A workbook replaces the file of its name as every other file the program
// writes: never one the user made read-only, through a link to the file it
// names, keeping the file's permissions, leaving no temporary file.
TEST(SpreadsheetFile, AnExistingFileIsReplacedOnlyWhereItMayBe)
{
    // Each row sets the old file's permissions, says whether the path is a link to it, and says
    // whether the workbook should be written.
    const struct {
        const char* name;
        QFileDevice::Permissions permissions;
        bool throughLink;
        bool written;
    } rows[] = {
        {"read-only file", QFileDevice::ReadOwner | QFileDevice::ReadGroup, false, false},
        {"owner-only file", QFileDevice::ReadOwner | QFileDevice::WriteOwner, false, true},
        {"file named by a link", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(S("old.xlsx"));
        const QByteArray old("made by the user\n");
        ASSERT_TRUE(pmtest::WriteFile(file, old));
        ASSERT_TRUE(QFile::setPermissions(file, row.permissions));
        const QString path = row.throughLink ? dir.filePath(S("link.xlsx")) : file;
        if (row.throughLink) {
            ASSERT_TRUE(QFile::link(file, path));
        }
        QString error;
        EXPECT_EQ(TasSpreadsheetFile::Write(path, awkwardTable(), S("R"), &error), row.written) << error.toStdString();
        QFile back(file);
        // For a refused write, the permissions are set again with owner read added so the old
        // bytes can be read. The || skips this when the write went through.
        ASSERT_TRUE(row.written || back.setPermissions(row.permissions | QFileDevice::ReadOwner));
        ASSERT_TRUE(back.open(QIODevice::ReadOnly));
        if (row.written) {
            EXPECT_TRUE(back.readAll().startsWith("PK")) << "the workbook went into the file itself";
            // The owner's, group's and others' bits, not the current user's.
            const QFileDevice::Permissions kept =
                QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
            EXPECT_EQ(kept, row.permissions);
            EXPECT_EQ(QFileInfo(path).isSymLink(), row.throughLink);
        } else {
            EXPECT_EQ(back.readAll(), old);
            EXPECT_TRUE(error.startsWith(S("The file %1 could not be written: ").arg(file))) << error.toStdString();
            EXPECT_TRUE(error.endsWith(S("read-only"))) << error.toStdString();
        }
        QStringList expected = {S("old.xlsx")};
        if (row.throughLink)
            expected.prepend(S("link.xlsx"));
        // Only the old file, and the link where there is one, remain, so no temporary file was
        // left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), expected);
    }
}

TEST(SpreadsheetWorker, PausesShorterTheMoreJobsWait)
{
    // The pause shrinks as more jobs wait: 0 or 1 waiting gives 150, 2 to 5 give 20, 6 to 10 give
    // 10, and anything above gives 5.
    const std::pair<int, int> cases[] = {{0, 150}, {1, 150}, {2, 20}, {5, 20}, {6, 10}, {10, 10}, {11, 5}, {500, 5}};
    for (const auto& [waiting, pause] : cases)
        EXPECT_EQ(TExcelPostDataThread::PauseFor(waiting), pause) << waiting << " waiting";
}

TEST(SpreadsheetWorker, WritesJobsInOrderAndReportsOnTheCallersThread)
{
    QTemporaryDir dir;
    TExcelPostDataThread worker;
    QObject context;
    QStringList done;
    bool onCallersThread = true;
    // The second job's folder does not exist, so the worker must make it.
    for (const char* name : {"first.xlsx", "sub/second.xlsx", "third.xlsx"}) {
        TExcelPostJob job;
        job.WorkbookPath = dir.filePath(S(name));
        job.Table = awkwardTable();
        job.Context = &context;
        // Done gets success, path and error. It also records whether it ran on the thread of its
        // context object.
        job.Done = [&](bool written, const QString& path, const QString& error) {
            onCallersThread = onCallersThread && QThread::currentThread() == context.thread();
            done << QFileInfo(path).fileName() + (written ? S("") : S(" failed: ") + error);
        };
        worker.Post(std::move(job));
    }
    QElapsedTimer timer;
    timer.start();
    // Finishes reach this thread only while its events are processed, so the loop pumps events
    // until all three have arrived or 10 seconds have passed.
    while (done.size() < 3 && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(done, L({"first.xlsx", "second.xlsx", "third.xlsx"}));
    EXPECT_TRUE(onCallersThread);
    EXPECT_TRUE(QFile::exists(dir.filePath(S("sub/second.xlsx")))) << "a missing folder is made";
}

TEST(SpreadsheetWorker, AFinishIsDroppedWhenItsWindowIsGone)
{
    QTemporaryDir dir;
    TExcelPostDataThread worker;
    auto closed = std::make_unique<QObject>();
    QObject open;
    QStringList done;
    for (QObject* context : {closed.get(), &open}) {
        TExcelPostJob job;
        job.WorkbookPath = dir.filePath(context == &open ? S("open.xlsx") : S("closed.xlsx"));
        job.Table = awkwardTable();
        job.Context = context;
        job.Done = [&done](bool, const QString& path, const QString&) { done << QFileInfo(path).fileName(); };
        worker.Post(std::move(job));
    }
    // Gone while its file is written, or before the finish is delivered.
    closed.reset();
    QElapsedTimer timer;
    timer.start();
    while (done.isEmpty() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One more round of events, so that a late finish for the destroyed context would still show
    // up in done.
    QCoreApplication::processEvents();
    EXPECT_EQ(done, L({"open.xlsx"}));
    // The file of the closed window is still written; only its finish is dropped.
    EXPECT_TRUE(QFile::exists(dir.filePath(S("closed.xlsx"))));
}

class ExportReader : public ResultsFixture {};

TEST_F(ExportReader, ReadsEveryRowOfTheStatementInTheChosenColumns)
{
    // 25 rows, with Op_1 = i and Op_2 = i / 4. The Stats are built from i, so each row differs.
    for (int i = 0; i < 25; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), QString::number(i / 4.0)}, Stats(L({"NetProfit", "Trades"}), i)),
                  TasStoreOutcome::Stored);
    db.CommitPending();
    const QString sql = S("Select ID, Op_1, Op_2, NetProfit, Trades_L From OpResult Order By ID DESC");
    QStringList names;
    QVector<QStringList> expected;
    // The same statement run through db gives the expected texts, in the same descending ID order.
    ASSERT_TRUE(db.Query(sql, names, expected));

    TasExportTableReader reader;
    // Columns 3, 0 and 2 of the statement (NetProfit, ID and Op_2) are taken in that order under
    // new headings, for 25 rows.
    ASSERT_TRUE(reader.Open(db, sql, {3, 0, 2}, L({"Net", "ID", "Factor"}), 25));
    int steps = 0;
    // With 25 rows in steps of 10, the steps read 10, 10 and then 5. Step returns false on the
    // last, short one, so the loop counts two steps.
    while (reader.Step(10))
        ++steps;
    EXPECT_EQ(steps, 2) << "two full steps of ten, then the last five";
    ASSERT_FALSE(reader.Failed()) << reader.ErrorString().toStdString();
    const TasExportTable table = reader.TakeTable();
    EXPECT_EQ(table.Headings, L({"Net", "ID", "Factor"}));
    ASSERT_EQ(table.RowCount(), 25);
    for (int r = 0; r < 25; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(rowTexts(table.Rows[r]), QStringList({expected[r][3], expected[r][0], expected[r][2]}));
        // The first exported column holds numbers, so its cells carry the value as well as the
        // text.
        EXPECT_TRUE(table.Rows[r][0].IsNumber);
        EXPECT_DOUBLE_EQ(table.Rows[r][0].Number, expected[r][3].toDouble());
    }
}

TEST_F(ExportReader, ResultsClosedMidwayFailTheExportInsteadOfCuttingItShort)
{
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(db.StoreResult({QString::number(i), S("1.5")}, Stats(L({"NetProfit"}))), TasStoreOutcome::Stored);
    db.CommitPending();
    TasExportTableReader reader;
    ASSERT_TRUE(reader.Open(db, db.SelectAllSql(false, 0), {0}, L({"ID"}), 30));
    ASSERT_TRUE(reader.Step(10));
    // Closing the results between steps must make the next Step fail and set Failed, instead of
    // ending with a shorter table.
    db.CloseResults();
    EXPECT_FALSE(reader.Step(10));
    EXPECT_TRUE(reader.Failed());
    EXPECT_FALSE(reader.ErrorString().isEmpty());
}

TEST_F(ExportReader, AStatementThatDoesNotCompileIsRefused)
{
    ASSERT_EQ(db.StoreResult({S("1"), S("1.5")}, Stats(L({"NetProfit"}))), TasStoreOutcome::Stored);
    db.CommitPending();
    TasExportTableReader reader;
    QString error;
    EXPECT_FALSE(reader.Open(db, S("Select Nothing From Nowhere"), {0}, L({"X"}), 0, &error));
    EXPECT_FALSE(error.isEmpty());
    // Column index 1 does not exist in a statement that selects only ID, so Open refuses.
    EXPECT_FALSE(reader.Open(db, S("Select ID From OpResult"), {0, 1}, L({"ID", "Gone"}), 0, &error))
        << "a column the statement does not have";
}

TEST(ExportColumns, HiddenStatisticsAreLeftOutRulesAndIdAlwaysStay)
{
    TasStatVisibility visibility;
    visibility.AppendRow(TasStatVisibility::DefaultRow(S("NetProfit")));
    visibility.AppendRow(TasStatVisibility::DefaultRow(S("Trades")));
    visibility.SetCell(0, TasStatVisibility::ColL, S("F"));
    visibility.SetCell(1, TasStatVisibility::ColB, S("F"));
    TasStatLookup lookup;
    lookup.Rebuild(visibility);
    const QStringList fields = L({"ID", "Op_1", "NetProfit", "NetProfit_L", "Trades", "Trades_S", "Comment"});
    // Shown with Trades_S moved before ID.
    const QVector<int> order = {5, 0, 1, 2, 3, 4, 6};
    // With these cells, NetProfit_L (3) and Trades (4) drop out. ID, Op_1, NetProfit, Trades_S and
    // Comment stay, in the order given.
    EXPECT_EQ(TasExportTable::ExportedColumns(fields, order, &lookup), QVector<int>({5, 0, 1, 2, 6}));
    // Without a lookup, the order comes back unchanged, so every column is exported.
    EXPECT_EQ(TasExportTable::ExportedColumns(fields, order, nullptr), order) << "no lookup: every column";
}

} // namespace
