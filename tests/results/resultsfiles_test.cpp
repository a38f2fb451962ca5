/*
 * Tests how TasResultsDatabase chooses between the working copy under temp/ and the project file
 * when it opens, saves, discards and recovers from a killed process. Each test builds files with
 * MakeDatabase and sets modification times so that one file is newer. It then drives OpenResults,
 * SaveResults or TasDatabaseFile::Copy and reads the files back through sqlite directly, so what
 * was written is checked without the class under test. Confirm questions are answered from
 * `answer` and compared as a whole list.
 */
#include "resultsfixture.h"

#include <QDateTime>

#include <csignal>

namespace {

// The exact question text; tests compare the whole recorded question list against a list holding
// only this text, or against an empty list.
const QString NewerQuestion = S("The temp db file is newer than the project db file. Use that instead?");

class ResultsFiles : public ResultsFixture {
protected:
    // Gives -1 while the database is closed, so a case that expects the table to stay closed can
    // compare with openRows directly.
    qint64 OpenRowCount() { return db.IsOpen() ? RowCount() : -1; }
};

} // namespace

TEST_F(ResultsFiles, OpenResultsCopyRules)
{
    // Two past times ten minutes apart, so the test, and not the order in which MakeDatabase wrote
    // the files, decides which file is newer.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-600);
    const QDateTime older = old.addSecs(-600);
    struct Case {
        const char* name;
        int workingRows; // 0: no file
        int projectRows; // 0: no file
        bool workingNewer;
        bool fresh;
        bool offer;
        bool answer;
        bool asked;
        qint64 openRows; // -1: table stays closed
        int projectRowsAfter;
    };
    // For example, in "newer working copy, No" three working rows are newer than two project rows,
    // so the question is asked and refused, the project's two rows open, and the working file ends
    // with those two rows. In "fresh" the three working rows open without a question and the
    // project keeps two.
    const Case cases[] = {
        {"newer working copy, Yes", 3, 2, true, false, true, true, true, 3, 3},
        {"newer working copy, No", 3, 2, true, false, true, false, true, 2, 2},
        {"older working copy", 3, 2, false, false, true, true, false, 2, 2},
        {"working copy without project file", 3, 0, true, false, true, true, false, 3, 3},
        {"no offer", 3, 2, true, false, false, true, false, 2, 2},
        {"no offer, no project file", 3, 0, true, false, false, true, false, -1, 0},
        {"fresh", 3, 2, false, true, false, true, false, 3, 2},
        {"nothing at all", 0, 0, false, false, true, true, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.CloseResults();
        // Both files are removed first, so a file left by the previous case cannot count as
        // present.
        ASSERT_TRUE(TasDatabaseFile::Remove(working) && TasDatabaseFile::Remove(project));
        if (c.workingRows)
            MakeDatabase(working, c.workingRows);
        if (c.projectRows)
            MakeDatabase(project, c.projectRows);
        // Times are set only when both files exist, since only then is there an order to compare.
        if (c.workingRows && c.projectRows) {
            SetModified(working, c.workingNewer ? old : older);
            SetModified(project, c.workingNewer ? older : old);
        }
        questions.clear();
        answer = c.answer;
        EXPECT_EQ(db.OpenResults(c.fresh, c.offer), c.openRows >= 0);
        EXPECT_EQ(questions, c.asked ? QStringList{NewerQuestion} : QStringList());
        EXPECT_EQ(OpenRowCount(), c.openRows);
        db.CloseResults();
        // A projectRowsAfter of 0 means that no project file should exist, which FileRowCount
        // reports as -1.
        EXPECT_EQ(FileRowCount(project), c.projectRowsAfter ? c.projectRowsAfter : -1);
        if (c.workingRows) {
            // After closing, the working file holds the rows that were open; when nothing opened,
            // it keeps its own rows.
            EXPECT_EQ(FileRowCount(working), c.openRows >= 0 ? c.openRows : c.workingRows);
        }
    }
}

TEST_F(ResultsFiles, SaveCopiesEveryStoredRowAndReopeningAsksNothing)
{
    EXPECT_FALSE(db.SaveResults()) << "no working file yet";
    ASSERT_EQ(db.StoreResult({S("1"), S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    // Saving must therefore commit pending rows before copying, or the project would get one row.
    ASSERT_EQ(db.StoreResult({S("2"), S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored) << "left uncommitted";
    RecordingView view;
    db.AddObserver(&view);
    ASSERT_TRUE(db.SaveResults());
    // Observers are told exactly once to close their query, and the save leaves the database
    // closed with no log beside the project file.
    EXPECT_EQ(view.calls, L({"Close"}));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(QFile::exists(project + S("-wal")));
    EXPECT_EQ(FileRowCount(project), 2);

    // Continue working, then open the project again without changes: the
    // working copy is not newer and nothing is asked.
    ASSERT_TRUE(db.OpenResults(true, false));
    db.CloseResults();
    ASSERT_TRUE(db.OpenResults(false, true));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(RowCount(), 2);

    // Discarding deletes the working file and leaves the database closed.
    db.DiscardResults();
    EXPECT_FALSE(QFile::exists(working));
    EXPECT_FALSE(db.IsOpen());
}

// A program killed after a commit keeps the committed rows; the rows live
// in the write-ahead log, which makes the working copy newer than the
// project file, and adopting it copies them along.
TEST_F(ResultsFiles, CommittedRowsSurviveAKill)
{
    // Both files start identical with one row and the same time, so only the child's writes can
    // make the working copy newer.
    MakeDatabase(working, 1);
    ASSERT_TRUE(TasDatabaseFile::Copy(working, project));
    SetModified(working, QDateTime::currentDateTime().addSecs(-600));
    SetModified(project, QDateTime::currentDateTime().addSecs(-600));

    // The child raises SIGKILL only when every store and the commit succeeded; any failure exits
    // with 1 and fails the expectation. A kill therefore always follows committed rows 2 to 4 and
    // an uncommitted row 5.
    EXPECT_EXIT(
        {
            TasResultsDatabase child;
            Configure(child);
            TasResultsSetup setup;
            setup.Loaded = true;
            setup.RuleKinds = {otInteger};
            child.SetSetup(setup);
            bool stored = child.OpenResults(true, false);
            for (int i = 2; i <= 4; ++i)
                stored = child.StoreResult({QString::number(i)}, Stats(L({"A"}))) == TasStoreOutcome::Stored && stored;
            stored = child.CommitPending() && stored;
            stored = child.StoreResult({S("5")}, Stats(L({"A"}))) == TasStoreOutcome::Stored && stored;
            if (stored)
                std::raise(SIGKILL);
            std::_Exit(1);
        },
        ::testing::KilledBySignal(SIGKILL), "");

    // The committed rows are still in the log beside the working file.
    ASSERT_TRUE(QFile::exists(working + S("-wal")));
    answer = true;
    ASSERT_TRUE(db.OpenResults(false, true));
    EXPECT_EQ(questions, QStringList{NewerQuestion});
    // Row 5 was never committed and is gone, while rows 2 to 4 come from the log.
    EXPECT_EQ(Rows(S("Select Op_1 From OpResult Order By ID")),
              (QVector<QStringList>{{S("1")}, {S("2")}, {S("3")}, {S("4")}}));
    db.CloseResults();
    EXPECT_EQ(FileRowCount(project), 4);
}

TEST_F(ResultsFiles, CopyOverADatabaseDropsItsStaleLog)
{
    MakeDatabase(project, 2);
    MakeDatabase(working, 5, 10);
    // A log left beside the target belongs to the old content; replayed onto
    // the copy it would corrupt it.
    QFile stale(working + S("-wal"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // 4096 bytes of 'x' do not belong to the copied content.
    stale.write(QByteArray(4096, 'x'));
    stale.close();
    ASSERT_TRUE(TasDatabaseFile::Copy(project, working));
    EXPECT_FALSE(QFile::exists(working + S("-wal")));
    EXPECT_EQ(FileRowCount(working), 2);
    // The copy keeps the source's modification time to the second, so a fresh copy does not count
    // as newer.
    EXPECT_EQ(QFileInfo(working).lastModified().toSecsSinceEpoch(),
              QFileInfo(project).lastModified().toSecsSinceEpoch());
}
