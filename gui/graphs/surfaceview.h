#pragma once

#include <QColor>
#include <QImage>
#include <QStringList>
#include <QVector>
#include <QWidget>

class QLabel;
class TasGraph3DData;

class Q3DSurface;
class QSurface3DSeries;

// The surface of the 3D graph, drawn with Qt DataVisualization over
// OpenGL. Where OpenGL is not available (the offscreen and minimal
// platforms, or no context can be made) it shows a placeholder text
// instead and draws nothing; it never makes the 3D window there, which
// would bring the program down.
class TasSurfaceView final : public QWidget {
    Q_OBJECT
public:
    // How the surface is drawn (the frame-mode buttons).
    enum FrameMode { WireFrame, ColorFrame, WiredColorFrame };

    explicit TasSurfaceView(QWidget* parent = nullptr);
    ~TasSurfaceView() override;

    // OpenGL can be used here.
    static bool Available();
    bool HasSurface() const { return m_surface != nullptr; }

    // Heights by grid position (cells without rows at 0); the X and depth
    // axes labelled with the rule values.
    void Show(const TasGraph3DData& data, const QStringList& xLabels, const QStringList& yLabels,
              const QString& xName, const QString& yName, const QString& zName);
    void Clear();
    void SetColours(const QColor& start, const QColor& end);
    void SetFrameMode(FrameMode mode);
    void SetBackground(const QColor& colour);
    // The camera as the first showing placed it.
    void ResetCamera();
    // Normal (rotate and zoom), rotate only, zoom only.
    void SetMouseMode(bool rotate, bool zoom);

    // The rendered surface; a null image without OpenGL.
    QImage Image(const QSize& size) const;

private:
    void applySeriesLook();

    Q3DSurface* m_surface = nullptr;
    QSurface3DSeries* m_series = nullptr;
    QLabel* m_placeholder = nullptr;
    QColor m_start = Qt::green;
    QColor m_end = Qt::red;
    FrameMode m_mode = ColorFrame;
};
