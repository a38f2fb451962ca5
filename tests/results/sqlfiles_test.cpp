/*
 * Tests TasSqlTextFile, which reads and writes SQL text files and lists strategy files in a
 * folder, and TasTabSeparatedText, which builds tab-separated tables. Writing turns every line end
 * into CRLF. Reading turns CRLF and lone CR into LF and keeps UTF-8 text. A failed read leaves the
 * caller's string untouched.
 */
#include "results/sqltextfile.h"
#include "results/tabseparatedtext.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    // An unreadable path gives empty bytes, which the tests treat the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SqlTextFile, WrittenWithCrLfReadWithAnyLineEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("best.sql"));
    ASSERT_TRUE(TasSqlTextFile::Write(path, QStringLiteral("Select cb.*\nFrom OpResult cb\r\nOrder By ID")));
    // The lone LF became CRLF, and the existing CRLF stayed single rather than doubling.
    EXPECT_EQ(FileBytes(path), QByteArray("Select cb.*\r\nFrom OpResult cb\r\nOrder By ID"));

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lf", "a\nb", "a\nb"},
        {"cr", "a\rb", "a\nb"},
        {"utf-8", "Select 'Gewinn \xe2\x82\xac'", "Select 'Gewinn \xe2\x82\xac'"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        // Presetting the text shows that Read replaces it; an empty file must leave "" behind.
        QString text = QStringLiteral("before");
        ASSERT_TRUE(TasSqlTextFile::Read(path, text));
        EXPECT_EQ(text.toStdString(), c.text);
    }
    QString text = QStringLiteral("kept");
    EXPECT_FALSE(TasSqlTextFile::Read(dir.filePath(QStringLiteral("missing.sql")), text));
    EXPECT_FALSE(TasSqlTextFile::Read(dir.path(), text)) << "a folder is no file";
    // Neither failed read changed the text passed in.
    EXPECT_EQ(text, QStringLiteral("kept"));
    // Write does not create missing folders.
    EXPECT_FALSE(TasSqlTextFile::Write(dir.filePath(QStringLiteral("no/such/folder/x.sql")), QStringLiteral("x")));
}

TEST(SqlTextFile, StrategyFilesInNameOrderWithoutFolders)
{
    QTemporaryDir dir;
    for (const char* name : {"zeta.sql", "Alpha.txt", "beta", "alpha.sql", ".hidden"})
        WriteBytes(dir.filePath(QString::fromUtf8(name)), "Select 1");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.sql")));
    // Every plain file is listed whatever its extension, ".hidden" is left out, and names are
    // sorted without regard to case, so alpha.sql comes before Alpha.txt.
    EXPECT_EQ(TasSqlTextFile::StrategyFiles(dir.path()),
              QStringList({"alpha.sql", "Alpha.txt", "beta", "zeta.sql"}));
    QTemporaryDir empty;
    EXPECT_TRUE(TasSqlTextFile::StrategyFiles(empty.path()).isEmpty());
    // A folder that does not exist gives an empty list rather than an error.
    EXPECT_TRUE(TasSqlTextFile::StrategyFiles(empty.filePath(QStringLiteral("missing"))).isEmpty());
}

TEST(TabSeparatedText, HeadingsThenRowsWithAwkwardCellsQuoted)
{
    const QString text = TasTabSeparatedText::Table(
        {QStringLiteral("ID"), QStringLiteral("Net Profit")},
        {{QStringLiteral("1"), QStringLiteral("12.50")},
         {QStringLiteral("2"), QStringLiteral("say \"hi\"\tnow")},
         {QStringLiteral("3"), QStringLiteral("two\nlines")}});
    // Cells holding a tab, quote or line break are wrapped in quotes with inner quotes doubled;
    // the headings come first and every row ends with LF.
    EXPECT_EQ(text.toStdString(), "ID\tNet Profit\n1\t12.50\n2\t\"say \"\"hi\"\"\tnow\"\n3\t\"two\nlines\"\n");
}
