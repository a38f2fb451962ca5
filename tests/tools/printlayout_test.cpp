/*
 * Checks the pure printing arithmetic: fitting a window picture into the printable area while
 * keeping its aspect ratio, shrinking grid columns and their font when they are wider than the
 * page, placing tab stops by column alignment, and turning inches into printer pixels.
 */
#include "tools/printlayout.h"

#include <gtest/gtest.h>

namespace {

using namespace PrintLayout;

TEST(PrintLayout, WindowPicturesFitThePrintableAreaKeepingTheirProportions)
{
    struct Case {
        const char* name;
        int w, h, areaWidth, areaHeight;
        QSize printed;
    };
    // The picture takes the smaller of its two scales: 1000x500 into 4800x6000 scales by 4.8 to
    // 4800x2400, while 500x1000 would reach 9600 high when scaled by width, so it scales by 6 to
    // 3000x6000. A zero side gives an empty QSize.
    const Case cases[] = {
        {"wide picture on a tall page", 1000, 500, 4800, 6000, {4800, 2400}},
        {"tall picture on a tall page", 500, 1000, 4800, 6000, {3000, 6000}},
        {"wide picture on a flat area", 2000, 500, 1000, 200, {800, 200}},
        {"tall picture on a narrow area", 500, 1000, 300, 6000, {300, 600}},
        {"square", 700, 700, 4800, 6000, {4800, 4800}},
        {"empty picture", 0, 500, 4800, 6000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FitImage(c.w, c.h, c.areaWidth, c.areaHeight), c.printed);
    }
}

TEST(PrintLayout, WideGridsShrinkWithTheirFont)
{
    // 720 screen pixels of columns on 6.5 printable inches: 10 inches do
    // not fit into 6.37.
    const GridScale wide = ScaleGrid({100, 200, 420}, 6.5);
    EXPECT_NEAR(wide.Factor, 0.637, 1e-9);
    EXPECT_NEAR(wide.FontFactor, 0.7459, 1e-9);
    // Each width is multiplied by the factor and rounded: 63.7, 127.4 and 267.54 become 64, 127
    // and 268.
    EXPECT_EQ(wide.Widths, QVector<int>({64, 127, 268}));
    EXPECT_EQ(wide.FontSize(10), 7);

    const GridScale narrow = ScaleGrid({100, 300}, 6.5);
    EXPECT_EQ(narrow.Factor, 1.0);
    EXPECT_EQ(narrow.FontFactor, 1.0);
    EXPECT_EQ(narrow.Widths, QVector<int>({100, 300}));
    EXPECT_EQ(narrow.FontSize(10), 10);
}

TEST(PrintLayout, TabStopsByAlignmentNeverTwiceInOnePlace)
{
    const QVector<TabStop> stops
        = TabStops({50, 80, 40, 0, 10}, {Alignment::Left, Alignment::Right, Alignment::Centre, Alignment::Left,
                                         Alignment::Left});
    // Stops sit one past a column's start, end or middle: the Right stop ends 50+80 at 131 and the
    // Centre stop is 20 into the 40-wide column. The empty fourth column leaves the fifth starting
    // at 171 too, so that stop moves on to 172.
    const QVector<TabStop> expected = {{1, Alignment::Left},
                                       {131, Alignment::Right},
                                       {151, Alignment::Centre},
                                       {171, Alignment::Left},
                                       {172, Alignment::Left}};
    EXPECT_EQ(stops, expected);
    // Forty columns ask for more stops than MaxTabStops, and the list is cut to that count.
    EXPECT_EQ(TabStops(QVector<int>(40, 10), {}).size(), MaxTabStops);
}

TEST(PrintLayout, InchesBecomePrinterPixels)
{
    EXPECT_EQ(Pixels(1.0, 600), 600);
    EXPECT_EQ(Pixels(0.5, 300), 150);
    EXPECT_EQ(Pixels(0.0025, 600), 2) << "1.5 rounds to even";
}

} // namespace
