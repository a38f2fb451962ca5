/*
 * Builds the 3D graph panel. It has choices for query, X and Y rules, Z column and repeat, Heat
 * Map/Surface/Scatter styles, a row of tool buttons for mouse mode, frame mode and colours, and a
 * stack holding a TasGraphPlot and a TasSurfaceView. Draw3D reads the view into a TasGraph3DData
 * and fills m_vectors, one TasOptimizationVector per rule. It keeps the data, kinds and chosen
 * rules only after a good read. Heat map and scatter draw on the plot; the surface draws on the
 * surface view. Tooltips, activation and ShiftZoom read that kept state. An optional vector
 * control form, bound to m_vectors, filters and redraws, and a shift-drag rectangle queues
 * refinement cases.
 */
#include "gui/graphs/graph3dframe.h"

#include "engine/optimizationstate.h"
#include "engine/resultsaccess.h"
#include "gui/graphs/graphcontrols.h"
#include "gui/graphs/graphdrawing.h"
#include "gui/graphs/graphplot.h"
#include "gui/graphs/optimizationvectorcontrolform.h"
#include "results/graph2ddata.h"
#include "results/refinementplan.h"
#include "results/resultsdatabase.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

// The speed buttons above the chart: object name, text, hint.
struct ButtonSpec {
    const char* name;
    const char* text;
    const char* hint;
};

// The array order is the left-to-right order of the button row. An empty text marks a colour
// button, which shows a painted swatch icon instead of a caption.
const ButtonSpec Buttons[] = {
    {"SB_Reset", "Reset", "Reset chart to default"},
    {"SB_Copy", "Copy", "Copy to Clipboard"},
    {"SB_NormalMode", "Normal", "Normal Mode"},
    {"SB_RotateMode", "Rotate", "Rotate Mode"},
    {"SB_DepthMode", "Depth", "Depth Mode"},
    {"SB_ZoomMode", "Zoom", "Zoom Mode"},
    {"SB_DotFrame", "Dots", "Display in Dot Frame"},
    {"SB_WireFrame", "Wire", "Display in Wire Frame"},
    {"SB_ColorFrame", "Color", "Display in Color Frame"},
    {"SB_WiredColorFrame", "Wired", "Display in Wired Color Frame"},
    {"SB_BackgroundColor", "", "Change background color"},
    {"SB_GradientStart", "", "Change background gradient start color"},
    {"SB_GradientEnd", "", "Change background gradient end color"},
    {"SB_LeftWall", "", "Change Left Wall color"},
    {"SB_BottomWall", "", "Change Bottom Wall color"},
    {"SB_BackWall", "", "Change Back Wall color"},
    {"SB_SurfaceStart", "", "Change Surface start color"},
    {"SB_SurfaceEnd", "", "Change Surface end color"},
    {"SB_Gradient", "Gradient", "Background in gradient color"},
    {"SB_Solid", "Solid", "Background in solid color"},
};

