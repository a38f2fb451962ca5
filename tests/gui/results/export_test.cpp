/*
 * Checks exporting the All Results grid to a text file and to a spreadsheet through the frame's
 * pop-up menu and the views' export context. The Export fixture adds rows whose symbols hold
 * commas, quotes, line breaks, non-ASCII text or nothing. It hides NetProfit_L and moves ID to the
 * front, so each written file must follow what the grid shows rather than the model's order. Files
 * are read back with pmtest::ReadBackTable and compared cell by cell with ShownCells. Exports
 * finish asynchronously and report through the Finished signal (success, path, message), which
 * WaitForFinished waits for.
 */
#include "viewsfixture.h"

#include "tests/support/readback.h"

#include "gui/results/allresultsframe.h"
#include "gui/results/resultexport.h"
#include "gui/results/visualoptionsframe.h"
#include "results/spreadsheetfile.h"
#include "results/statvisibility.h"

#include <QAction>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QMenu>
#include <QProgressDialog>
#include <QSignalSpy>
#include <QTableView>

namespace {

// The All Results grid with rows whose texts trouble other programs, the
// long side of NetProfit hidden in the visual options and a column moved.
class Export : public ViewsFixture {
protected:
    void SetUp() override
    {
        ViewsFixture::SetUp();
        // Twenty ordinary rows, then five more with IDs 100 to 104 below.
        Store(0, 20);
        // The five symbols hold a field separator, quotes, a line break, all of these with
        // non-ASCII text, and an empty text, one per added row.
        const char* const awkward[] = {"EUR,USD", "say \"hi\"", "two\nlines", "Zürich, \"½\"\nand more", ""};
        for (int i = 0; i < 5; ++i) {
            QVector<TasStatRecord> stats;
            for (const QString& name : Statistics())
                stats.append({name, -1.5 * i, 2.0 * i, 0.1 * i, 4});
            ASSERT_EQ(db.StoreResult({QString::number(100 + i), S(awkward[i]), S("0.5")}, stats),
                      TasStoreOutcome::Stored);
        }
        // The five rows must be committed before the queries are reopened, or the grid would not
        // show them.
        ASSERT_TRUE(db.CommitPending());
        frame = views->AllResultsFrame();
        Show(frame);
        db.ReopenAllQueries();
        grid = Find<TResultGrid>(frame, "DBGrid_AllResults");
        // Opening a written file is replaced by recording its path in opened, so a test can tell
        // whether an export opens its file.
        views->Exporter().SetOpener([this](const QString& path) { opened << path; });

        TVisualOptionsFrame* visual = views->VisualFrame();
        auto* table = Find<QTableView>(visual, "Grid_StatVisibility");
        ASSERT_TRUE(table->model()->setData(table->model()->index(1, TasStatVisibility::ColL), Qt::Unchecked,
                                            Qt::CheckStateRole));
        ASSERT_TRUE(grid->isColumnHidden(grid->Model().ColumnOfField(S("NetProfit_L"))));
        // The user dragged the ID column to the front.
        grid->horizontalHeader()->moveSection(grid->horizontalHeader()->visualIndex(grid->Model().ColumnOfField(S("ID"))), 0);
    }

    // The grid as the export must give it: the shown columns in their
    // order, every row's plain value.
    QVector<QStringList> ShownCells() const
    {
        QVector<int> columns;
        QStringList headings;
        // Walks the header in visual order, so ID comes first and hidden columns are skipped; the
        // cells are the raw texts the export is expected to write.
        for (int visual = 0; visual < grid->horizontalHeader()->count(); ++visual) {
            const int c = grid->horizontalHeader()->logicalIndex(visual);
            if (!grid->isColumnHidden(c)) {
                columns << c;
                headings << grid->Model().Heading(c);
            }
        }
        QVector<QStringList> cells = {headings};
        for (int r = 0; r < grid->Model().rowCount(); ++r) {
            QStringList row;
            for (int c : columns)
                row << grid->Model().index(r, c).data(TasResultTableModel::RawTextRole).toString();
            cells << row;
        }
        return cells;
    }

