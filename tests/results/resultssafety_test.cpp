/*
 * Tests that TasResultsDatabase refuses damaged, locked or unwritable files without deleting or
 * rewriting them, and that TasResultsFileCheck tells missing, empty, damaged and valid files
 * apart. Helpers write raw bytes, make repeatable random bytes, cut a real database short and hold
 * sqlite locks from a second connection. Each test then checks the reported condition, the problem
 * text, that a log entry is made only once, and finally the bytes of the files themselves.
 */
#include "resultsfixture.h"

#include "results/resultsfilecheck.h"
#include "tests/support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

namespace {

using pmtest::ReadFile;

void writeAll(const QString& path, const QByteArray& bytes)
{
    // The parent folder is made first because the working file lives in temp/, which a fresh
    // temporary folder does not have.
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(pmtest::WriteFile(path, bytes));
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // The fixed seed gives the same bytes on every run, so a failing case repeats exactly.
    QRandomGenerator generator(7);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// Another program holding a lock of a database file until it goes: the
// whole file when nobody else has it open, else its write lock.
class ForeignLock {
public:
    enum class Kind { WholeFile, Writing };
    // Uses its own sqlite connection, apart from the class under test, so the lock is held the way
    // another program would hold it.
    ForeignLock(const QString& path, Kind kind)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        // Exclusive locking mode with an exclusive transaction keeps readers out too, while BEGIN
        // IMMEDIATE takes only the write lock and still lets others read.
        const char* sql = kind == Kind::WholeFile ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
        // True only when the statement went through; tests assert it, so a lock that was never
        // taken cannot pass for a refusal.
        m_locked = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignLock()
    {
        // Rolling back and closing releases the lock when the owning scope ends.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
    }
    bool Locked() const { return m_locked; }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};

class ResultsSafety : public ResultsFixture {
protected:
    void SetUp() override
    {
        ResultsFixture::SetUp();
        // Waits on a busy file end after 50 ms, so locked opens and writes fail quickly instead of
        // stalling the test.
        db.SetBusyTimeoutMs(50);
        // One Integer rule, matching the files MakeDatabase writes, so each stored case takes a
        // single value.
        UseSetup({otInteger});
    }

    // A results database whose middle pages are lost: its header and schema
    // read, its rows do not.
    QByteArray CutDatabase()
    {
        const QString whole = dir.filePath(S("whole.adb"));
        MakeDatabase(whole, 2000);
        // Keeps only the first 3 × 4096 = 12288 bytes of a file that holds 2000 rows.
        return ReadFile(whole).left(3 * 4096);
    }
};

} // namespace

TEST_F(ResultsSafety, DamagedFilesAreRefusedAndNeverReplaced)
{
    const QByteArray valid = [this] {
        MakeDatabase(dir.filePath(S("valid.adb")), 3);
        return ReadFile(dir.filePath(S("valid.adb")));
    }();
    // A real SQLite file with only a Customers table: it opens as a database but has no OpResult.
    const QByteArray otherTable = [this] {
        sqlite3* raw = nullptr;
        const QString path = dir.filePath(S("other.adb"));
        sqlite3_open(path.toUtf8().constData(), &raw);
        sqlite3_exec(raw, "CREATE TABLE Customers(Name TEXT)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
        return ReadFile(path);
    }();
    const struct {
        const char* name;
        QByteArray project;  // empty: no file
        QByteArray working;
        bool workingNewer;
        const char* damagedFile; // "project" or "working"
        // The reason expected inside the parentheses of Problem().
        const char* problem;
    } rows[] = {
        {"project file of random bytes", randomBytes(40000), valid, false, "project", "file is not a database"},
        {"newer working copy of random bytes", valid, randomBytes(8192), true, "working", "file is not a database"},
        {"older working copy of random bytes", valid, randomBytes(8192), false, "working", "file is not a database"},
        {"random bytes and no project file", QByteArray(), randomBytes(100), true, "working", "file is not a database"},
        {"a database of something else", otherTable, valid, false, "project", "it holds no table OpResult"},
        {"a database cut short", CutDatabase(), QByteArray(), false, "project", "database disk image is malformed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        db.CloseResults();
        TasDatabaseFile::Remove(working);
        TasDatabaseFile::Remove(project);
        if (!row.project.isEmpty())
            writeAll(project, row.project);
        if (!row.working.isEmpty())
            writeAll(working, row.working);
        // When both files exist, the newer one is one minute old and the other ten minutes old.
        if (!row.project.isEmpty() && !row.working.isEmpty()) {
            const QDateTime now = QDateTime::currentDateTime();
            SetModified(working, row.workingNewer ? now.addSecs(-60) : now.addSecs(-600));
            SetModified(project, row.workingNewer ? now.addSecs(-600) : now.addSecs(-60));
        }
        logs.clear();

        // Even with a newer working copy, no question is asked about a damaged file. In "older
        // working copy" the working copy is still found damaged, although the project is newer and
        // valid.
        EXPECT_FALSE(db.OpenResults(false, true));
        EXPECT_EQ(db.ResultsCondition(), TasResultsDatabase::Condition::Damaged);
        const QString damaged = QLatin1String(row.damagedFile) == QLatin1String("project") ? project : working;
        EXPECT_EQ(db.Problem().toStdString(),
                  S("The results database %1 is damaged (%2); it is left as it is").arg(damaged, S(row.problem))
                      .toStdString());
        EXPECT_TRUE(questions.isEmpty());
        // Nothing a run or a save does touches the files.
        EXPECT_EQ(db.StoreResult({S("9")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
        // Both stores fail, but the log gets the problem text only once.
        EXPECT_EQ(db.StoreResult({S("10")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
        EXPECT_EQ(logs, QStringList{db.Problem()}) << "told once";
        EXPECT_FALSE(db.SaveResults());
        db.DiscardResults();
        // The failed save and the discard leave both files exactly as written, or empty where
        // nothing was written.
        EXPECT_EQ(ReadFile(project), row.project);
        EXPECT_EQ(ReadFile(working), row.working);
    }
}

TEST_F(ResultsSafety, SettingADamagedFileAsideKeepsItsBytesAndStartsAfresh)
{
    const QByteArray garbage = randomBytes(20000);
    writeAll(project, garbage);
    ASSERT_FALSE(db.OpenResults(false, true));
    QStringList keptAs;
    // The damaged project file moves to a name starting with P-damaged-, reported in keptAs with
    // its bytes intact, which frees the project path.
    ASSERT_TRUE(db.SetAsideDamaged(&keptAs));
    ASSERT_EQ(keptAs.size(), 1);
    EXPECT_TRUE(QFileInfo(keptAs[0]).fileName().startsWith(S("P-damaged-"))) << keptAs[0].toStdString();
    EXPECT_EQ(ReadFile(keptAs[0]), garbage);
    EXPECT_FALSE(QFile::exists(project));

    // With no file left, the open reports NoTable instead of Damaged, and storing then makes a new
    // working file that the save copies to the project.
    EXPECT_FALSE(db.OpenResults(false, true));
    EXPECT_EQ(db.ResultsCondition(), TasResultsDatabase::Condition::NoTable);
    EXPECT_EQ(db.StoreResult({S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    EXPECT_TRUE(db.SaveResults());
    EXPECT_EQ(FileRowCount(project), 1);
    // The set-aside file is not touched by the new save.
    EXPECT_EQ(ReadFile(keptAs[0]), garbage);
}

// A working file that cannot be opened for a while (another program holds
// its lock) is not taken for a missing table: the next result is refused,
// nothing is deleted, and once the lock is gone the rows go on in it.
TEST_F(ResultsSafety, AFailedOpenDeletesNothingAndTheTableIsNotMadeAgain)
{
    MakeDatabase(working, 3);
    {
        ForeignLock lock(working, ForeignLock::Kind::WholeFile);
        ASSERT_TRUE(lock.Locked());
        // While the lock is held, the open fails as Unavailable, not as Damaged or NoTable.
        EXPECT_FALSE(db.OpenResults(true, false));
        EXPECT_EQ(db.ResultsCondition(), TasResultsDatabase::Condition::Unavailable);
        EXPECT_TRUE(db.Problem().startsWith(S("The results database %1 could not be opened").arg(working)))
            << db.Problem().toStdString();
        EXPECT_EQ(db.StoreResult({S("4")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
        EXPECT_FALSE(db.SaveResults()) << "the project file keeps what it has";
        // The failed save makes no project file either.
        EXPECT_FALSE(QFile::exists(project));
    }
    // Once the lock is gone, the working file still has its three rows.
    EXPECT_EQ(FileRowCount(working), 3);
    // The store works without another OpenResults call and appends to the existing rows, so the
    // table ends with 1 to 4.
    EXPECT_EQ(db.StoreResult({S("4")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    EXPECT_TRUE(db.CommitPending());
    EXPECT_EQ(Rows(S("Select Op_1 From OpResult Order By ID")),
              (QVector<QStringList>{{S("1")}, {S("2")}, {S("3")}, {S("4")}}));
}

// Rows of a tick that cannot be written while another program holds the
// file are refused and reported; the rows committed before stay, and the
// same case is stored once the file is free.
TEST_F(ResultsSafety, AWriteRefusedByALockIsReportedAndLosesNothing)
{
    ASSERT_EQ(db.StoreResult({S("1")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    ASSERT_TRUE(db.CommitPending());
    {
        ForeignLock lock(working, ForeignLock::Kind::Writing);
        ASSERT_TRUE(lock.Locked());
        logs.clear();
        // The refused row is logged, and CommitPending still reports success while the lock is
        // held.
        EXPECT_EQ(db.StoreResult({S("2")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
        EXPECT_FALSE(logs.isEmpty());
        EXPECT_TRUE(db.CommitPending());
    }
    EXPECT_EQ(db.StoreResult({S("2")}, Stats(L({"A"}))), TasStoreOutcome::Stored);
    // Storing case 2 a second time gives AlreadyRecorded, so the table holds 1 and 2 once each.
    EXPECT_EQ(db.StoreResult({S("2")}, Stats(L({"A"}))), TasStoreOutcome::AlreadyRecorded);
    EXPECT_TRUE(db.CommitPending());
    EXPECT_EQ(Rows(S("Select Op_1 From OpResult Order By ID")), (QVector<QStringList>{{S("1")}, {S("2")}}));
}

TEST_F(ResultsSafety, AWorkingFolderThatCannotBeWrittenFailsEveryResult)
{
    // A file where the temp folder should be: no program, whatever its
    // rights, can make the working file.
    writeAll(dir.filePath(S("temp")), "not a folder");
    // The file in place of the temp folder means the working file can never be created.
    EXPECT_EQ(db.StoreResult({S("1")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
    EXPECT_EQ(db.StoreResult({S("2")}, Stats(L({"A"}))), TasStoreOutcome::Failed);
    EXPECT_EQ(db.ResultsCondition(), TasResultsDatabase::Condition::Unavailable);
    // Two failed stores give one log line.
    ASSERT_EQ(logs.size(), 1) << "told once";
    EXPECT_TRUE(logs[0].startsWith(S("Results database could not be created in %1").arg(working)))
        << logs[0].toStdString();
    // The blocking file keeps its bytes.
    EXPECT_EQ(ReadFile(dir.filePath(S("temp"))), QByteArray("not a folder"));
}

TEST_F(ResultsSafety, FileCheckTellsEmptyFilesFromDamagedOnes)
{
    using State = TasResultsFileCheck::State;
    const struct {
        const char* name;
        QByteArray bytes;
        State state;
    } rows[] = {
        {"no file", QByteArray(), State::Missing},
        {"empty file", QByteArray(""), State::NoTable},
        {"text", QByteArray("Op_1;Op_2\r\n"), State::Damaged},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = dir.filePath(S("check.adb"));
        QFile::remove(path);
        // The "no file" row writes nothing, while the "empty file" row writes zero bytes, which
        // gives a file with no table.
        if (row.bytes.data() && QLatin1String(row.name) != QLatin1String("no file"))
            writeAll(path, row.bytes);
        EXPECT_EQ(TasResultsFileCheck::Check(path).Result(), row.state);
        // A check must never leave a log file beside the file it looked at.
        EXPECT_FALSE(QFile::exists(path + S("-wal")));
    }
    MakeDatabase(dir.filePath(S("fine.adb")), 1);
    EXPECT_EQ(TasResultsFileCheck::Check(dir.filePath(S("fine.adb"))).Result(), State::Valid);
    EXPECT_FALSE(QFile::exists(dir.filePath(S("fine.adb-wal")))) << "a check leaves no log behind";
}
