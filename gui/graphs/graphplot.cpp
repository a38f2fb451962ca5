#include "gui/graphs/graphplot.h"

#include <QFileDialog>
#include <QHelpEvent>
#include <QMenu>
#include <QToolTip>

TasGraphPlot::TasGraphPlot(QWidget* parent)
    : QCustomPlot(parent)
{
    setSelectionRectMode(QCP::srmZoom);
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
        return true;
    }
    return QCustomPlot::event(event);
}

void TasGraphPlot::mousePressEvent(QMouseEvent* event)
{
    // The rectangle's meaning is fixed when the drag begins.
    m_shiftDrag = ShiftRectangle && (event->modifiers() & Qt::ShiftModifier);
    setSelectionRectMode(m_shiftDrag ? QCP::srmCustom : QCP::srmZoom);
    QCustomPlot::mousePressEvent(event);
}

void TasGraphPlot::rectangleAccepted(const QRect& rect, QMouseEvent*)
{
    if (!m_shiftDrag)
        return;
    m_shiftDrag = false;
    const QPointF a = coordsOf(rect.topLeft());
    const QPointF b = coordsOf(rect.bottomRight());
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
        if (!path.isEmpty())
            SaveImage(path);
    });
    menu.addAction(QStringLiteral("Reset Zoom"), this, [this] { RestoreRanges(); });
    menu.exec(event->globalPos());
}

bool TasGraphPlot::SaveImage(const QString& path)
{
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        return savePdf(path);
    return savePng(path);
}

void TasGraphPlot::Render(QPainter* painter, const QRect& target)
{
    const QPixmap picture = toPixmap(target.width(), target.height());
    painter->drawPixmap(target, picture);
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
