#pragma once

#include "tools/pagesetup.h"

#include <QList>
#include <QString>

#include <functional>

class QImage;
class QPainter;
class QPrinter;
class QRect;
class QTableView;

// The three ways of printing, each one print job with the page setup's
// margins, header and footer:
// - a grid as a table of text: its shown columns in their order, at their
//   screen widths taken as points, shrunk with the font when they are wider
//   than the page, rows running onto as many pages as they need;
// - a chart drawn at printer resolution into the area inside the margins,
//   framed;
// - a picture (of a window or a screen) fitted into that area.
// Each returns false when nothing was printed (no rows, the printer could
// not be opened).
class TasPrinting final {
public:
    using ChartRenderer = std::function<void(QPainter& painter, const QRect& target)>;

    static bool PrintGrid(QPrinter& printer, const TPagesetupTool::Settings& setup, const QTableView& grid,
                          const QString& title, bool portrait);
    static bool PrintChart(QPrinter& printer, const TPagesetupTool::Settings& setup, const ChartRenderer& render,
                           const QString& title, bool portrait);
    static bool PrintPicture(QPrinter& printer, const TPagesetupTool::Settings& setup, const QImage& picture,
                             const QString& title, bool portrait);
    // One job with a page per picture (the screens of the desktop).
    static bool PrintPictures(QPrinter& printer, const TPagesetupTool::Settings& setup,
                              const QList<QImage>& pictures, const QString& title, bool portrait);
};