QString name(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

TGraph3DFrame::TGraph3DFrame(TasGraphServices services, QWidget* parent)
    : TGraphFrame(std::move(services), true, QStringLiteral("3DPlot"), parent)
{
    setObjectName(QStringLiteral("Graph3DFrame1"));
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("Panel_3DPlot_Top"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(6, 6, 6, 2);
    addQueryChoice(grid);
    m_x = GraphControls::AddChoice(grid, 0, 2, QStringLiteral("CB_3DPlot_X"), QStringLiteral("X"));
    m_y = GraphControls::AddChoice(grid, 0, 4, QStringLiteral("CB_3DPlot_Y"), QStringLiteral("Y"));
    m_z = GraphControls::AddChoice(grid, 0, 6, QStringLiteral("CB_3DPlot_Z"), QStringLiteral("Z"));
    // The repeat mode applies to the Z column, the value being plotted.
    addRepeatChoice(grid, 8, QStringLiteral("Z"));

    m_heatMap = new QRadioButton(QStringLiteral("Heat Map"));
    m_heatMap->setObjectName(QStringLiteral("RB_3DPlot_Heatmap"));
    m_surfaceStyle = new QRadioButton(QStringLiteral("Surface"));
    m_surfaceStyle->setObjectName(QStringLiteral("RB_3DPlot_3D"));
    m_scatter = new QRadioButton(QStringLiteral("Scatter"));
    m_scatter->setObjectName(QStringLiteral("RB_3DPlot_Scatter"));
    grid->addWidget(styleGroup({m_heatMap, m_surfaceStyle, m_scatter}), 1, 0, 1, 4);
    auto* actions = new QHBoxLayout;
    m_update = new QPushButton(QStringLiteral("Update"));
    m_update->setObjectName(QStringLiteral("Button_3DPlot_Update"));
    // Update rebuilds the vectors from scratch. Redraws asked for by the filter form pass false so
    // the user's selections survive.
    connect(m_update, &QPushButton::clicked, this, [this] {
        Draw3D(true);
    });
    m_showFilter = new QPushButton(QStringLiteral("Filter"));
    m_showFilter->setObjectName(QStringLiteral("Button_3DPlot_ShowVectorForm"));
    // Binding first makes the form show this graph's current vectors. With no vectors yet it is
    // unbound and shown empty.
    connect(m_showFilter, &QPushButton::clicked, this, [this] {
        BindFilterControl();
        if (m_filter)
            m_filter->ShowBeside(window());
    });
    actions->addWidget(m_update);
    actions->addWidget(m_showFilter);
    grid->addLayout(actions, 1, 4, 1, 2);
    grid->addLayout(counters(), 1, 6, 1, 4, Qt::AlignLeft);
    grid->setColumnStretch(10, 1);

    // The chart exists before the margin group, which is parented to it.
    m_chart = new TasGraphPlot;
    // The heat map's colour scale lines up with the plot through this group;
    // each drawing's new scale joins it.
    m_marginGroup = new QCPMarginGroup(m_chart);
    m_chart->setObjectName(QStringLiteral("Chart_3DPlot"));
    m_chart->legend->setVisible(false);
    m_chart->Describe = [this](QPointF at) { return describe(at); };
    m_chart->ReportError
        = [this](const QString& error) { GraphControls::Tell(m_services.Dialog, error, MessageType::Warning); };
    m_chart->Activate = [this](QPointF at) {
        const qint64 id = idAt(at);
        if (id >= 0 && m_services.ActivateCase)
            m_services.ActivateCase(QString::number(id));
    };
    // A shift-drag rectangle, given in axis coordinates, asks for a refinement instead of a zoom.
    m_chart->ShiftRectangle = [this](QRectF r) { ShiftZoom(r); };
    m_surface = new TasSurfaceView;
    // The plot goes in first and the surface second. Draw3D, ChartPixmap and Render switch by the
    // current widget.
    m_stack = new QStackedWidget;
    m_stack->addWidget(m_chart);
    m_stack->addWidget(m_surface);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(createButtons());
    layout->addWidget(m_stack, 1);
    // Must follow createButtons: applyBackground enables and disables colour buttons found in
    // m_buttons.
    applyBackground();
    styleChanged();
}

// Unbinds only when this graph is the one bound, so a form bound to another graph keeps its
// binding.
TGraph3DFrame::~TGraph3DFrame()
{
    // The filter control refers to this graph's vectors.
    if (m_filter && m_filter->BoundGraph() == this)
        m_filter->Unbind();
}

QWidget* TGraph3DFrame::createButtons()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel_Buttons"));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(2);
    for (const ButtonSpec& spec : Buttons) {
        auto* b = new QToolButton;
        b->setObjectName(name(spec.name));
        b->setToolTip(name(spec.hint));
        b->setAutoRaise(true);
        if (*spec.text)
            b->setText(name(spec.text));
        else
            b->setIconSize(QSize(16, 16));
        // Every later lookup goes by object name, so each name in Buttons must be unique and
        // spelled as used below.
        m_buttons.insert(b->objectName(), b);
        row->addWidget(b);
        // A 10-pixel gap follows the last button of each visual group.
        if (QByteArray(spec.name) == "SB_Copy" || QByteArray(spec.name) == "SB_ZoomMode"
            || QByteArray(spec.name) == "SB_WiredColorFrame" || QByteArray(spec.name) == "SB_SurfaceEnd")
            row->addSpacing(10);
    }
    row->addStretch();
    // Makes the named buttons a checkable, auto-exclusive set; down names the one checked at
    // start.
    auto group = [this](std::initializer_list<const char*> names, const char* down) {
        for (const char* n : names) {
            QToolButton* b = m_buttons.value(name(n));
            b->setCheckable(true);
            b->setChecked(QByteArray(n) == down);
            b->setAutoExclusive(true);
        }
    };
    group({"SB_NormalMode", "SB_RotateMode", "SB_DepthMode", "SB_ZoomMode"}, "SB_NormalMode");
    group({"SB_DotFrame", "SB_WireFrame", "SB_ColorFrame", "SB_WiredColorFrame"}, "SB_ColorFrame");
    group({"SB_Gradient", "SB_Solid"}, "SB_Gradient");

    connect(m_buttons[QStringLiteral("SB_Copy")], &QToolButton::clicked, this,
            [this] { QApplication::clipboard()->setPixmap(ChartPixmap(m_stack->size())); });
    // Normal allows rotate and zoom, Rotate only rotation, and Zoom only zoom. The zoom flag also
    // switches the plot's selection rectangle between zooming and nothing.
    auto mouseMode = [this](const char* n, bool rotate, bool zoom) {
        connect(m_buttons[name(n)], &QToolButton::clicked, this, [this, rotate, zoom] {
            m_surface->SetMouseMode(rotate, zoom);
            m_chart->setSelectionRectMode(zoom ? QCP::srmZoom : QCP::srmNone);
        });
    };
    mouseMode("SB_NormalMode", true, true);
    mouseMode("SB_RotateMode", true, false);
    mouseMode("SB_ZoomMode", false, true);
    auto frameMode = [this](const char* n, TasSurfaceView::FrameMode mode) {
        connect(m_buttons[name(n)], &QToolButton::clicked, this, [this, mode] { m_surface->SetFrameMode(mode); });
    };
    frameMode("SB_WireFrame", TasSurfaceView::WireFrame);
    frameMode("SB_ColorFrame", TasSurfaceView::ColorFrame);
    frameMode("SB_WiredColorFrame", TasSurfaceView::WiredColorFrame);
    // A pointer to member lets each colour button write its own colour field through chooseColour.
    auto colour = [this](const char* n, QColor TGraph3DFrame::*member, bool allowNone) {
        QToolButton* b = m_buttons[name(n)];
        connect(b, &QToolButton::clicked, this, [this, b, member, allowNone] { chooseColour(b, this->*member, allowNone); });
    };
    // Only the back wall offers None; every other colour must stay a real colour.
    colour("SB_BackgroundColor", &TGraph3DFrame::m_background, false);
    colour("SB_GradientStart", &TGraph3DFrame::m_gradientStart, false);
    colour("SB_GradientEnd", &TGraph3DFrame::m_gradientEnd, false);
    colour("SB_BackWall", &TGraph3DFrame::m_backWall, true);
    colour("SB_SurfaceStart", &TGraph3DFrame::m_surfaceStart, false);
    colour("SB_SurfaceEnd", &TGraph3DFrame::m_surfaceEnd, false);
    connect(m_buttons[QStringLiteral("SB_Gradient")], &QToolButton::clicked, this, [this] {
        m_gradient = true;
        applyBackground();
    });
    connect(m_buttons[QStringLiteral("SB_Solid")], &QToolButton::clicked, this, [this] {
        m_gradient = false;
        applyBackground();
    });
    // Returns the plot to the ranges of the last drawing and the surface view to its default
    // camera.
    connect(m_buttons[QStringLiteral("SB_Reset")], &QToolButton::clicked, this, [this] {
        m_chart->RestoreRanges();
        m_surface->ResetCamera();
    });
    // What these charts cannot draw shows as such rather than doing nothing.
    auto unavailable = [this](const char* n, const char* why) {
        QToolButton* b = m_buttons[name(n)];
        b->setEnabled(false);
        b->setToolTip(b->toolTip() + QStringLiteral(": ") + name(why));
    };
    unavailable("SB_DepthMode", "not available; drag to rotate, use the wheel to zoom");
    unavailable("SB_DotFrame", "not available; the surface draws lines or faces");
    unavailable("SB_LeftWall", "not available; the chart has one wall, the back wall");
    unavailable("SB_BottomWall", "not available; the chart has one wall, the back wall");
    // Swatches are painted once the buttons exist; chooseColour repaints one at a time later.
    repaintSwatches();
    return panel;
}

// An invalid QColor stands for None and is drawn as a crossed box. A valid colour fills a
// black-outlined square.
void TGraph3DFrame::paintSwatch(QToolButton* button, const QColor& colour)
{
    QPixmap swatch(16, 16);
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(Qt::black);
    if (colour.isValid()) {
        painter.setBrush(colour);
        painter.drawRect(0, 0, 15, 15);
    } else {
        // "None": a cross.
        painter.drawRect(0, 0, 15, 15);
        painter.drawLine(0, 0, 15, 15);
        painter.drawLine(0, 15, 15, 0);
    }
    // The painter is ended before the pixmap becomes an icon.
    painter.end();
    button->setIcon(QIcon(swatch));
}

void TGraph3DFrame::repaintSwatches()
{
    paintSwatch(m_buttons[QStringLiteral("SB_BackgroundColor")], m_background);
    paintSwatch(m_buttons[QStringLiteral("SB_GradientStart")], m_gradientStart);
    paintSwatch(m_buttons[QStringLiteral("SB_GradientEnd")], m_gradientEnd);
    paintSwatch(m_buttons[QStringLiteral("SB_LeftWall")], QColor());
    paintSwatch(m_buttons[QStringLiteral("SB_BottomWall")], QColor());
    paintSwatch(m_buttons[QStringLiteral("SB_BackWall")], m_backWall);
    paintSwatch(m_buttons[QStringLiteral("SB_SurfaceStart")], m_surfaceStart);
    paintSwatch(m_buttons[QStringLiteral("SB_SurfaceEnd")], m_surfaceEnd);
}

// A back-wall button passes allowNone and gets a menu with None and Color.... A menu closed
// without a choice, or a colour dialog that returns no valid colour, returns with nothing changed.
// A colour dialog for the back wall starts from white when the wall is None.
void TGraph3DFrame::chooseColour(QToolButton* button, QColor& colour, bool allowNone)
{
    QColor chosen;
    if (allowNone) {
        QMenu menu(this);
        QAction* none = menu.addAction(QStringLiteral("None"));
        QAction* pick = menu.addAction(QStringLiteral("Color..."));
        QAction* answer = menu.exec(QCursor::pos());
        if (answer == none)
            chosen = QColor();
        else if (answer == pick)
            chosen = QColorDialog::getColor(colour.isValid() ? colour : Qt::white, this);
        else
            return;
        if (answer == pick && !chosen.isValid())
            return;
    } else {
        chosen = QColorDialog::getColor(colour, this);
        if (!chosen.isValid())
            return;
    }
    // The colour is written through the reference, which is the member chosen by the button's
    // binding.
    colour = chosen;
    paintSwatch(button, colour);
    // Background, wall and surface colours are all re-applied after any change, since the changed
    // colour could be any of them.
    applyBackground();
    m_surface->SetColours(m_surfaceStart, m_surfaceEnd);
    // A drawn heat map copies the surface colours into its gradient, so it is redrawn from the
    // kept data.
    if (m_data && m_drawnStyle == TasGraph3DData::HeatMap)
        drawHeatMap();
}

void TGraph3DFrame::applyBackground()
{
    if (m_gradient) {
        // Runs top to bottom across the whole background: ObjectMode maps 0 and 1 to the edges of
        // the area being filled.
        QLinearGradient gradient(0, 0, 0, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, m_gradientStart);
        gradient.setColorAt(1, m_gradientEnd);
        m_chart->setBackground(QBrush(gradient));
    } else {
        m_chart->setBackground(QBrush(m_background));
    }
    // The back wall is the plot area's ground, half transparent.
    QColor wall = m_backWall.isValid() ? m_backWall : QColor(Qt::transparent);
    // A None wall stays fully transparent; a real wall colour is drawn at alpha 128.
    if (m_backWall.isValid())
        wall.setAlpha(128);
    m_chart->axisRect()->setBackground(QBrush(wall));
    // Only the colour buttons of the active background mode are enabled.
    m_buttons[QStringLiteral("SB_BackgroundColor")]->setEnabled(!m_gradient);
    m_buttons[QStringLiteral("SB_GradientStart")]->setEnabled(m_gradient);
    m_buttons[QStringLiteral("SB_GradientEnd")]->setEnabled(m_gradient);
    // The surface view takes one colour: the gradient end colour in gradient mode, otherwise the
    // solid colour.
    m_surface->SetBackground(m_gradient ? m_gradientEnd : m_background);
    m_chart->replot();
}

// Only stores the form and the owner name. Binding waits for BindFilterControl.
void TGraph3DFrame::SetFilterControl(TOptimizationVectorControlForm* control, const QString& owner)
{
    m_filter = control;
    m_owner = owner;
}

void TGraph3DFrame::BindFilterControl()
{
    if (!m_filter)
        return;
    // With no vectors there is nothing to filter, so the form drops any binding it has.
    if (m_vectors.Count() == 0) {
        m_filter->Unbind();
        return;
    }
    TasVectorActions actions;
    // Filter redraws keep the vectors, so the form's selections stay in force.
    actions.Redraw = [this] { Draw3D(false); };
    actions.SetX = [this](int k) { setXRule(k); };
    actions.SetY = [this](int k) { setYRule(k); };
    m_filter->Bind(this, m_owner, &m_vectors, actions, m_ruleNames);
}

bool TGraph3DFrame::FilterControlVisible() const
{
    return m_filter && m_filter->isVisible();
}

int TGraph3DFrame::styleCode() const
{
    // Heat map is the fallback when neither Surface nor Scatter is checked.
    if (m_surfaceStyle->isChecked())
        return TasGraphSettings::Surface3D;
    if (m_scatter->isChecked())
        return TasGraphSettings::Scatter3D;
    return TasGraphSettings::HeatMap3D;
}

void TGraph3DFrame::setStyleCode(int code)
{
    // After normalising, anything that is neither Surface3D nor Scatter3D checks Heat Map.
    const int style = TasGraphSettings(true).NormalStyle(code);
    (style == TasGraphSettings::Surface3D ? m_surfaceStyle : style == TasGraphSettings::Scatter3D ? m_scatter : m_heatMap)
        ->setChecked(true);
}

void TGraph3DFrame::RefreshChoices()
{
    // X and Y share one rule list, which is also kept for axis labels and the filter form.
    m_ruleNames = TasGraphChoices::RuleItems(m_services.RuleAliases ? m_services.RuleAliases() : QStringList());
    refreshQueries();
    GraphControls::Refill(m_x, m_ruleNames);
    GraphControls::Refill(m_y, m_ruleNames);
    GraphControls::Refill(m_z, m_services.VisibleColumns ? m_services.VisibleColumns() : QStringList());
    if (m_repeat->currentIndex() < 0)
        m_repeat->setCurrentIndex(0);
    if (m_saved.IsPending()) {
        const TasGraphSettings s = m_saved.Take();
        GraphControls::SelectText(m_query, s.SelectedQuery);
        setStyleCode(s.Style);
        GraphControls::SelectText(m_x, s.XField);
        GraphControls::SelectText(m_y, s.YField);
        GraphControls::SelectText(m_z, s.ZField);
        GraphControls::SelectText(m_repeat, s.Repeat);
    }
    // Runs after any restore, so the final Y index comes from DistinctY given X, Y and Y's item
    // count.
    m_y->setCurrentIndex(TasGraphChoices::DistinctY(m_x->currentIndex(), m_y->currentIndex(), m_y->count()));
    styleChanged();
}

TasGraphSettings TGraph3DFrame::current() const
{
    TasGraphSettings s(true);
    s.SelectedQuery = m_query->currentText();
    s.Style = styleCode();
    s.XField = m_x->currentText();
    s.YField = m_y->currentText();
    s.ZField = m_z->currentText();
    s.Repeat = m_repeat->currentText();
    return s;
}

void TGraph3DFrame::ResetSettings()
{
    m_saved = TasGraphSettings(true);
    // The form is unbound before m_vectors, which it refers to, is cleared.
    if (m_filter && m_filter->BoundGraph() == this)
        m_filter->Unbind();
    m_vectors.Clear();
    m_data.reset();
    m_chart->clearPlottables();
    m_chart->replot();
    m_surface->Clear();
}

// Called from the filter form. The old X rule's vector loses its X mark and the new one gains it,
// and both end up disabled.
void TGraph3DFrame::setXRule(int k)
{
    if (TasOptimizationVector* old = m_vectors.Item(m_x->currentIndex())) {
        old->XMark = false;
        old->Enabled = false;
    }
    m_x->setCurrentIndex(k);
    if (TasOptimizationVector* v = m_vectors.Item(k)) {
        v->XMark = true;
        v->Enabled = false;
    }
}

// The Y counterpart of setXRule, with YMark in place of XMark.
void TGraph3DFrame::setYRule(int k)
{
    if (TasOptimizationVector* old = m_vectors.Item(m_y->currentIndex())) {
        old->YMark = false;
        old->Enabled = false;
    }
    m_y->setCurrentIndex(k);
    if (TasOptimizationVector* v = m_vectors.Item(k)) {
        v->YMark = true;
        v->Enabled = false;
    }
}

void TGraph3DFrame::Draw3D(bool rebuildVectors)
{
    TasResultsDatabase* database = nullptr;
    TasGraphServices::View view;
    if (!viewToDraw(database, view))
        return;
    const int kx = m_x->currentIndex();
    const int ky = m_y->currentIndex();
    // Taken only with a good reading: the last drawing is read with its own.
    const QVector<int> kinds = m_services.RuleKinds ? m_services.RuleKinds() : QVector<int>();
    // kx and ky must both index into kinds. With three rules and kx = 3, the function returns here
    // without a message.
    if (kx < 0 || ky < 0 || kx >= kinds.size() || ky >= kinds.size())
        return;
    const int style = styleCode();
    auto data = std::make_unique<TasGraph3DData>(kinds, kx, ky, TasGraph3DData::Style(style),
                                                 TasRepeatMode(std::max(0, m_repeat->currentIndex())), m_services.Format);
    // Vectors are rebuilt on Update, or when their count no longer matches the rules. Otherwise a
    // filter redraw reuses them with their current selections.
    const bool rebuilt = rebuildVectors || m_vectors.Count() != kinds.size();
    QString error;
    const TasGraphRowWalk::Outcome outcome
        = data->Read(*database, view.Sql, m_z->currentText(), m_vectors, rebuilt, &error);
    showViewCounts(view);
    if (outcome != TasGraphRowWalk::Outcome::Done) {
        // The vectors and the drawing stay those of the last good reading.
        GraphControls::Tell(m_services.Dialog, GraphControls::ReadFailureText(outcome, m_z->currentText(), error),
            MessageType::Warning);
        return;
    }
    m_plotSet->setText(GraphControls::CountText(data->PlotSet()));
    // Fresh vectors are rebound only while the form is shown. A form already bound here but not
    // rebound just refreshes.
    if (rebuilt && m_filter && m_filter->isVisible())
        BindFilterControl();
    else if (m_filter && m_filter->BoundGraph() == this)
        m_filter->RefreshFrames();
    // The kept state is replaced only now, after a good read, so tooltips never pair new data with
    // old rules.
    m_kinds = kinds;
    m_data = std::move(data);
    m_kx = kx;
    m_ky = ky;
    m_zName = m_z->currentText();
    m_drawnStyle = style;
    // The surface replaces the plot in the stack and gets the current surface colours before
    // showing the data.
    if (style == TasGraph3DData::Surface) {
        m_stack->setCurrentWidget(m_surface);
        m_surface->SetColours(m_surfaceStart, m_surfaceEnd);
        m_surface->Show(*m_data, labels(kx), labels(ky), m_ruleNames.value(kx), m_ruleNames.value(ky), m_zName);
        return;
    }
    m_stack->setCurrentWidget(m_chart);
    if (style == TasGraph3DData::Scatter)
        drawScatter();
    else
        drawHeatMap();
}

QStringList TGraph3DFrame::labels(int rule) const
{
    const TasOptimizationVector* v = m_vectors.Item(rule);
    return v ? v->Values() : QStringList();
}

// Clears the plottables and takes out the previous drawing's colour scale from layout cell (0,1),
// so scales do not pile up. simplify then drops the emptied column.
void TGraph3DFrame::drawHeatMap()
{
    m_chart->clearPlottables();
    if (m_chart->plotLayout()->elementCount() > 1)
        m_chart->plotLayout()->remove(m_chart->plotLayout()->element(0, 1));
    m_chart->plotLayout()->simplify();
    const int nx = m_data->Nx(), ny = m_data->Ny();
    auto* map = new QCPColorMap(m_chart->xAxis, m_chart->yAxis);
    map->data()->setSize(nx, ny);
    // One cell per label, centred on integers 0 to n-1; with nx = 1 the range is 0 to 0.
    map->data()->setRange(QCPRange(0, std::max(0, nx - 1)), QCPRange(0, std::max(0, ny - 1)));
    for (int ix = 0; ix < nx; ++ix)
        for (int iy = 0; iy < ny; ++iy) {
            const TasGraph3DCell& cell = m_data->Cell(ix, iy);
            // A cell no case was computed for is shown apart from a value of 0.
            map->data()->setCell(ix, iy, cell.Rows > 0 ? cell.Value : std::numeric_limits<double>::quiet_NaN());
        }
    QCPColorGradient gradient;
    gradient.clearColorStops();
    gradient.setColorStopAt(0, m_surfaceStart);
    gradient.setColorStopAt(1, m_surfaceEnd);
    // Cells marked NaN, those with no rows, are drawn light grey.
    gradient.setNanHandling(QCPColorGradient::nhNanColor);
    gradient.setNanColor(QColor(215, 215, 215));
    map->setGradient(gradient);
    map->setInterpolate(false);
    const double low = m_data->MinCell(), high = m_data->MaxCell();
    // A flat map, for example every cell 2.5, gets the range 2.5 to 3.5, so the gradient is never
    // given an empty range.
    map->setDataRange(QCPRange(low, high > low ? high : low + 1));

    auto* scale = new QCPColorScale(m_chart);
    m_chart->plotLayout()->addElement(0, 1, scale);
    scale->setType(QCPAxis::atRight);
    scale->setGradient(gradient);
    scale->setDataRange(map->dataRange());
    scale->axis()->setLabel(m_zName);
    map->setColorScale(scale);
    // Both the plot rect and the new scale join the shared group, so their top and bottom margins
    // line up.
    m_chart->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, m_marginGroup);
    scale->setMarginGroup(QCP::msBottom | QCP::msTop, m_marginGroup);

    GraphDrawing::SetLabelTicks(m_chart->xAxis, labels(m_kx));
    GraphDrawing::SetLabelTicks(m_chart->yAxis, labels(m_ky));
    m_chart->xAxis->setLabel(m_ruleNames.value(m_kx));
    m_chart->yAxis->setLabel(m_ruleNames.value(m_ky));
    // The axes reach half a cell beyond the outer centres so the edge cells show whole; nx = 4
    // gives -0.5 to 3.5.
    m_chart->xAxis->setRange(-0.5, std::max(0, nx - 1) + 0.5);
    m_chart->yAxis->setRange(-0.5, std::max(0, ny - 1) + 0.5);
    m_chart->RememberRanges();
    m_chart->replot();
}

