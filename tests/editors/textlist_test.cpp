/*
 * Runs the static list helpers of TasTextList on fixed inputs, then reads symbol files from a
 * temporary directory. The first test pins the output of each list command. The second writes a
 * file with mixed line endings and a blank line and reads it back. It then reads a missing path
 * and a directory path, checking the error text and the untouched list.
 */
#include "editors/textlist.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TextList, Commands)
{
    const QLocale c = QLocale::c();
    EXPECT_EQ(TasTextList::SortAsString({"msft", "AAPL", "ibm", "Amzn"}, c),
              (QStringList{"AAPL", "Amzn", "ibm", "msft"}));
    // A line that does not read keeps its place; the numbers around it sort.
    EXPECT_EQ(TasTextList::SortAsNumber({"10", "x", "2.5", "-1", "3"}, c), (QStringList{"-1", "x", "2.5", "3", "10"}));
    // Only truly empty entries go; the entry holding a single space is kept.
    EXPECT_EQ(TasTextList::StripBlankLines({"a", "", " ", "b", ""}), (QStringList{"a", " ", "b"}));
    // With the flag true, an added line already in the list in any letter case is dropped ("MSFT",
    // "ibm"), while a repeat among the added lines themselves ("SPY" twice) is kept.
    EXPECT_EQ(TasTextList::Append({"IBM", "msft"}, {"MSFT", "SPY", "SPY", "ibm"}, true),
              (QStringList{"IBM", "msft", "SPY", "SPY"}));
    // With the flag false every added line is appended, even one already present.
    EXPECT_EQ(TasTextList::Append({"IBM"}, {"IBM", "SPY"}, false), (QStringList{"IBM", "IBM", "SPY"}));
    // CR LF, a lone CR and LF each end a line, and a trailing break adds no empty entry.
    EXPECT_EQ(TasTextList::LinesOf("a\r\nb\rc\n"), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(TasTextList::LinesOf(""), QStringList());
}

TEST(TextList, SymbolFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("symbols.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file has a blank line between two LF breaks and no break after the last line.
    file.write("IBM\r\nMSFT\n\nSPY");
    file.close();
    // Pre-filled so the test can see that a successful read replaces the list rather than
    // appending to it.
    QStringList lines{"old"};
    QString error;
    ASSERT_TRUE(TasTextList::ReadSymbolFile(path, lines, &error));
    EXPECT_EQ(lines, (QStringList{"IBM", "MSFT", "", "SPY"}));

    // Reset to one entry so the failing reads below can show they leave the list as it was.
    lines = {"old"};
    EXPECT_FALSE(TasTextList::ReadSymbolFile(dir.filePath("missing.txt"), lines, &error));
    EXPECT_EQ(error, "Symbol List file does not exist");
    EXPECT_EQ(lines, QStringList{"old"});
    // A path naming a directory fails with the same message as a missing file.
    EXPECT_FALSE(TasTextList::ReadSymbolFile(dir.path(), lines, &error));
    EXPECT_EQ(error, "Symbol List file does not exist");
}
