#pragma once

#include <QSize>
#include <QVector>

// The arithmetic of laying out prints, apart from any printer so that it
// can be checked by itself.
namespace PrintLayout {

// A length in inches as printer pixels at dpi (rounded half to even).
int Pixels(double inches, double dpi);

// An image of w x h pixels fitted into a printable area, keeping its
// proportions: as wide as the area when it is wider than high, else as
// high, and smaller where the other side would not fit.
QSize FitImage(int w, int h, int printableWidth, int printableHeight);

// Grid columns on paper: each column's screen width is taken as points.
// When the columns together are wider than 98 % of the printable width,
// they shrink by Factor, and the font by FontFactor = 1 - 0.7 (1 - Factor);
// otherwise both factors are 1 and the widths stay.
struct GridScale {
    double Factor = 1.0;
    double FontFactor = 1.0;
    QVector<int> Widths; // points
    // A font size scaled by FontFactor (rounded), the size itself at 1.
    int FontSize(int points) const;
};
GridScale ScaleGrid(const QVector<int>& screenWidths, double printableWidthInches);

// Tab stops of the printed grid, in points from the left margin, one per
// column for the first MaxTabStops columns.
enum class Alignment { Left, Right, Centre };
struct TabStop {
    int Position = 0;
    Alignment Align = Alignment::Left;
    friend bool operator==(const TabStop&, const TabStop&) = default;
};
inline constexpr int MaxTabStops = 31;
QVector<TabStop> TabStops(const QVector<int>& widths, const QVector<Alignment>& alignments);

} // namespace PrintLayout