    QAction* Item(const char* name) { return frame->findChild<QAction*>(QLatin1String(name)); }

    // Waits in 50 ms steps, which lets queued events run, for at most 10 seconds; it returns false
    // on timeout so callers can ASSERT on it.
    bool WaitForFinished(QSignalSpy& spy, int count = 1)
    {
        QElapsedTimer timer;
        timer.start();
        while (spy.size() < count && timer.elapsed() < 10000)
            spy.wait(50);
        return spy.size() >= count;
    }

    TAllResultsFrame* frame = nullptr;
    TResultGrid* grid = nullptr;
    QStringList opened;
};

TEST_F(Export, TextFileReadsBackAsTheGridsCellsThroughPythonsCsvModule)
{
    QMenu* popup = frame->findChild<QMenu*>(S("PM_AllResults"));
    ASSERT_NE(popup, nullptr);
    // The menu's update sets the actions' enabled states without the menu being opened.
    emit popup->aboutToShow();
    ASSERT_TRUE(Item("ExportTableToTextFile2")->isEnabled());
    QSignalSpy finished(&views->Exporter(), &TasResultExport::Finished);
    // The queued name answers the next file dialog; the exporter writes it as Export/results.txt.
    chosenFiles.enqueue(S("results"));
    Item("ExportTableToTextFile2")->trigger();
    ASSERT_TRUE(WaitForFinished(finished));
    EXPECT_EQ(fileDialogs, QStringList{S("Save Result As in Export")});
    const QString path = dir.filePath(S("Export/results.txt"));
    // Argument 1 of Finished is the written path; argument 2 is the message printed if argument 0
    // reports failure.
    EXPECT_EQ(finished.first().at(1).toString(), path);
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(2).toString().toStdString();

    const QJsonObject back = pmtest::ReadBackTable(S("csv"), path);
    ASSERT_FALSE(back.contains(S("error"))) << back[S("error")].toString().toStdString();
    QVector<QStringList> rows;
    for (const QJsonValue& row : back[S("rows")].toArray())
        rows << row.toVariant().toStringList();
    const QVector<QStringList> expected = ShownCells();
    ASSERT_EQ(rows.size(), expected.size());
    for (int r = 0; r < rows.size(); ++r)
        EXPECT_EQ(rows[r].join(S("|")).toStdString(), expected[r].join(S("|")).toStdString()) << "row " << r;
    EXPECT_EQ(rows[0][0], S("ID")) << "in the grid's order";
    EXPECT_TRUE(rows[0].contains(S("Symbol"))) << "the rule's alias heads its column";
    EXPECT_FALSE(rows[0].contains(S("NetProfit_L"))) << "a hidden statistic is left out";
    EXPECT_TRUE(rows[0].contains(S("NetProfit_S")));
    EXPECT_TRUE(opened.isEmpty()) << "a text file is not opened";
}

TEST_F(Export, SpreadsheetReadsBackAsTheGridsCellsAndIsOpened)
{
    QSignalSpy finished(&views->Exporter(), &TasResultExport::Finished);
    emit frame->findChild<QMenu*>(S("PM_AllResults"))->aboutToShow();
    // No name is queued here; the written path is taken from Finished instead.
    Item("ExportTableToExcel1")->trigger();
    ASSERT_TRUE(WaitForFinished(finished));
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(2).toString().toStdString();
    const QString path = finished.first().at(1).toString();
    EXPECT_EQ(QFileInfo(path).dir().dirName(), S("Export"));
    EXPECT_TRUE(path.endsWith(S(".xlsx")));
    EXPECT_EQ(opened, QStringList{path}) << "opened once written, with the desktop's application";

    const QJsonObject back = pmtest::ReadBackTable(S("xlsx"), path);
    ASSERT_FALSE(back.contains(S("error"))) << back[S("error")].toString().toStdString();
    EXPECT_EQ(back[S("sheet")].toString(), S("All Results"));
    const QVector<QStringList> expected = ShownCells();
    const QJsonArray rows = back[S("rows")].toArray();
    ASSERT_EQ(rows.size(), expected.size());
    for (int r = 0; r < rows.size(); ++r) {
        const QJsonArray row = rows[r].toArray();
        ASSERT_EQ(row.size(), expected[r].size()) << "row " << r;
        for (int c = 0; c < row.size(); ++c) {
            // Numbers come back as doubles and are compared numerically, since their text may
            // differ from the raw text; other cells are compared as strings.
            if (row[c].isDouble())
                EXPECT_DOUBLE_EQ(row[c].toDouble(), expected[r][c].toDouble()) << r << "," << c;
            else
                EXPECT_EQ(row[c].toString(), expected[r][c]) << r << "," << c;
        }
    }
    // With the 25 rows plus the heading, the range ends at the last shown column of row 26.
    EXPECT_EQ(back[S("dimension")].toString(),
              S("A1:") + TasSpreadsheetFile::CellName(int(expected[0].size()), int(expected.size())));
}

TEST_F(Export, LargeTablesShowProgressAndCanBeCancelled)
{
    views->Exporter().SetSteps(10, 5);
    QSignalSpy finished(&views->Exporter(), &TasResultExport::Finished);
    chosenFiles.enqueue(S("big"));
    // The second argument is false here; the call returns true once the export has started.
    ASSERT_TRUE(views->Context().ExportTable(*grid, false, S("All Results")));
    auto* progress = frame->window()->findChild<QProgressDialog*>(S("ExportProgressForm"));
    ASSERT_NE(progress, nullptr);
    // A second export is refused while the first is running.
    EXPECT_FALSE(views->Context().ExportTable(*grid, true, S("All Results"))) << "one export at a time";
    QElapsedTimer timer;
    timer.start();
    // Waits until the progress reaches 400, the export finishes or 5 seconds pass, so the
    // screenshot shows a dialog in mid-export.
    while (progress->value() < 400 && finished.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    Screenshot(progress, "export-progress");
    ASSERT_TRUE(WaitForFinished(finished));
    EXPECT_TRUE(finished.first().at(0).toBool());
    QVector<QStringList> rows;
    for (const QJsonValue& row : pmtest::ReadBackTable(S("csv"), dir.filePath(S("Export/big.txt")))[S("rows")].toArray())
        rows << row.toVariant().toStringList();
    EXPECT_EQ(rows, ShownCells());

    // Cancelled midway: no file.
    finished.clear();
    chosenFiles.enqueue(S("cancelled"));
    ASSERT_TRUE(views->Context().ExportTable(*grid, false, S("All Results")));
    progress = nullptr;
    // The first export's dialog may still exist, so the visible one is taken as the new export's.
    for (QProgressDialog* shown : frame->window()->findChildren<QProgressDialog*>(S("ExportProgressForm")))
        if (shown->isVisible())
            progress = shown;
    ASSERT_NE(progress, nullptr);
    progress->cancel();
    ASSERT_TRUE(WaitForFinished(finished));
    EXPECT_FALSE(finished.first().at(0).toBool());
    // A cancelled export reports failure, leaves no file and no longer counts as busy.
    EXPECT_FALSE(QFile::exists(dir.filePath(S("Export/cancelled.txt"))));
    EXPECT_FALSE(views->Exporter().Busy());
}

TEST_F(Export, ACancelledFileDialogWritesNothing)
{
    QSignalSpy finished(&views->Exporter(), &TasResultExport::Finished);
    // No name is queued in chosenFiles, so the file dialog gives none: ExportTable returns false,
    // Finished never fires and Export holds no files.
    EXPECT_FALSE(views->Context().ExportTable(*grid, false, S("All Results")));
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(QDir(dir.filePath(S("Export"))).entryList(QDir::Files).isEmpty());
}

} // namespace