void TGraph3DFrame::drawScatter()
{
    m_chart->clearPlottables();
    if (m_chart->plotLayout()->elementCount() > 1)
        m_chart->plotLayout()->remove(m_chart->plotLayout()->element(0, 1));
    m_chart->plotLayout()->simplify();
    // m_kinds, m_kx and m_ky belong to the kept reading, not to the current combo selections.
    const bool xDay = TasGraph2DData::IsDayKind(m_kinds[m_kx]);
    const bool yDay = TasGraph2DData::IsDayKind(m_kinds[m_ky]);
    QVector<double> xs, ys;
    QVector<int> greens;
    for (const TasGraph3DPoint& p : m_data->Points()) {
        xs.append(xDay ? GraphDrawing::DayToAxis(p.X) : p.X);
        ys.append(yDay ? GraphDrawing::DayToAxis(p.Y) : p.Y);
        greens.append(p.Green);
    }
    // Each point's Green value colours it on the ramp; 7 is the marker size.
    GraphDrawing::AddRampScatter(m_chart, xs, ys, greens, 7);
    auto ticks = [this](QCPAxis* axis, int rule, bool day, bool categorical) {
        if (categorical)
            GraphDrawing::SetLabelTicks(axis, labels(rule));
        else if (day)
            GraphDrawing::SetDayTicks(axis, m_kinds[rule]);
        else
            GraphDrawing::SetNumberTicks(axis);
    };
    // Categorical axes get label ticks, then day kinds get date ticks, and anything else gets
    // numeric ticks.
    ticks(m_chart->xAxis, m_kx, xDay, m_data->XCategorical());
    ticks(m_chart->yAxis, m_ky, yDay, m_data->YCategorical());
    m_chart->xAxis->setLabel(m_ruleNames.value(m_kx));
    m_chart->yAxis->setLabel(m_ruleNames.value(m_ky));
    m_chart->rescaleAxes();
    // Pads by 5% of each span, or by 1 on a zero-width axis.
    for (QCPAxis* axis : {m_chart->xAxis, m_chart->yAxis}) {
        const QCPRange r = axis->range();
        const double pad = r.size() > 0 ? r.size() * 0.05 : 1.0;
        axis->setRange(r.lower - pad, r.upper + pad);
    }
    m_chart->RememberRanges();
    m_chart->replot();
}

