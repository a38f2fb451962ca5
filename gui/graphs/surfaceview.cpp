/*
 * Draws a 3D graph's grid as a Qt DataVisualization surface inside a window container. When
 * Available() reports no OpenGL, it shows a text label instead and leaves m_surface and m_series
 * null; every later method checks them first and does nothing. Colours and frame mode are kept in
 * fields and applied together by applySeriesLook whenever either changes, so one setter never
 * undoes the other. Show replaces the whole data array and sets both labelled axes on each call.
 */
#include "gui/graphs/surfaceview.h"

#include "results/graph3ddata.h"

#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QVBoxLayout>

#include <QtDataVisualization/Q3DInputHandler>
#include <QtDataVisualization/Q3DSurface>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QSurface3DSeries>
#include <QtDataVisualization/QValue3DAxis>
#include <QtDataVisualization/QValue3DAxisFormatter>

#include <cmath>

namespace {

// Labels grid positions 1 ... n with the rule values.
class PositionLabels final : public QValue3DAxisFormatter {
public:
    explicit PositionLabels(QStringList labels = {})
        : m_labels(std::move(labels))
    {
    }

protected:
    // The graph works with copies of a formatter, so both createNewInstance and populateCopy must
    // carry the labels; otherwise a copy would label nothing.
    QValue3DAxisFormatter* createNewInstance() const override { return new PositionLabels(m_labels); }
    void populateCopy(QValue3DAxisFormatter& copy) const override
    {
        QValue3DAxisFormatter::populateCopy(copy);
        static_cast<PositionLabels&>(copy).m_labels = m_labels;
    }
    // For example, value 3.0 gives index 2 and so the third label, value 2.5 gives an empty text,
    // and a position past the last label also gives empty text through QStringList::value.
    QString stringForValue(qreal value, const QString&) const override
    {
        const double index = value - 1;
        if (std::abs(index - std::round(index)) > 1e-6)
            return {};
        return m_labels.value(int(std::lround(index)));
    }

private:
    QStringList m_labels;
};

} // namespace

bool TasSurfaceView::Available()
{
    const QString platform = QGuiApplication::platformName();
    // These platforms have no display to draw on, so no context is even tried.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    // The test context exists only inside this call and is freed on return.
    QOpenGLContext context;
    return context.create();
}

TasSurfaceView::TasSurfaceView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Surface_3DPlot"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!Available()) {
        m_placeholder = new QLabel(QStringLiteral("The surface needs OpenGL, which is not available on this display.\n"
                                                  "Heat Map and Scatter show the same data."));
        m_placeholder->setObjectName(QStringLiteral("ST_3DPlot_NoOpenGL"));
        m_placeholder->setAlignment(Qt::AlignCenter);
        m_placeholder->setWordWrap(true);
        layout->addWidget(m_placeholder);
        return;
    }
    // Q3DSurface is a QWindow; createWindowContainer below embeds it in this widget and takes
    // ownership of it.
    m_surface = new Q3DSurface;
    m_surface->setObjectName(QStringLiteral("Surface3D"));
    m_surface->activeTheme()->setType(Q3DTheme::ThemeQt);
    m_surface->setShadowQuality(QAbstract3DGraph::ShadowQualityNone);
    ResetCamera();
    m_surface->setAxisX(new QValue3DAxis);
    m_surface->setAxisY(new QValue3DAxis);
    m_surface->setAxisZ(new QValue3DAxis);
    m_series = new QSurface3DSeries;
    m_surface->addSeries(m_series);
    applySeriesLook();
    QWidget* container = QWidget::createWindowContainer(m_surface, this);
    container->setObjectName(QStringLiteral("Surface_3DPlot_Container"));
    container->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(container);
}

TasSurfaceView::~TasSurfaceView() = default;

void TasSurfaceView::applySeriesLook()
{
    if (!m_series)
        return;
    // With the range gradient, the colour follows the height: m_start at the lowest point and
    // m_end at the highest.
    QLinearGradient gradient;
    gradient.setColorAt(0.0, m_start);
    gradient.setColorAt(1.0, m_end);
    m_series->setBaseGradient(gradient);
    m_series->setColorStyle(Q3DTheme::ColorStyleRangeGradient);
    switch (m_mode) {
    case WireFrame:
        m_series->setDrawMode(QSurface3DSeries::DrawWireframe);
        break;
    case ColorFrame:
        m_series->setDrawMode(QSurface3DSeries::DrawSurface);
        break;
    case WiredColorFrame:
        m_series->setDrawMode(QSurface3DSeries::DrawSurfaceAndWireframe);
        break;
    }
    m_series->setWireframeColor(Qt::black);
}

