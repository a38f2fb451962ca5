/*
 * Tests TasStatLookup, which Rebuild builds from a TasStatVisibility table. Find locates an entry
 * by column name in any case, with side suffixes _L and _S and walk-forward names ending in _W.
 * Show turns a cell's text into display text and a colour, using the entry's decimals and colour
 * scheme and the given locale. Cells of columns that are no statistic pass through as given. Each
 * test changes the table and then rebuilds, because the lookup only sees the table as it was at
 * its last Rebuild.
 */
#include "results/statlookup.h"
#include "results/statvisibility.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

const QLocale C = QLocale::c();
const QLocale German(QLocale::German, QLocale::Germany);

} // namespace

TEST(StatLookup, EntriesPerRowAndSideFoundByNameInAnyCase)
{
    TasStatVisibility table;
    // With true, Fill adds walk-forward rows 2 and 3 after NetProfit and Trades; 4 rows times 3
    // sides (combined, long, short) give the 12 entries.
    table.Fill({QStringLiteral("NetProfit"), QStringLiteral("Trades")}, true);
    // "F" in row 1's long column hides Trades_L, while Trades and Trades_S stay visible.
    table.SetCell(1, TasStatVisibility::ColL, QStringLiteral("F"));
    // The colour is set on row 2 only, so NetProfit_W and NetProfit_WL use it while Trades_WS in
    // row 3 keeps GreenRed.
    table.SetCell(2, TasStatVisibility::ColColor, QStringLiteral("Black Only"));
    TasStatLookup lookup;
    lookup.Rebuild(table);
    EXPECT_EQ(lookup.Count(), 12);

    struct Case {
        const char* column;
        int row;
        int side;
        bool visible;
        bool walkForward;
        int scheme;
    } cases[] = {
        {"NetProfit", 0, TasStatLookup::Combined, true, false, TasStatLookup::GreenRed},
        {"netprofit_s", 0, TasStatLookup::Short, true, false, TasStatLookup::GreenRed},
        {"Trades_L", 1, TasStatLookup::Long, false, false, TasStatLookup::GreenRed},
        {"NetProfit_W", 2, TasStatLookup::Combined, true, true, TasStatLookup::BlackOnly},
        {"NetProfit_WL", 2, TasStatLookup::Long, true, true, TasStatLookup::BlackOnly},
        {"Trades_WS", 3, TasStatLookup::Short, true, true, TasStatLookup::GreenRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        const TasStatLookup::Entry* entry = lookup.Find(QString::fromUtf8(c.column));
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->Row, c.row);
        EXPECT_EQ(entry->SideOf, c.side);
        EXPECT_EQ(entry->Visible, c.visible);
        EXPECT_EQ(entry->WalkForward, c.walkForward);
        EXPECT_EQ(entry->SchemeOf, c.scheme);
    }
    // A rule column, ID, an unknown suffix, suffixes in the wrong order and an empty name all find
    // no entry.
    for (const char* missing : {"Op_1", "ID", "NetProfit_X", "Trades_W_L", ""}) {
        SCOPED_TRACE(missing);
        EXPECT_EQ(lookup.Find(QString::fromUtf8(missing)), nullptr);
    }
    const quint64 generation = lookup.Generation();
    // Rebuilding from an empty table drops every entry and gives a new generation.
    lookup.Rebuild(TasStatVisibility());
    EXPECT_NE(lookup.Generation(), generation);
    EXPECT_EQ(lookup.Find(QStringLiteral("NetProfit")), nullptr);
}

TEST(StatLookup, CellsShowDecimalsAndColours)
{
    TasStatVisibility table;
    // A single statistic "A" without walk-forward rows; each case rewrites its row 0 and rebuilds.
    table.Fill({QStringLiteral("A")}, false);
    TasStatLookup lookup;
    struct Case {
        const char* name;
        const char* dec;
        const char* color;
        const char* column;
        const char* text;
        bool isNumber;
        double number;
        QLocale locale;
        const char* shown;
        // Decimals that are not a number fall back to two, and 250 is capped at 100.
        TasCellColour colour;
    } cases[] = {
        {"no decimals", "0", "Green/Red", "A", "12.3456", true, 12.3456, C, "12", TasCellColour::Green},
        {"three decimals", "3", "Green/Red", "A", "12.3456", true, 12.3456, C, "12.346", TasCellColour::Green},
        {"decimals that are no number give two", "x", "Green/Red", "A_L", "12.3456", true, 12.3456, C, "12.35",
         TasCellColour::Green},
        {"decimals beyond the patterns are kept to 100", "250", "Black Only", "A", "1", true, 1, C,
         "1.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000",
         TasCellColour::Black},
        {"zero is green", "2", "Green/Red", "A", "0", true, 0.0, C, "0.00", TasCellColour::Green},
        {"zero is blue", "2", "Blue/Red", "A_S", "0", true, 0.0, C, "0.00", TasCellColour::Blue},
        {"negative is red", "1", "Blue/Red", "A", "-2.25", true, -2.25, C, "-2.3", TasCellColour::Red},
        {"a tiny loss shows no minus zero", "2", "Green/Red", "A", "-0.001", true, -0.001, C, "0.00",
         TasCellColour::Red},
        {"no group separators, the locale's comma", "2", "Green/Red", "A", "1234567,891", true, 1234567.891, German,
         "1234567,89", TasCellColour::Green},
        {"anything else is black", "2", "Purple", "A", "5", true, 5, C, "5.00", TasCellColour::Black},
        {"empty value as it is", "2", "Green/Red", "A", "", false, 0, C, "", TasCellColour::Default},
        {"no number as it is", "2", "Green/Red", "A", "n/a", false, 0, C, "n/a", TasCellColour::Default},
        {"rule column as it is", "0", "Green/Red", "Op_1", "12.3456", true, 12.3456, C, "12.3456",
         TasCellColour::Default},
        {"ID as it is", "0", "Green/Red", "ID", "7", true, 7, C, "7", TasCellColour::Default},
        {"no statistic's column as it is", "0", "Green/Red", "Other", "1.5", true, 1.5, C, "1.5",
         TasCellColour::Default},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        table.SetCell(0, TasStatVisibility::ColDec, QString::fromUtf8(c.dec));
        table.SetCell(0, TasStatVisibility::ColColor, QString::fromUtf8(c.color));
        lookup.Rebuild(table);
        const TasStatLookup::CellDisplay shown =
            lookup.Show(QString::fromUtf8(c.column), QString::fromUtf8(c.text), c.isNumber, c.number, c.locale);
        EXPECT_EQ(shown.Text.toStdString(), c.shown);
        EXPECT_EQ(shown.Colour, c.colour);
    }
    // Pattern(n) is "0" followed, when n > 0, by a point and n zeros.
    EXPECT_EQ(TasStatLookup::Pattern(0), QStringLiteral("0"));
    EXPECT_EQ(TasStatLookup::Pattern(3), QStringLiteral("0.000"));
}