// Same nearest-point search as the 2D graph: squared pixel distance under 64, first found wins a
// tie. Day axes go through DayToAxis to match the drawing.
const TasGraph3DPoint* TGraph3DFrame::pointAt(QPointF at) const
{
    if (!m_data)
        return nullptr;
    const double px = m_chart->xAxis->coordToPixel(at.x());
    const double py = m_chart->yAxis->coordToPixel(at.y());
    const bool xDay = TasGraph2DData::IsDayKind(m_kinds[m_kx]);
    const bool yDay = TasGraph2DData::IsDayKind(m_kinds[m_ky]);
    const TasGraph3DPoint* best = nullptr;
    double bestDistance = 8.0 * 8.0;
    for (const TasGraph3DPoint& p : m_data->Points()) {
        const double dx = m_chart->xAxis->coordToPixel(xDay ? GraphDrawing::DayToAxis(p.X) : p.X) - px;
        const double dy = m_chart->yAxis->coordToPixel(yDay ? GraphDrawing::DayToAxis(p.Y) : p.Y) - py;
        const double d = dx * dx + dy * dy;
        if (d < bestDistance) {
            bestDistance = d;
            best = &p;
        }
    }
    return best;
}

// Lists the X and Y labels, then every other enabled vector's selected value as the filter in
// force. Z follows only when the cell has rows, then the row count. A scatter point passes rows =
// 1, so its Z is always shown.
QString TGraph3DFrame::cellText(int ix, int iy, double z, int rows) const
{
    QStringList lines;
    lines << QStringLiteral("%1 = %2").arg(m_ruleNames.value(m_kx), labels(m_kx).value(ix));
    lines << QStringLiteral("%1 = %2").arg(m_ruleNames.value(m_ky), labels(m_ky).value(iy));
    for (int k = 0; k < m_vectors.Count(); ++k) {
        const TasOptimizationVector* v = m_vectors.Item(k);
        if (v->Enabled && k != m_kx && k != m_ky)
            lines << QStringLiteral("%1 = %2").arg(m_ruleNames.value(k), v->SelectedValue());
    }
    if (rows > 0)
        lines << QStringLiteral("%1 = %2").arg(m_zName, m_services.Format.RealToDisplay(z));
    lines << QStringLiteral("Rows: %1").arg(rows);
    return lines.join(QLatin1Char('\n'));
}