void TasSurfaceView::Show(const TasGraph3DData& data, const QStringList& xLabels, const QStringList& yLabels,
                          const QString& xName, const QString& yName, const QString& zName)
{
    if (!m_surface)
        return;
    auto* rows = new QSurfaceDataArray;
    // One row per Y index. Cell (ix, iy) sits at (ix + 1, value, iy + 1), so grid positions start
    // at 1 to match PositionLabels; for example, cell (0, 0) is at (1, value, 1).
    rows->reserve(data.Ny());
    for (int iy = 0; iy < data.Ny(); ++iy) {
        auto* row = new QSurfaceDataRow(data.Nx());
        for (int ix = 0; ix < data.Nx(); ++ix)
            (*row)[ix].setPosition(QVector3D(float(ix + 1), float(data.Cell(ix, iy).Value), float(iy + 1)));
        rows->append(row);
    }
    // resetArray takes the new array; it is not freed here.
    m_series->dataProxy()->resetArray(rows);
    auto label = [](QValue3DAxis* axis, const QStringList& labels, const QString& title) {
        axis->setFormatter(new PositionLabels(labels));
        // The range is at least 1 to 2, so a single label does not give a zero-length axis.
        axis->setRange(1, std::max<qsizetype>(2, labels.size()));
        // Segments are one less than the number of labels, between 1 and 12. For example, 5 labels
        // give 4 segments, with a tick and label at each whole position; 20 labels give 12
        // segments over 19 units, so ticks fall between positions and most show no label.
        axis->setSegmentCount(std::max<int>(1, std::min<int>(int(labels.size()) - 1, 12)));
        axis->setTitle(title);
        axis->setTitleVisible(true);
    };
    label(m_surface->axisX(), xLabels, xName);
    // The data's Y runs along the depth (Z) axis, because the vertical Y axis holds the height,
    // titled zName.
    label(m_surface->axisZ(), yLabels, yName);
    m_surface->axisY()->setTitle(zName);
    m_surface->axisY()->setTitleVisible(true);
    // Heights change with every Show, so the vertical range follows the data.
    m_surface->axisY()->setAutoAdjustRange(true);
}

void TasSurfaceView::Clear()
{
    if (m_series)
        m_series->dataProxy()->resetArray(new QSurfaceDataArray);
}

void TasSurfaceView::SetColours(const QColor& start, const QColor& end)
{
    m_start = start;
    m_end = end;
    applySeriesLook();
}

void TasSurfaceView::SetFrameMode(FrameMode mode)
{
    m_mode = mode;
    applySeriesLook();
}

void TasSurfaceView::SetBackground(const QColor& colour)
{
    if (m_surface) {
        // Both colours are set so that the whole area behind the graph takes the colour, not just
        // its background.
        m_surface->activeTheme()->setBackgroundColor(colour);
        m_surface->activeTheme()->setWindowColor(colour);
    }
}

void TasSurfaceView::ResetCamera()
{
    if (!m_surface)
        return;
    m_surface->scene()->activeCamera()->setCameraPreset(Q3DCamera::CameraPresetIsometricRight);
    // Room around the box, so that its front corner and labels show.
    m_surface->scene()->activeCamera()->setZoomLevel(80);
}

void TasSurfaceView::SetMouseMode(bool rotate, bool zoom)
{
    if (!m_surface)
        return;
    // Only the default input handler is switched; if any other handler is active, the call does
    // nothing.
    if (auto* input = qobject_cast<Q3DInputHandler*>(m_surface->activeInputHandler())) {
        input->setRotationEnabled(rotate);
        input->setZoomEnabled(zoom);
    }
}

QImage TasSurfaceView::Image(const QSize& size) const
{
    // 0 means no multisampling in the rendered image.
    return m_surface ? m_surface->renderToImage(0, size) : QImage();
}
