/*
 * Tests the background file writer. Repeated writes to one file may be merged, so that only the
 * latest content lands, whole and with no temporary file left behind. Flush waits until queued
 * work is done. Discard drops a write that is still waiting. LastError names the failing
 * directory, is cleared by the next successful write, and reports the same failure again when it
 * recurs.
 */
#include "threads/filewriterthread.h"
#include "project/wholefilewriter.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FileWriterThread, WritesTheLatestContentOfEachFileWhole)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.opj"));
    const QString b = dir.filePath(QStringLiteral("b.opj"));
    TasFileWriterThread writer;
    for (int i = 0; i < 200; ++i)
        writer.Write(a, QByteArray::number(i) + QByteArray(10000, 'x'));
    writer.Write(b, "b");
    writer.Flush();
    EXPECT_EQ(pmtest::ReadFile(a), QByteArray("199") + QByteArray(10000, 'x'));
    EXPECT_EQ(pmtest::ReadFile(b), QByteArray("b"));
    // At most one write per Write call (200 to a plus 1 to b); fewer means waiting writes to the
    // same file were merged.
    EXPECT_LE(writer.WrittenCount(), 201);
    EXPECT_TRUE(writer.LastError().isEmpty());
    // No temporary file is left beside them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(FileWriterThread, DiscardDropsWhatWaitsAndFailuresAreTold)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.opj"));
    TasFileWriterThread writer;
    writer.Write(a, "first");
    writer.Flush();
    writer.Write(a, "second");
    writer.Discard(a);
    // Written directly, bypassing the writer; since "second" was discarded, the following Flush
    // must leave "mine" in place.
    ASSERT_TRUE(TasWholeFileWriter::WriteFile(a, "mine"));
    writer.Flush();
    EXPECT_EQ(pmtest::ReadFile(a), QByteArray("mine"));

    // The parent folders do not exist, so this write fails and the error must name that directory.
    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/a.opj"));
    writer.Write(nowhere, "x");
    writer.Flush();
    EXPECT_TRUE(writer.LastError().contains(QFileInfo(nowhere).absolutePath())) << writer.LastError().toStdString();
    // A write that succeeds after it clears it, and the same failure again
    // is told again.
    writer.Write(a, "again");
    writer.Flush();
    EXPECT_TRUE(writer.LastError().isEmpty()) << writer.LastError().toStdString();
    writer.Write(nowhere, "x");
    writer.Flush();
    EXPECT_TRUE(writer.LastError().contains(QFileInfo(nowhere).absolutePath())) << writer.LastError().toStdString();
}
