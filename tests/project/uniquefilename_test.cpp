/*
 * Checks UniqueFileName, which builds folder/prefix_yyMMdd_hhmmss_NN plus an optional extension
 * and takes the lowest two-digit counter not yet taken by a file or a folder. It also checks
 * TemporaryDirectory, which gives an existing folder ending in "/".
 */
#include "project/uniquefilename.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(UniqueFileName, TakesTheFirstFreeCounterUpTo98)
{
    QTemporaryDir dir;
    // 7 March 2024, 14:05:09 appears as 240307_140509 in every expected name.
    const QDateTime at(QDate(2024, 3, 7), QTime(14, 5, 9));
    const QString stem = dir.path() + QStringLiteral("/Paramora_tmp_240307_140509_");

    EXPECT_EQ(UniqueFileName(dir.path(), QStringLiteral("Paramora_tmp"), QString(), at), stem + QStringLiteral("01"));
    // A folder already ending in "/" gets no second one, and the extension follows the counter
    // after a dot.
    EXPECT_EQ(UniqueFileName(dir.path() + QLatin1Char('/'), QStringLiteral("Shot"), QStringLiteral("png"), at),
              dir.path() + QStringLiteral("/Shot_240307_140509_01.png"));

    // A file and a directory both occupy a name.
    QFile(stem + QStringLiteral("01")).open(QIODevice::WriteOnly);
    QDir().mkdir(stem + QStringLiteral("02"));
    EXPECT_EQ(UniqueFileName(dir.path(), QStringLiteral("Paramora_tmp"), QString(), at), stem + QStringLiteral("03"));

    for (int i = 3; i <= 97; ++i)
        QFile(stem + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))).open(QIODevice::WriteOnly);
    EXPECT_EQ(UniqueFileName(dir.path(), QStringLiteral("Paramora_tmp"), QString(), at), stem + QStringLiteral("98"));
    QFile(stem + QStringLiteral("98")).open(QIODevice::WriteOnly);
    // With 01 to 98 all taken, the result is an empty string, since the counter stops at 98.
    EXPECT_EQ(UniqueFileName(dir.path(), QStringLiteral("Paramora_tmp"), QString(), at), QString())
        << "no counter 99";
}

TEST(UniqueFileName, TemporaryDirectoryEndsWithDelimiter)
{
    EXPECT_TRUE(TemporaryDirectory().endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QDir(TemporaryDirectory()).exists());
}
