/*
 * Tests persisting a chart snapshot as two files in a temporary directory: a lines file and a time
 * file holding the snapshot time along with a line count and checksum. The tests check round
 * trips, reading files of an earlier version, and refusing damaged files with a problem text that
 * names the cause. They also check that a write stopped between the two files leaves a pair that
 * still reads.
 */
#include "run/chartsnapshotfile.h"
#include "tests/support/testsupport.h"

#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

struct SnapshotFiles {
    QTemporaryDir dir;
    QString lines = dir.filePath(QStringLiteral("P.snp"));
    QString time = dir.filePath(QStringLiteral("P.ssd"));
    // A C-locale format keeps number and date text independent of the machine's locale.
    TasValueFormat format{QLocale::c()};

    bool Read(TasChartSnapshot& snapshot, QString* problem = nullptr) const
    {
        // 42.5 is the time used when the time file's date cannot be read, as the earlier-version
        // case shows.
        return TasChartSnapshotFile::Read(lines, time, format, 42.5, snapshot, problem);
    }
};

TasChartSnapshot written()
{
    TasChartSnapshot snapshot;
    snapshot.Exists = true;
    // An empty line and a non-ASCII character check that blank lines and encoding survive the
    // round trip.
    snapshot.Lines = {QStringLiteral("[Chart]"), QString(), QStringLiteral("Symbol=SYN1 é"), QStringLiteral("Bars=250")};
    snapshot.Time = 46000.25;
    return snapshot;
}

} // namespace

TEST(ChartSnapshotFile, ReadsWhatWasWrittenAndAFileOfAnEarlierVersion)
{
    SnapshotFiles f;
    const TasChartSnapshot snapshot = written();
    ASSERT_TRUE(pmtest::WriteFile(f.lines, TasChartSnapshotFile::LinesText(snapshot)));
    ASSERT_TRUE(pmtest::WriteFile(f.time, TasChartSnapshotFile::TimeText(snapshot)));
    TasChartSnapshot read;
    QString problem;
    ASSERT_TRUE(f.Read(read, &problem)) << problem.toStdString();
    EXPECT_TRUE(read.Exists);
    EXPECT_EQ(read.Lines, snapshot.Lines);
    // The tolerance is one second expressed in days.
    EXPECT_NEAR(read.Time, snapshot.Time, 1.0 / 86400);

    // A time file without the count and checksum: the lines alone are
    // checked, any line end is taken.
    ASSERT_TRUE(pmtest::WriteFile(f.time, "SnapshotDateTime=garbage\r\n"));
    // With no count or checksum in the time file, LF, CR and CRLF line ends are all accepted and
    // give the same four lines.
    ASSERT_TRUE(pmtest::WriteFile(f.lines, "[Chart]\n\nSymbol=SYN1 é\rBars=250\r\n"));
    ASSERT_TRUE(f.Read(read, &problem)) << problem.toStdString();
    EXPECT_EQ(read.Lines, snapshot.Lines);
    EXPECT_DOUBLE_EQ(read.Time, 42.5);

    // A missing lines file is not an error: the read succeeds and reports no snapshot.
    ASSERT_TRUE(QFile::remove(f.lines));
    ASSERT_TRUE(f.Read(read));
    EXPECT_FALSE(read.Exists);
}

