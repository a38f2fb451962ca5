/*
 * Saves list, grid and font blocks into a TasKeyValueList under a key prefix and loads them back
 * through a TasKeyValueReader. Every test runs twice, once reading the list itself and once
 * through a TasFastFileLoader built from it, so both readers must give the same results. Besides
 * round trips, the cases fix what loading does with missing, non-numeric, negative or oversized
 * counts, and what a refused grid or unusable font leaves behind.
 */
#include "project/fastfileloader.h"
#include "project/fontblock.h"
#include "project/gridblock.h"
#include "project/keyvaluelist.h"
#include "project/memorystringgrid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Every block is read back through both readers: the list itself and a fast
// loader built from it.
class BlockReaders : public ::testing::TestWithParam<bool> {
protected:
    // false reads the list directly; true builds a loader from the list's current contents, so
    // call this only after the list is filled. The loader lives in the fixture so the returned
    // reference stays valid until the next call replaces it.
    const TasKeyValueReader& reader(const TasKeyValueList& list)
    {
        if (!GetParam())
            return list;
        m_loader = std::make_unique<TasFastFileLoader>(TasFastFileLoader::FromList(list));
        return *m_loader;
    }

    static TasKeyValueList listOf(const char* text)
    {
        TasKeyValueList list;
        list.SetText(QString::fromUtf8(text));
        return list;
    }

    std::unique_ptr<TasFastFileLoader> m_loader;
};

QStringList rowOf(const TasStringGrid& grid, int row)
{
    QStringList cells;
    for (int c = 0; c < grid.ColCount(); ++c)
        cells.append(grid.Cell(row, c));
    return cells;
}

// Cell (r, c) holds mark followed by its 1-based row and column, so filledGrid(3, 2, "s") has
// "s31" at row index 2, column 0.
TasMemoryStringGrid filledGrid(int rows, int cols, const QString& mark)
{
    TasMemoryStringGrid grid(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            grid.SetCell(r, c, mark + QString::number(r + 1) + QString::number(c + 1));
    return grid;
}

} // namespace

TEST_P(BlockReaders, ListBlockRoundTripWithEmptyLines)
{
    TasKeyValueList list;
    // The empty middle line gets no key (there is no Sql_Line_1), yet it loads back as an empty
    // entry because the count still covers it and lines are indexed from 0.
    const QStringList lines{QStringLiteral("SELECT *"), QString(), QStringLiteral("a=b")};
    list.SaveListBlock(lines, QStringLiteral("Sql_"));
    EXPECT_FALSE(list.Contains(QStringLiteral("Sql_Line_1")));
    EXPECT_EQ(KeyValue::LoadListBlock(reader(list), QStringLiteral("Sql_")), lines);
}

