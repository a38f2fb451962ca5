/*
 * Checks TasWholeFileWriter, which replaces the whole content of a file either in one WriteFile
 * call or step by step through Open, Write and Commit. A write that succeeds keeps the old file's
 * permission bits and writes through a symbolic link into the file the link names. It also leaves
 * no other entry in the folder. A write that fails leaves the old bytes as they were, and its
 * error text names the folder, the path once and a reason. The full-disk case needs a small tmpfs
 * mount and is skipped when one cannot be made.
 */
#include "project/wholefilewriter.h"
#include "tests/support/smalltmpfs.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Content that differs from every new write, so a failed write can be told apart from a successful
// one byte for byte.
const QByteArray OldBytes = "VERSION=2\r\nTotalCases=56\r\n";

// The names in a folder, hidden ones included (a temporary file left
// behind would show here).
QStringList entries(const QString& folder)
{
    // Sorted by name, so the lists compare in a fixed order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t modeOf(const QString& path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    // Only the set-user, set-group, sticky and rwx bits are kept, so the file-type bits of st_mode
    // do not enter the comparison. A failed stat leaves the zeroed struct, which gives 0.
    return info.st_mode & 07777;
}

} // namespace

TEST(WholeFileWriter, ReplacesAFileAndKeepsItsPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("P.opj"));
    ASSERT_TRUE(pmtest::WriteFile(path, OldBytes));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    QString error;
    // The error string is only read to explain a failure.
    ASSERT_TRUE(TasWholeFileWriter::WriteFile(path, "new", &error)) << error.toStdString();
    EXPECT_EQ(pmtest::ReadFile(path), "new");
    EXPECT_EQ(modeOf(path), 0640u);
    EXPECT_EQ(entries(dir.path()), QStringList{QStringLiteral("P.opj")});

    // Through a symbolic link the file it names is replaced, not the link.
    const QString link = dir.filePath(QStringLiteral("link.opj"));
    ASSERT_TRUE(QFile::link(path, link));
    ASSERT_TRUE(TasWholeFileWriter::WriteFile(link, "through the link"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(pmtest::ReadFile(path), "through the link");
}

TEST(WholeFileWriter, AFailedWriteKeepsTheOldFileByteForByte)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QString folder;
        void (*prepare)(const QString& file);
        const char* reason;
    } rows[] = {
        {"read-only file", dir.filePath(QStringLiteral("a")),
         [](const QString& file) { ::chmod(QFile::encodeName(file).constData(), 0444); }, "is read-only"},
        {"read-only folder", dir.filePath(QStringLiteral("b")),
         [](const QString& file) { ::chmod(QFile::encodeName(QFileInfo(file).absolutePath()).constData(), 0555); },
         "is read-only"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(QDir().mkpath(row.folder));
        const QString path = QDir(row.folder).filePath(QStringLiteral("P.opj"));
        ASSERT_TRUE(pmtest::WriteFile(path, OldBytes));
        row.prepare(path);
        QString error;
        // CanReplace must already say no before any write is tried, in agreement with WriteFile's
        // refusal.
        EXPECT_FALSE(TasWholeFileWriter::CanReplace(path));
        EXPECT_FALSE(TasWholeFileWriter::WriteFile(path, "new content", &error));
        EXPECT_TRUE(error.contains(row.folder)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(row.reason))) << error.toStdString();
        // The path appears exactly once in the message, and the folder and the reason appear
        // beside it.
        EXPECT_EQ(error.count(path), 1) << error.toStdString();
        EXPECT_EQ(pmtest::ReadFile(path), OldBytes);
        EXPECT_EQ(entries(row.folder), QStringList{QStringLiteral("P.opj")});
        ::chmod(QFile::encodeName(row.folder).constData(), 0755);
    }

    QString error;
    const QString nowhere = dir.filePath(QStringLiteral("missing/P.opj"));
    // A parent folder that does not exist is reported as "<absolute folder> does not exist".
    EXPECT_FALSE(TasWholeFileWriter::WriteFile(nowhere, "x", &error));
    EXPECT_TRUE(error.contains(QFileInfo(nowhere).absolutePath() + QStringLiteral(" does not exist")))
        << error.toStdString();
}

TEST(WholeFileWriter, AFullDiskKeepsTheOldFileAndSaysSo)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("disk"));
    pmtest::SmallTmpfs disk(folder, 256);
    // When the mount cannot be made, Mounted is false and Reason says why; the test is then
    // skipped rather than failed.
    if (!disk.Mounted())
        GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = QDir(folder).filePath(QStringLiteral("P.opj"));
    ASSERT_TRUE(pmtest::WriteFile(path, OldBytes));
    // Fill uses up the space left on the mount. Its file shows as .filler in the listing at the
    // end.
    disk.Fill();
    // Larger than any space left, and small enough for the page cache: the
    // failure shows at a write, not only at the flush.
    const QByteArray content(64 * 1024, 'n');
    TasWholeFileWriter writer(path);
    QString error;
    // The && stops at the first step that fails, so Write and Commit only run after the steps
    // before them succeeded. Either way ErrorString holds the path and the system's reason.
    const bool written = writer.Open() && writer.Write(content) && writer.Commit();
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.ErrorString(),
              QStringLiteral("The file %1 could not be written: No space left on device").arg(path));
    EXPECT_EQ(pmtest::ReadFile(path), OldBytes);
    // Only the filler and the old file remain, so no partly written file was left beside them.
    EXPECT_EQ(entries(folder), (QStringList{QStringLiteral(".filler"), QStringLiteral("P.opj")}));
}
