#pragma once

#include "gui/graphs/graphframe.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "gui/graphs/surfaceview.h"
#include "gui/graphs/vectorcontrolframe.h"
#include "results/graph3ddata.h"
#include "results/optimizationvector.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QCPMarginGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QToolButton;
class TOptimizationVectorControlForm;
class TasGraphPlot;
class TasKeyValueList;
class TasKeyValueReader;
class TasRefreshingComboBox;

// The 3D graph: one statistic (Z) over two rules (X and Y) of the rows of a
// result view, as a heat map (the grid seen from above), a surface or a
// coloured scatter. Sits on the main window's "3D Graph" tab and in every 3D
// graph window. The filter control fixes other rules to single values; a
// rectangle dragged with Shift held over the heat map or scatter queues the
// cases inside it for a refinement run. Hovering a cell or point tells its
// rule values, Z and the rows merged into it; a double-click activates its
// case.
class TGraph3DFrame final : public TGraphFrame {
    Q_OBJECT
public:
    TGraph3DFrame(TasGraphServices services, QWidget* parent = nullptr);
    ~TGraph3DFrame() override;

    // The filter control this graph binds, and the name it is bound under
    // ("" for the main window's tab).
    void SetFilterControl(TOptimizationVectorControlForm* control, const QString& owner);
    // Binds the filter control to this graph (or empties it when there are
    // no vectors yet).
    void BindFilterControl();
    bool FilterControlVisible() const;

    void RefreshChoices() override;
    void Draw3D(bool rebuildVectors);

    void ResetSettings();

    TasGraphPlot* Chart() const { return m_chart; }
    TasSurfaceView* Surface() const { return m_surface; }
    const TasGraph3DData* Data() const { return m_data.get(); }
    // The chart (or the surface) as an image of the given size.
    QPixmap ChartPixmap(const QSize& size) const;
    // Draws what is in front, the chart or the surface, into target
    // (printing).
    void Render(QPainter& painter, const QRect& target) const;

    // A rectangle dragged with Shift held, in chart coordinates.
    void ShiftZoom(const QRectF& rectangle);

protected:
    TasGraphSettings current() const override;

private:
    int styleCode() const;
    void setStyleCode(int code);
    void setXRule(int k);
    void setYRule(int k);
    void drawHeatMap();
    void drawScatter();
    QStringList labels(int rule) const;
    QString describe(QPointF at) const;
    qint64 idAt(QPointF at) const;
    const TasGraph3DPoint* pointAt(QPointF at) const;
    QString cellText(int ix, int iy, double z, int rows) const;
    QWidget* createButtons();
    void applyBackground();
    void chooseColour(QToolButton* button, QColor& colour, bool allowNone);
    void paintSwatch(QToolButton* button, const QColor& colour);
    void repaintSwatches();

    QString m_owner;
    QPointer<TOptimizationVectorControlForm> m_filter;

    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_z = nullptr;
    QRadioButton* m_heatMap = nullptr;
    QRadioButton* m_surfaceStyle = nullptr;
    QPushButton* m_update = nullptr;
    QPushButton* m_showFilter = nullptr;
    QStackedWidget* m_stack = nullptr;
    TasGraphPlot* m_chart = nullptr;
    QCPMarginGroup* m_marginGroup = nullptr;
    TasSurfaceView* m_surface = nullptr;
    QHash<QString, QToolButton*> m_buttons;

    TasOptimizationVectorList m_vectors;
    std::unique_ptr<TasGraph3DData> m_data;
    QVector<int> m_kinds;
    QStringList m_ruleNames;
    int m_kx = -1;
    int m_ky = -1;
    int m_drawnStyle = -1;
    QString m_zName;

    // Colours of the chart.
    QColor m_background = Qt::white;
    QColor m_gradientStart = QColor(35, 81, 150);
    QColor m_gradientEnd = Qt::white;
    bool m_gradient = true;
    QColor m_backWall = QColor(240, 240, 240);
    QColor m_surfaceStart = Qt::green;
    QColor m_surfaceEnd = Qt::red;
};