TEST_P(BlockReaders, ListBlockWithBadCountOrMissingLines)
{
    // A count that is not a non-negative number, or that is absurdly large, gives an empty list. A
    // gap inside a valid count becomes an empty entry in its place.
    const struct {
        const char* name;
        const char* text;
        QStringList lines;
    } cases[] = {
        {"count not a number", "P_LineCount=x\nP_Line_0=a\n", {}},
        {"count missing", "P_Line_0=a\n", {}},
        {"negative count", "P_LineCount=-2\nP_Line_0=a\n", {}},
        {"missing line 1", "P_LineCount=3\nP_Line_0=first\nP_Line_2=third\n",
         {QStringLiteral("first"), QString(), QStringLiteral("third")}},
        {"count beyond any sane list", "P_LineCount=2000000000\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TasKeyValueList list = listOf(c.text);
        EXPECT_EQ(KeyValue::LoadListBlock(reader(list), QStringLiteral("P_")), c.lines);
    }
}

TEST_P(BlockReaders, GridBlockRoundTrip)
{
    TasMemoryStringGrid saved = filledGrid(3, 2, QStringLiteral("s"));
    saved.SetCell(1, 1, QString());
    TasKeyValueList list;
    // The stale G_Cell_2_2 must go, because saving removes the key of each empty cell. Cell keys
    // are 1-based, so G_Cell_3_1 holds the cell at row 2, column 0.
    list.SetValue(QStringLiteral("G_Cell_2_2"), QStringLiteral("stale"));
    KeyValue::SaveGridBlock(saved, QStringLiteral("G_"), list);
    // An UpdateDepth of 0 means every update bracket opened while saving or loading was closed
    // again.
    EXPECT_EQ(saved.UpdateDepth(), 0);
    EXPECT_EQ(list.Get(QStringLiteral("G_RowCount")), QStringLiteral("3"));
    EXPECT_EQ(list.Get(QStringLiteral("G_ColCount")), QStringLiteral("2"));
    EXPECT_FALSE(list.Contains(QStringLiteral("G_Cell_2_2"))) << "an empty cell removes its key";
    EXPECT_EQ(list.Get(QStringLiteral("G_Cell_3_1")), QStringLiteral("s31"));

    TasMemoryStringGrid loaded(1, 2);
    ASSERT_TRUE(KeyValue::LoadGridBlock(reader(list), QStringLiteral("G_"), loaded));
    EXPECT_EQ(loaded.UpdateDepth(), 0);
    ASSERT_EQ(loaded.RowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rowOf(loaded, r), rowOf(saved, r)) << r;
}

TEST_P(BlockReaders, GridBlockThatCannotBeReadLeavesTheGrid)
{
    // Zero, negative, non-numeric, missing or trailing-junk counts and a huge row count must all
    // be refused, leaving the grid's rows and cells as they were.
    const char* cases[] = {
        "G_RowCount=0\nG_ColCount=2\nG_Cell_1_1=x\n",
        "G_RowCount=-1\nG_ColCount=2\n",
        "G_RowCount=2\nG_ColCount=0\n",
        "G_RowCount=two\nG_ColCount=2\n",
        "G_ColCount=2\nG_Cell_1_1=x\n",
        "G_RowCount=2\n",
        "G_RowCount=2\nG_ColCount=2x\n",
        "G_RowCount=99999999\nG_ColCount=2\n",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        TasMemoryStringGrid grid = filledGrid(3, 2, QStringLiteral("g"));
        const TasKeyValueList list = listOf(text);
        EXPECT_FALSE(KeyValue::LoadGridBlock(reader(list), QStringLiteral("G_"), grid));
        EXPECT_EQ(grid.RowCount(), 3);
        EXPECT_EQ(rowOf(grid, 0), (QStringList{QStringLiteral("g11"), QStringLiteral("g12")}));
        EXPECT_EQ(grid.UpdateDepth(), 0);
    }
}

TEST_P(BlockReaders, GridBlockNeverShrinksNorAddsColumns)
{
    // RowCount 5 on a grid of 8 rows and 2 columns; the block has 3 columns.
    TasMemoryStringGrid grid = filledGrid(8, 2, QStringLiteral("g"));
    // Block rows 1 to 5 are written, and cells absent from the block are cleared. Column 3 has no
    // grid column to go to, and rows 6 to 8 keep their contents.
    const TasKeyValueList list = listOf("G_RowCount=5\nG_ColCount=3\nG_Cell_1_1=a\nG_Cell_1_3=c\nG_Cell_5_2=e\n");
    ASSERT_TRUE(KeyValue::LoadGridBlock(reader(list), QStringLiteral("G_"), grid));
    EXPECT_EQ(grid.RowCount(), 8);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(rowOf(grid, 0), (QStringList{QStringLiteral("a"), QString()})) << "absent cells become empty";
    EXPECT_EQ(rowOf(grid, 4), (QStringList{QString(), QStringLiteral("e")}));
    for (int r = 5; r < 8; ++r)
        EXPECT_EQ(rowOf(grid, r), rowOf(filledGrid(8, 2, QStringLiteral("g")), r)) << r;
}

TEST_P(BlockReaders, FontBlockRoundTripAndStyles)
{
    // The negative colour must survive as a signed integer. The four flags are bold, italic,
    // underline and strikeout, in the order their keys are saved.
    const TasFontDescription font{QStringLiteral("Tahoma"), 11, -16777208, true, false, true, false};
    TasKeyValueList list;
    KeyValue::SaveFontBlock(font, QStringLiteral("F_"), list);
    EXPECT_EQ(list.Lines(), (QStringList{QStringLiteral("F_Fontname=Tahoma"), QStringLiteral("F_Fontsize=11"),
                                         QStringLiteral("F_Fontcolor=-16777208"), QStringLiteral("F_Bold=1"),
                                         QStringLiteral("F_Italic=0"), QStringLiteral("F_Underline=1"),
                                         QStringLiteral("F_Strikeout=0")}));
    TasFontDescription loaded;
    EXPECT_TRUE(KeyValue::LoadFontBlock(reader(list), QStringLiteral("F_"), loaded));
    EXPECT_EQ(loaded, font);

    // Styles compare the trimmed value with "1"; everything else clears them.
    const TasKeyValueList styles = listOf("F_Bold= 1 \nF_Italic=true\nF_Underline=01\n");
    // Only " 1 " trims to 1. "true", "01" and the absent Strikeout all clear their flags, while
    // the absent name, size and colour keep Arial, 9 and 255.
    TasFontDescription current{QStringLiteral("Arial"), 9, 255, false, true, true, true};
    EXPECT_TRUE(KeyValue::LoadFontBlock(reader(styles), QStringLiteral("F_"), current));
    EXPECT_EQ(current, (TasFontDescription{QStringLiteral("Arial"), 9, 255, true, false, false, false}))
        << "missing name, size and colour keep the font's own";
}

TEST_P(BlockReaders, FontBlockWithMalformedValues)
{
    const TasFontDescription mainFont{QStringLiteral("Segoe UI"), 9, 0, false, false, false, false};
    const TasFontDescription own{QStringLiteral("Arial"), 12, 100, false, false, false, false};
    {
        SCOPED_TRACE("malformed size and colour keep the font's own");
        const TasKeyValueList list = listOf("F_Fontname=Courier\nF_Fontsize=big\nF_Fontcolor=red\nF_Bold=1\n");
        TasFontDescription font = own;
        EXPECT_TRUE(KeyValue::LoadFontBlock(reader(list), QStringLiteral("F_"), font, &mainFont));
        EXPECT_EQ(font, (TasFontDescription{QStringLiteral("Courier"), 12, 100, true, false, false, false}));
    }
    // A size of 0 makes LoadFontBlock return false. Given the main font, it replaces the whole
    // description with that font, so neither Courier nor bold is applied; without a main font it
    // changes nothing.
    const TasKeyValueList unusable = listOf("F_Fontname=Courier\nF_Fontsize=0\nF_Bold=1\n");
    {
        SCOPED_TRACE("unusable size falls back to the main font");
        TasFontDescription font = own;
        EXPECT_FALSE(KeyValue::LoadFontBlock(reader(unusable), QStringLiteral("F_"), font, &mainFont));
        EXPECT_EQ(font, mainFont);
    }
    {
        SCOPED_TRACE("unusable size without fallback keeps the font");
        TasFontDescription font = own;
        EXPECT_FALSE(KeyValue::LoadFontBlock(reader(unusable), QStringLiteral("F_"), font));
        EXPECT_EQ(font, own);
    }
}

INSTANTIATE_TEST_SUITE_P(KeyValue, BlockReaders, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("FastLoader") : std::string("List");
                         });
