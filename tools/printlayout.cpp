/*
 * Pure printing arithmetic: converts inches to pixels, fits images proportionally, shrinks grid
 * columns and fonts to the page, and derives tab stops from the column widths.
 */
#include "tools/printlayout.h"

#include <cmath>

namespace PrintLayout {

int Pixels(double inches, double dpi)
{
    // nearbyint follows the current rounding mode, which by default rounds to nearest with ties to
    // even; 1.5 inches at 300 dpi gives 450.
    return int(std::nearbyint(inches * dpi));
}

QSize FitImage(int w, int h, int printableWidth, int printableHeight)
{
    if (w <= 0 || h <= 0)
        return {};
    double W = 0.0;
    double H = 0.0;
    // An 800 x 600 image in a 1000 x 700 area first gets width 1000 and height 750. That is too
    // high, so it becomes 933 x 700.
    if (h < w) {
        W = printableWidth;
        H = double(printableWidth) / w * h;
        if (H > printableHeight) {
            W = double(printableHeight) / h * w;
            H = printableHeight;
        }
    } else {
        W = double(printableHeight) / h * w;
        H = printableHeight;
        if (W > printableWidth) {
            W = printableWidth;
            H = double(printableWidth) / w * h;
        }
    }
    return {int(std::nearbyint(W)), int(std::nearbyint(H))};
}

int GridScale::FontSize(int points) const
{
    return FontFactor < 1.0 ? int(std::nearbyint(FontFactor * points)) : points;
}

GridScale ScaleGrid(const QVector<int>& screenWidths, double printableWidthInches)
{
    GridScale scale;
    scale.Widths = screenWidths;
    double sum = 0.0;
    for (int width : screenWidths)
        sum += width;
    // Screen widths are read as points, 72 to the inch. Columns of 720 points against 8 printable
    // inches exceed the 7.84 available, so Factor is 0.784 and FontFactor 0.8488; the sum > 0 test
    // avoids dividing by zero.
    const double available = 0.98 * printableWidthInches;
    if (sum / 72.0 > available && sum > 0.0) {
        scale.Factor = available / (sum / 72.0);
        for (int& width : scale.Widths)
            width = int(std::nearbyint(scale.Factor * width));
        scale.FontFactor = 1.0 - 0.7 * (1.0 - scale.Factor);
    }
    return scale;
}

QVector<TabStop> TabStops(const QVector<int>& widths, const QVector<Alignment>& alignments)
{
    QVector<TabStop> stops;
    int position = 1;
    for (int c = 0; c < widths.size() && c < MaxTabStops; ++c) {
        const Alignment align = alignments.value(c, Alignment::Left);
        TabStop stop;
        stop.Align = align;
        stop.Position = align == Alignment::Right ? position + widths[c]
            : align == Alignment::Centre          ? position + widths[c] / 2
                                                  : position;
        // Two stops on one position are kept apart. A right-aligned first column of width 10 ends
        // at 11, so a left-aligned second column at 11 moves to 12.
        if (!stops.isEmpty() && stop.Position == stops.last().Position)
            stop.Position += 1;
        stops.append(stop);
        position += widths[c];
    }
    return stops;
}

} // namespace PrintLayout