TEST(ChartSnapshotFile, ADamagedFileIsRefusedWithItsProblem)
{
    const TasChartSnapshot snapshot = written();
    const QByteArray whole = TasChartSnapshotFile::LinesText(snapshot);
    const QByteArray time = TasChartSnapshotFile::TimeText(snapshot);
    const struct {
        const char* name;
        QByteArray lines;
        QByteArray time;
        const char* problem;
    } rows[] = {
        {"cut mid-line", whole.left(whole.size() - 4), time, "it is cut short (its last line has no line end)"},
        {"cut at a line end", whole.left(whole.indexOf("Bars")), time, "it holds 3 lines where"},
        {"changed", QByteArray(whole).replace("250", "251"), time, "its content is not what was written"},
        {"not text", QByteArray("\xff\xfe\x00\x01\r\n", 6), "", "it is not a text file"},
        {"empty", QByteArray(), time, "it is empty"},
        {"empty without a time file", QByteArray(), "", "it is empty"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SnapshotFiles f;
        ASSERT_TRUE(pmtest::WriteFile(f.lines, row.lines));
        if (!row.time.isEmpty()) {
            ASSERT_TRUE(pmtest::WriteFile(f.time, row.time));
        }
        // Starting from a filled snapshot shows that a refused read clears both Exists and Lines.
        TasChartSnapshot read = snapshot;
        QString problem;
        EXPECT_FALSE(f.Read(read, &problem));
        EXPECT_TRUE(problem.startsWith(QLatin1String(row.problem))) << problem.toStdString();
        EXPECT_FALSE(read.Exists);
        EXPECT_TRUE(read.Lines.isEmpty());
    }
}

TEST(ChartSnapshotFile, AWriteStoppedBetweenTheTwoFilesLeavesAPairThatReads)
{
    TasChartSnapshot older = written();
    TasChartSnapshot newer = written();
    newer.Lines = {QStringLiteral("[Chart]"), QStringLiteral("Bars=300"), QStringLiteral("Extra")};
    newer.Time = 46001.5;
    const struct {
        const char* name;
        // Stops the second write at a point: the file made unwritable.
        const char* unwritable;
        bool expectNewer;
    } rows[] = {
        {"time file refused (nothing written)", "P.ssd", false},
        {"lines file refused (after the time file)", "P.snp", false},
        {"both written", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SnapshotFiles f;
        QString error;
        ASSERT_TRUE(TasChartSnapshotFile::Write(f.lines, f.time, older, &error)) << error.toStdString();
        const QString blocked = f.dir.filePath(QLatin1String(row.unwritable));
        if (*row.unwritable) {
            // Mode 0444 makes the file read-only so that the second write fails on it.
            ASSERT_EQ(::chmod(QFile::encodeName(blocked).constData(), 0444), 0);
        }
        EXPECT_EQ(TasChartSnapshotFile::Write(f.lines, f.time, newer, &error), row.expectNewer);
        if (!row.expectNewer) {
            // The error text must name the file that could not be written.
            EXPECT_TRUE(error.contains(blocked)) << error.toStdString();
        }
        TasChartSnapshot read;
        ASSERT_TRUE(f.Read(read, &error)) << error.toStdString();
        const TasChartSnapshot& expected = row.expectNewer ? newer : older;
        EXPECT_EQ(read.Lines, expected.Lines);
        EXPECT_NEAR(read.Time, expected.Time, 1.0 / 86400);

        // The next write from there: the newer one, whatever was left.
        if (*row.unwritable)
            ::chmod(QFile::encodeName(blocked).constData(), 0644);
        TasChartSnapshot newest = newer;
        newest.Lines.append(QStringLiteral("Last"));
        // After a stopped write, the next write must still succeed and read back whole.
        ASSERT_TRUE(TasChartSnapshotFile::Write(f.lines, f.time, newest, &error)) << error.toStdString();
        ASSERT_TRUE(f.Read(read, &error)) << error.toStdString();
        EXPECT_EQ(read.Lines, newest.Lines);
        // Damage is still told: the lines file matches neither snapshot.
        ASSERT_TRUE(pmtest::WriteFile(f.lines, TasChartSnapshotFile::LinesText(older).replace("250", "251")));
        EXPECT_FALSE(f.Read(read, &error));
    }
}

TEST(ChartSnapshotFile, AnEmptySnapshotIsTakenWhenItsTimeFileAllowsIt)
{
    const struct {
        const char* name;
        QByteArray time;
        bool taken;
    } rows[] = {
        {"counted as no lines", TasChartSnapshotFile::TimeText(TasChartSnapshot{true, {}, 46000.25}), true},
        {"time file of an earlier version", "SnapshotDateTime=@M20250101120000\r\n", true},
        {"counted as lines", TasChartSnapshotFile::TimeText(written()), false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SnapshotFiles f;
        ASSERT_TRUE(pmtest::WriteFile(f.lines, QByteArray()));
        ASSERT_TRUE(pmtest::WriteFile(f.time, row.time));
        TasChartSnapshot read;
        QString problem;
        EXPECT_EQ(f.Read(read, &problem), row.taken) << problem.toStdString();
        EXPECT_EQ(read.Exists, row.taken);
        EXPECT_TRUE(read.Lines.isEmpty());
    }
}
