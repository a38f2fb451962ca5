/*
 * Prints a table view, a chart or a list of images through TasPrintJob, which supplies the
 * painter, the page area, the horizontal resolution and the header and footer. PrintGrid takes the
 * grid's visible columns in on-screen order, scales their screen widths to the page with
 * PrintLayout::ScaleGrid and draws each row as a line of elided cells, repeating the heading on
 * every new page. PrintChart hands a framed page area to a caller's renderer, and PrintPictures
 * puts each image on its own page at a size from PrintLayout::FitImage. Each returns false without
 * beginning a job when it has nothing to print.
 */
#include "gui/tools/printing.h"

#include "gui/tools/printjob.h"
#include "tools/printlayout.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QPrinter>
#include <QTableView>

#include <algorithm>

namespace {

// Visible columns past the first 256, in on-screen order, are left off the page.
constexpr int MaxColumns = 256;

PrintLayout::Alignment alignmentOf(const QVariant& value)
{
    // No alignment data counts as left; right wins over centre when both bits are set.
    const Qt::Alignment align = value.isValid() ? Qt::Alignment(value.toInt()) : Qt::AlignLeft;
    if (align & Qt::AlignRight)
        return PrintLayout::Alignment::Right;
    if (align & Qt::AlignHCenter)
        return PrintLayout::Alignment::Centre;
    return PrintLayout::Alignment::Left;
}

} // namespace

bool TasPrinting::PrintGrid(QPrinter& printer, const TPagesetupTool::Settings& setup, const QTableView& grid,
                            const QString& title, bool portrait)
{
    const QAbstractItemModel* model = grid.model();
    // No model or no rows returns false before a job begins.
    if (!model || model->rowCount() == 0)
        return false;
    QVector<int> columns;
    QVector<int> screenWidths;
    // Walks visual positions so the printed order follows columns the user moved; hidden ones are
    // skipped.
    for (int visual = 0; visual < grid.horizontalHeader()->count() && columns.size() < MaxColumns; ++visual) {
        const int c = grid.horizontalHeader()->logicalIndex(visual);
        if (grid.isColumnHidden(c))
            continue;
        columns << c;
        screenWidths << grid.columnWidth(c);
    }
    if (columns.isEmpty())
        return false;

    TasPrintJob job(printer, setup, title, portrait);
    if (!job.Begin())
        return false;
    QPainter& painter = job.Painter();
    const QRect area = job.Area();
    // The page width is given in inches (pixels over horizontal dots per inch); the returned
    // Widths are in points, as pointsToPixels below shows.
    const PrintLayout::GridScale scale = PrintLayout::ScaleGrid(screenWidths, area.width() / job.DpiX());
    QVector<PrintLayout::Alignment> alignments;
    // Each column's alignment comes from row 0 only and holds for every row.
    for (int c : std::as_const(columns))
        alignments << alignmentOf(model->index(0, c).data(Qt::TextAlignmentRole));
    // 72 points to the inch: at 600 dpi, 6 points become 50 pixels.
    auto pointsToPixels = [&job](int points) { return int(points * job.DpiX() / 72.0); };

    QFont font = grid.font();
    // A font without a point size (set in pixels) reports 0 or less and starts from 9 points.
    font.setPointSize(scale.FontSize(font.pointSize() > 0 ? font.pointSize() : 9));
    painter.setFont(font);
    QFont headingFont = font;
    headingFont.setBold(true);
    // Lines are 1.2 font heights measured on the printer, e.g. a height of 50 gives 60.
    const int lineHeight = QFontMetrics(font, &printer).height() * 6 / 5;

    // The cell rectangle of column i: from its start to its width, aligned
    // at its tab stop's side.
    int running = 1;
    QVector<QRect> cells;
    for (int i = 0; i < columns.size(); ++i) {
        const int x = area.left() + pointsToPixels(running);
        // A few points of room before the next column.
        const int width = qMax(1, pointsToPixels(scale.Widths[i]) - pointsToPixels(6));
        // Each cell sits at y 0 and is moved to its line by drawLine.
        cells << QRect(x, 0, width, lineHeight);
        running += scale.Widths[i];
    }
    auto drawLine = [&](int y, const std::function<QString(int)>& text, const std::function<QColor(int)>& colour) {
        for (int i = 0; i < columns.size(); ++i) {
            const QString cell = text(i);
            // An empty cell changes neither pen nor page.
            if (cell.isEmpty())
                continue;
            // Every column keeps its own alignment, however many there are.
            const Qt::Alignment align = alignments[i] == PrintLayout::Alignment::Right ? Qt::AlignRight
                : alignments[i] == PrintLayout::Alignment::Centre                     ? Qt::AlignHCenter
                                                                                       : Qt::AlignLeft;
            painter.setPen(job.Map(colour(i)));
            const QRect r = cells[i].translated(0, y);
            // Eliding to the cell width keeps long text out of the next column.
            painter.drawText(r, int(align | Qt::AlignVCenter), QFontMetrics(painter.font(), &printer)
                                                                    .elidedText(cell, Qt::ElideRight, r.width()));
        }
    };
    auto heading = [&](int y) {
        painter.setFont(headingFont);
        drawLine(y, [&](int i) { return model->headerData(columns[i], Qt::Horizontal).toString(); },
                 [](int) { return QColor(Qt::black); });
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawLine(area.left(), y + lineHeight, area.right(), y + lineHeight);
        // The next line starts below the rule, a quarter line lower.
        return y + lineHeight + lineHeight / 4;
    };

    job.DrawHeaderFooter(true);
    int y = heading(area.top());
    for (int row = 0; row < model->rowCount(); ++row) {
        // Breaks before a row that wouldn't fit; a failing NewPage ends the rows, yet End still
        // runs and true is returned.
        if (y + lineHeight > area.bottom()) {
            if (!job.NewPage())
                break;
            job.DrawHeaderFooter(true);
            y = heading(area.top());
        }
        drawLine(
            y, [&](int i) { return model->index(row, columns[i]).data().toString(); },
            [&](int i) {
                const QVariant colour = model->index(row, columns[i]).data(Qt::ForegroundRole);
                // The cell's foreground colour when it holds a valid one, else black.
                return colour.canConvert<QColor>() && colour.value<QColor>().isValid() ? colour.value<QColor>()
                                                                                      : QColor(Qt::black);
            });
        y += lineHeight;
    }
    job.End();
    return true;
}

