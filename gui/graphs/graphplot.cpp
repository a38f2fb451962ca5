/*
 * Turns mouse input on a QCustomPlot chart into axis coordinates and hands them to the owner
 * through its std::function members. A mouse press picks the mode of the selection rectangle, and
 * rectangleAccepted acts only when that press chose Shift. Images are first drawn into memory and
 * then written as a whole. Render records the chart as a picture and replays it scaled.
 */
#include "gui/graphs/graphplot.h"

#include "project/wholefilewriter.h"

#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QMenu>
#include <QPdfWriter>
#include <QPicture>
#include <QToolTip>

TasGraphPlot::TasGraphPlot(QWidget* parent)
    : QCustomPlot(parent)
{
    setSelectionRectMode(QCP::srmZoom);
    // Wheel zoom is off, so zooming is done only with a dragged rectangle, which "Reset Zoom"
    // undoes.
    setInteraction(QCP::iRangeZoom, false);
    setMouseTracking(true);
    connect(selectionRect(), &QCPSelectionRect::accepted, this, &TasGraphPlot::rectangleAccepted);
}

QPointF TasGraphPlot::coordsOf(const QPointF& pixel) const
{
    return {xAxis->pixelToCoord(pixel.x()), yAxis->pixelToCoord(pixel.y())};
}

bool TasGraphPlot::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = Describe && axisRect()->rect().contains(help->pos())
                                 ? Describe(coordsOf(help->pos()))
                                 : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The tooltip event is consumed in every case, so the base class shows no tooltip of its
        // own.
        return true;
    }
    return QCustomPlot::event(event);
}

void TasGraphPlot::mousePressEvent(QMouseEvent* event)
{
    // The rectangle's meaning is fixed when the drag begins.
    m_shiftDrag = ShiftRectangle && (event->modifiers() & Qt::ShiftModifier);
    // The mode must be set before the base class starts the rectangle. In custom mode QCustomPlot
    // does not zoom; it only reports the rectangle through accepted.
    setSelectionRectMode(m_shiftDrag ? QCP::srmCustom : QCP::srmZoom);
    QCustomPlot::mousePressEvent(event);
}

void TasGraphPlot::rectangleAccepted(const QRect& rect, QMouseEvent*)
{
    // A zoom drag also reports its rectangle, and that report is ignored here.
    if (!m_shiftDrag)
        return;
    m_shiftDrag = false;
    const QPointF a = coordsOf(rect.topLeft());
    const QPointF b = coordsOf(rect.bottomRight());
    // Pixel y grows downward, so the top-left corner maps to the largest y. Example: pixels
    // (10,10) and (100,100) map to (1,5) and (4,2), which form a rectangle of negative height;
    // normalized turns it into y from 2 to 5.
    ShiftRectangle(QRectF(a, b).normalized());
}

void TasGraphPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (Activate && event->button() == Qt::LeftButton && axisRect()->rect().contains(event->pos())) {
        Activate(coordsOf(event->position()));
        return;
    }
    QCustomPlot::mouseDoubleClickEvent(event);
}

void TasGraphPlot::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Save Image..."), this, [this] {
        const QString path = ChooseImageFile
                                 ? ChooseImageFile()
                                 : QFileDialog::getSaveFileName(this, QStringLiteral("Save Image"), QString(),
                                                                QStringLiteral("PNG image (*.png);;PDF document (*.pdf)"));
        QString error;
        // An empty path means the dialog was cancelled. A failure is reported only when
        // ReportError is set.
        if (!path.isEmpty() && !SaveImage(path, &error) && ReportError)
            ReportError(error);
    });
    menu.addAction(QStringLiteral("Reset Zoom"), this, [this] { RestoreRanges(); });
    menu.exec(event->globalPos());
}

bool TasGraphPlot::SaveImage(const QString& path, QString* error)
{
    QBuffer buffer;
    // The whole image is drawn into memory before any file is touched, so a drawing failure writes
    // no file.
    buffer.open(QIODevice::WriteOnly);
    bool drawn = false;
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        // One page the size of the chart, drawn as vectors.
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Paramora"));
        pdf.setPageLayout(QPageLayout(QPageSize(size(), QPageSize::Point), QPageLayout::Portrait, QMarginsF()));
        QCPPainter painter;
        if (painter.begin(&pdf)) {
            painter.setMode(QCPPainter::pmVectorized);
            painter.setMode(QCPPainter::pmNoCaching);
            // The widget's rectangle becomes the painter's window, so chart pixels map onto the
            // whole page.
            painter.setWindow(rect());
            toPainter(&painter, width(), height());
            drawn = painter.end();
        }
    } else {
        drawn = toPixmap(width(), height()).save(&buffer, "PNG");
    }
    if (!drawn) {
        if (error)
            *error = QStringLiteral("The image %1 could not be drawn.").arg(QDir::toNativeSeparators(path));
        return false;
    }
    return TasWholeFileWriter::WriteFile(path, buffer.data(), error);
}

void TasGraphPlot::Render(QPainter& painter, const QRect& target)
{
    // A chart with no size or an empty target draws nothing; this also keeps the scale divisions
    // below from dividing by zero.
    if (width() <= 0 || height() <= 0 || target.isEmpty())
        return;
    QPicture picture;
    QCPPainter recorder;
    if (!recorder.begin(&picture))
        return;
    recorder.setMode(QCPPainter::pmVectorized);
    recorder.setMode(QCPPainter::pmNoCaching);
    toPainter(&recorder, width(), height());
    recorder.end();
    // The smaller ratio keeps the chart's proportions. Example: an 800×600 chart in a 400×400
    // target gets 0.5 and fills 400×300 at the target's top-left.
    const double scale = qMin(double(target.width()) / width(), double(target.height()) / height());
    // The caller's painter gets back the transform it had before.
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

void TasGraphPlot::RememberRanges()
{
    m_x = xAxis->range();
    m_y = yAxis->range();
}

void TasGraphPlot::RestoreRanges()
{
    xAxis->setRange(m_x);
    yAxis->setRange(m_y);
    replot();
}
