#include "threads/filewriterthread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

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
    EXPECT_EQ(readAll(a), QByteArray("199") + QByteArray(10000, 'x'));
    EXPECT_EQ(readAll(b), QByteArray("b"));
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
    ASSERT_TRUE(TasFileWriterThread::WriteWhole(a, "mine"));
    writer.Flush();
    EXPECT_EQ(readAll(a), QByteArray("mine"));

    const QString nowhere = dir.filePath(QStringLiteral("missing/folder/a.opj"));
    writer.Write(nowhere, "x");
    writer.Flush();
    EXPECT_TRUE(writer.LastError().startsWith(nowhere)) << writer.LastError().toStdString();
}