bool TasPrinting::PrintChart(QPrinter& printer, const TPagesetupTool::Settings& setup, const ChartRenderer& render,
                             const QString& title, bool portrait)
{
    if (!render)
        return false;
    TasPrintJob job(printer, setup, title, portrait);
    if (!job.Begin())
        return false;
    QPainter& painter = job.Painter();
    // The margins give the area, its top-left corner 1 pixel inside them.
    const QRect area(QPoint(job.LeftMargin() + 1, job.TopMargin() + 1),
                     QPoint(job.PageWidth() - job.RightMargin(), job.PageHeight() - job.BottomMargin()));
    job.DrawHeaderFooter(true);
    const QPen frame(Qt::black, 3, Qt::SolidLine);
    painter.setPen(frame);
    painter.drawLine(area.topLeft(), area.topRight());
    painter.save();
    // save and restore keep the renderer's pen, brush and transform away from the frame drawn
    // next; the area handed over starts 1 pixel lower.
    render(painter, area.adjusted(0, 1, 0, 0));
    painter.restore();
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // Drawn after the chart so the frame lies over its edges; the brush was cleared so the
    // rectangle isn't filled.
    painter.drawRect(area);
    job.End();
    return true;
}

bool TasPrinting::PrintPicture(QPrinter& printer, const TPagesetupTool::Settings& setup, const QImage& picture,
                               const QString& title, bool portrait)
{
    return PrintPictures(printer, setup, {picture}, title, portrait);
}

bool TasPrinting::PrintPictures(QPrinter& printer, const TPagesetupTool::Settings& setup,
                                const QList<QImage>& pictures, const QString& title, bool portrait)
{
    // A single null image means nothing is printed at all.
    if (pictures.isEmpty() || std::any_of(pictures.begin(), pictures.end(), [](const QImage& p) { return p.isNull(); }))
        return false;
    TasPrintJob job(printer, setup, title, portrait);
    if (!job.Begin())
        return false;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        // Every image after the first gets a page of its own.
        if (i > 0 && !job.NewPage())
            return false;
        const QImage& picture = pictures[i];
        job.DrawHeaderFooter(false);
        const QRect area = job.Area();
        const QSize size = PrintLayout::FitImage(picture.width(), picture.height(), area.width(), area.height());
        job.Painter().setRenderHint(QPainter::SmoothPixmapTransform);
        // Anchored at the area's top-left corner at the fitted size.
        job.Painter().drawImage(QRect(area.topLeft(), size), picture);
    }
    job.End();
    return true;
}
