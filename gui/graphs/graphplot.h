#pragma once

#include <qcustomplot.h>

#include <functional>

// The chart of the 2D and 3D graphs: a QCustomPlot that tells what lies
// under the mouse (a tooltip on hover), activates it on a double-click,
// zooms a dragged rectangle, hands a rectangle dragged with Shift held to
// its owner instead, and saves itself as an image from its context menu.
class TasGraphPlot final : public QCustomPlot {
    Q_OBJECT
public:
    explicit TasGraphPlot(QWidget* parent = nullptr);

    // The tooltip text for a position in axis coordinates; empty: none.
    std::function<QString(QPointF)> Describe;
    // A double-click at a position in axis coordinates.
    std::function<void(QPointF)> Activate;
    // A rectangle dragged with Shift held, in axis coordinates; unset: Shift
    // changes nothing.
    std::function<void(QRectF)> ShiftRectangle;

    // Writes the chart as PNG, or PDF when the name ends in ".pdf", whole or
    // not at all. False with *error naming the file and the reason.
    bool SaveImage(const QString& path, QString* error = nullptr);
    // Draws the chart as vectors into target, scaled to fit it with its
    // proportions kept (printing).
    void Render(QPainter& painter, const QRect& target);
    // Told when "Save Image..." failed.
    std::function<void(const QString& error)> ReportError;

    // The axis ranges the chart goes back to after a zoom.
    void RememberRanges();
    void RestoreRanges();

    // Replaces the file dialog of "Save Image..." (tests).
    std::function<QString()> ChooseImageFile;

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QPointF coordsOf(const QPointF& pixel) const;
    void rectangleAccepted(const QRect& rect, QMouseEvent* event);

    QCPRange m_x;
    QCPRange m_y;
    bool m_shiftDrag = false;
};