QString TGraph3DFrame::describe(QPointF at) const
{
    if (!m_data)
        return {};
    if (m_drawnStyle == TasGraph3DData::Scatter) {
        const TasGraph3DPoint* p = pointAt(at);
        return p ? cellText(p->Ix, p->Iy, p->Z, 1) : QString();
    }
    // Heat map cells are centred on integers, so rounding the mouse position gives the cell; x =
    // 2.4 gives 2 and 2.6 gives 3.
    const int ix = int(std::lround(at.x())), iy = int(std::lround(at.y()));
    if (ix < 0 || iy < 0 || ix >= m_data->Nx() || iy >= m_data->Ny())
        return {};
    const TasGraph3DCell& cell = m_data->Cell(ix, iy);
    return cellText(ix, iy, cell.Value, cell.Rows);
}

qint64 TGraph3DFrame::idAt(QPointF at) const
{
    if (!m_data)
        return -1;
    if (m_drawnStyle == TasGraph3DData::Scatter) {
        const TasGraph3DPoint* p = pointAt(at);
        return p ? p->Id : -1;
    }
    const int ix = int(std::lround(at.x())), iy = int(std::lround(at.y()));
    if (ix < 0 || iy < 0 || ix >= m_data->Nx() || iy >= m_data->Ny())
        return -1;
    // The cell's own Id is returned even when it has no rows; a negative Id is not activated.
    return m_data->Cell(ix, iy).Id;
}

