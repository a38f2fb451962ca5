/*
 * Checks the statistics-visibility grid through its static helpers and filled tables. It covers
 * which names count as walk-forward, how Fill lays out plain rows and then walk-forward rows, and
 * how appended rows are padded or clipped to ColumnCount. It also checks which decimal count a
 * statistic gets by default.
 */
#include "results/statvisibility.h"

#include <gtest/gtest.h>

namespace {
QString S(const char* text)
{
    return QString::fromUtf8(text);
}
} // namespace

TEST(StatVisibility, WalkForwardRowsEndThePlainStatistics)
{
    struct Case {
        const char* name;
        bool walkForward;
    };
    // Only an uppercase _W, _WL or _WS ending counts: lowercase _w and a bare _L do not, and a
    // name that is just _W counts while W alone does not.
    for (const Case& c : {Case{"Net_W", true}, Case{"Net_WL", true}, Case{"Net_WS", true}, Case{"Net", false},
                          Case{"Net_w", false}, Case{"Net_L", false}, Case{"_W", true}, Case{"W", false}})
        EXPECT_EQ(TasStatVisibility::IsWalkForwardName(S(c.name)), c.walkForward) << c.name;

    TasStatVisibility grid;
    // With walk-forward on, the two names give four rows, A, B, A_W and B_W, so row 1 is B and row
    // 3 is B_W.
    grid.Fill({S("A"), S("B")}, true);
    EXPECT_EQ(grid.PlainStatistics(), (QStringList{S("A"), S("B")}));
    EXPECT_EQ(grid.ColumnsOfRow(1), (QStringList{S("B"), S("B_L"), S("B_S")}));
    EXPECT_EQ(grid.ColumnsOfRow(3), (QStringList{S("B_W"), S("B_WL"), S("B_WS")}));
    // A fresh walk-forward row shows all three sides, with 2 decimals, the Green/Red colour and no
    // delete mark.
    EXPECT_EQ(grid.Row(2), (QStringList{S("A_W"), S("T"), S("T"), S("T"), S("2"), S("Green/Red"), S("F")}));
}

TEST(StatVisibility, RowsArePaddedAndOutOfRangeCellsIgnored)
{
    TasStatVisibility grid;
    grid.AppendRow({S("X"), S("F")});
    grid.AppendRow({S("Y"), S("T"), S("T"), S("T"), S("0"), S("Black Only"), S("T"), S("extra")});
    EXPECT_EQ(grid.Row(0).size(), TasStatVisibility::ColumnCount);
    EXPECT_EQ(grid.Row(1).size(), TasStatVisibility::ColumnCount);
    EXPECT_FALSE(grid.IsMarkedForDelete(0));
    EXPECT_TRUE(grid.IsMarkedForDelete(1));
    // Both writes fall outside the two-row grid and must change nothing; reading row 7 gives an
    // empty string.
    grid.SetCell(5, 0, S("ignored"));
    grid.SetCell(0, TasStatVisibility::ColumnCount, S("ignored"));
    EXPECT_EQ(grid.Cell(7, 0), QString());
    EXPECT_EQ(TasStatVisibility::Headers(),
              (QStringList{S("Statistics"), S("B"), S("L"), S("S"), S("Dec"), S("Color"), S("Delete")}));
}

TEST(StatVisibility, CountsStartWithoutDecimals)
{
    const struct {
        const char* name;
        int decimals;
    } cases[] = {
        {"TotalTrades", 0},       {"WinningTrades", 0},     {"MaxConsecutiveLosers", 0}, {"MaxContractsHeld", 0},
        {"TotalTrades_W", 0},     {"BarsInTrade", 0},       {"AvgBarsInTrade", 2},        {"AvgWinningTrade", 2},
        {"PercentProfitable", 2}, {"ClosedNetProfit", 2},   {"RatioAvgWinAvgLoss", 2},    {"NetProfit_WL", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Counts get 0 decimals even with a walk-forward suffix, while AvgBarsInTrade gets 2
        // although it contains BarsInTrade; DefaultRow puts the same number in its Dec cell.
        EXPECT_EQ(TasStatVisibility::DefaultDecimals(QString::fromLatin1(c.name)), c.decimals);
        EXPECT_EQ(TasStatVisibility::DefaultRow(QString::fromLatin1(c.name))[TasStatVisibility::ColDec],
                  QString::number(c.decimals));
    }
}