void TGraph3DFrame::ShiftZoom(const QRectF& r)
{
    // The zoom does not stay.
    m_chart->RestoreRanges();
    if (m_services.Running && m_services.Running()) {
        // The pending list feeds the active run: it is left alone, and the
        // main window is not asked to start another run.
        GraphControls::Tell(m_services.Dialog,
            QStringLiteral("An optimization is running: mark the region to refine once it has ended."),
            MessageType::Information);
        return;
    }
    // Refinement needs the run state; without it nothing is queued.
    TOptimizationGlobalStateObject* state = m_services.RunState ? m_services.RunState() : nullptr;
    qint64 queued = 0;
    // Only heat map and scatter can map a rectangle to rule values.
    if (m_data && state && (m_drawnStyle == TasGraph3DData::HeatMap || m_drawnStyle == TasGraph3DData::Scatter)) {
        const TasOptimizationVector* xv = m_vectors.Item(m_kx);
        const TasOptimizationVector* yv = m_vectors.Item(m_ky);
        TasRefinementPlan::Span xs, ys;
        bool inside = xv && yv;
        auto axisSpan = [&](double from, double to, const TasOptimizationVector& v, int kind, bool categorical,
                            TasRefinementPlan::Span& span) {
            // On a heat map or a categorical axis the edges are grid positions over the vector's
            // Count() values. Otherwise they are real values matched against the vector.
            if (m_drawnStyle == TasGraph3DData::HeatMap || categorical)
                return TasRefinementPlan::GridSpan(from, to, v.Count(), span);
            if (TasGraph2DData::IsDayKind(kind)) {
                // For day kinds the edges are divided by 86400 and shifted by 25569 before
                // ValueSpan reads them.
                from = from / 86400.0 + 25569.0;
                to = to / 86400.0 + 25569.0;
            }
            return TasRefinementPlan::ValueSpan(from, to, v, kind, m_services.Format, span);
        };
        inside = inside && axisSpan(r.left(), r.right(), *xv, m_kinds[m_kx], m_data->XCategorical(), xs);
        inside = inside && axisSpan(r.top(), r.bottom(), *yv, m_kinds[m_ky], m_data->YCategorical(), ys);
        // The pending list is cleared even when the rectangle misses. queued then stays 0 and the
        // "No new cases" message follows.
        state->ClearPending();
        if (inside && m_services.Setup) {
            // The setup's X and Y rules are narrowed to the marked spans, and cases are queued
            // from the adjusted setup.
            const TOptimizationSetupObject adjusted = TasRefinementPlan::AdjustRules(
                m_services.Setup(), m_vectors, m_kx, xs, m_ky, ys, m_services.Format);
            TasResultsAccess* results = m_services.Results ? m_services.Results() : nullptr;
            QString error;
            const bool accepted = TasRefinementPlan::QueueCases(
                adjusted, m_services.Format,
                [results](const QStringList& values) {
                    bool found = false;
                    qint64 id = 0;
                    return results && results->FindCase(values, found, id) && found;
                },
                *state, queued, &error);
            // A refused queue shows the planner's error and does not ask for a run.
            if (!accepted) {
                GraphControls::Tell(m_services.Dialog, error, MessageType::Warning);
                return;
            }
        }
        if (queued == 0) {
            GraphControls::Tell(
                m_services.Dialog, QStringLiteral("No new cases generated for refinement"), MessageType::Information);
            return;
        }
    }
    // Only new cases are worth asking the main window about.
    if (queued > 0 && m_services.RequestRefinement)
        m_services.RequestRefinement();
}

// For the surface, the view's rendered Image at the asked size is used, with a screen grab when
// rendering gives a null image. For the plot, QCustomPlot renders at the asked size.
QPixmap TGraph3DFrame::ChartPixmap(const QSize& size) const
{
    if (m_stack->currentWidget() == m_surface) {
        const QImage image = m_surface->Image(size);
        if (!image.isNull())
            return QPixmap::fromImage(image);
        return m_surface->grab();
    }
    return m_chart->toPixmap(size.width(), size.height());
}

void TGraph3DFrame::Render(QPainter& painter, const QRect& target) const
{
    if (m_stack->currentWidget() != m_surface) {
        m_chart->Render(painter, target);
        return;
    }
    // The surface comes as an image: rendered at twice its size on screen
    // so that it stays sharp on paper.
    const QSize shown = m_surface->size().isEmpty() ? QSize(800, 600) : m_surface->size();
    const QPixmap picture = ChartPixmap(shown * 2);
    if (picture.isNull())
        return;
    // The picture is scaled to fit the target with its aspect kept and is anchored at the target's
    // top-left corner.
    const QSize fitted = picture.size().scaled(target.size(), Qt::KeepAspectRatio);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(QRect(target.topLeft(), fitted), picture);
    painter.restore();
}
