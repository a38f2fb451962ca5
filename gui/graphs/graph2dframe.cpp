/*
 * Builds the 2D graph panel. The top has choices for query, X rule, Y column and repeat,
 * Line/Scatter/Combined style buttons, an Update button and counters; a TasGraphPlot sits below.
 * RefreshChoices refills the combos from the services and applies a pending saved setting once,
 * and current() reads the controls back into TasGraphSettings. DrawGraph runs only on Update. It
 * reads the chosen view through TasGraph2DData, keeps the points, categories, kind and names it
 * drew, then plots them. Tooltips and double-click activation go through pointAt over those kept
 * points, so they describe what was drawn, not what the controls show now.
 */
#include "gui/graphs/graph2dframe.h"

#include "gui/graphs/graphcontrols.h"
#include "gui/graphs/graphdrawing.h"
#include "gui/graphs/graphplot.h"
#include "results/resultsdatabase.h"
#include "ui/messagedialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TGraph2DFrame::TGraph2DFrame(TasGraphServices services, QWidget* parent)
    : TGraphFrame(std::move(services), false, QStringLiteral("2DPlot"), parent)
{
    setObjectName(QStringLiteral("Graph2DFrame1"));
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("Panel_2DPlot_Top"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(6, 6, 6, 2);
    // The query choice sits first. X, Y and the repeat choice follow at columns 2, 4 and 6 of row
    // 0.
    addQueryChoice(grid);
    m_x = GraphControls::AddChoice(grid, 0, 2, QStringLiteral("CB_2DPlot_X"), QStringLiteral("X"));
    m_y = GraphControls::AddChoice(grid, 0, 4, QStringLiteral("CB_2DPlot_Y"), QStringLiteral("Y"));
    addRepeatChoice(grid, 6, QStringLiteral("Y"));

    m_line = new QRadioButton(QStringLiteral("Line"));
    m_line->setObjectName(QStringLiteral("RB_2DPlot_Line"));
    m_scatter = new QRadioButton(QStringLiteral("Scatter"));
    m_scatter->setObjectName(QStringLiteral("RB_2DPlot_Scatter"));
    m_combined = new QRadioButton(QStringLiteral("Combined"));
    m_combined->setObjectName(QStringLiteral("RB_2DPlot_Combined"));
    grid->addWidget(styleGroup({m_line, m_scatter, m_combined}), 1, 0, 1, 4);
    m_update = new QPushButton(QStringLiteral("Update"));
    m_update->setObjectName(QStringLiteral("Button_2DPlot_Update"));
    connect(m_update, &QPushButton::clicked, this, &TGraph2DFrame::DrawGraph);
    grid->addWidget(m_update, 1, 4, 1, 2, Qt::AlignLeft);

    auto* counters = new QHBoxLayout;
    counters->addLayout(this->counters());
    counters->addStretch();
    grid->addLayout(counters, 1, 6, 1, 3);
    // Column 8 takes all spare width, which keeps the controls packed to the left.
    grid->setColumnStretch(8, 1);

    m_chart = new TasGraphPlot;
    m_chart->setObjectName(QStringLiteral("Chart_2DPlot"));
    m_chart->setBackground(Qt::white);
    m_chart->legend->setVisible(false);
    // The plot calls these hooks with the mouse position in axis coordinates; pointAt turns it
    // into pixels.
    m_chart->Describe = [this](QPointF at) { return describe(at); };
    m_chart->ReportError
        = [this](const QString& error) { GraphControls::Tell(m_services.Dialog, error, MessageType::Warning); };
    m_chart->Activate = [this](QPointF at) {
        const TasGraph2DPoint* p = pointAt(at);
        // Only a found point with a non-negative Id is activated, and only when the services
        // provide ActivateCase.
        if (p && p->Id >= 0 && m_services.ActivateCase)
            m_services.ActivateCase(QString::number(p->Id));
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(m_chart, 1);
    // styleChanged runs once here, after all controls exist.
    styleChanged();
}

// Line is the fallback whenever neither Scatter nor Combined is checked.
int TGraph2DFrame::styleCode() const
{
    if (m_scatter->isChecked())
        return TasGraphSettings::Scatter2D;
    if (m_combined->isChecked())
        return TasGraphSettings::Combined2D;
    return TasGraphSettings::Line2D;
}

void TGraph2DFrame::setStyleCode(int code)
{
    // The code is normalised first. Anything that is neither Scatter2D nor Combined2D then checks
    // Line, so exactly one button ends up checked.
    const int style = TasGraphSettings(false).NormalStyle(code);
    (style == TasGraphSettings::Scatter2D ? m_scatter : style == TasGraphSettings::Combined2D ? m_combined : m_line)
        ->setChecked(true);
}

void TGraph2DFrame::RefreshChoices()
{
    GraphControls::Refill(m_x, TasGraphChoices::RuleItems(m_services.RuleAliases ? m_services.RuleAliases() : QStringList()));
    GraphControls::Refill(m_y, m_services.VisibleColumns ? m_services.VisibleColumns() : QStringList());
    // After a refill with no repeat mode selected, the first entry is chosen.
    if (m_repeat->currentIndex() < 0)
        m_repeat->setCurrentIndex(0);
    refreshQueries();
    // A pending saved setting is applied after every combo is filled, because SelectText can only
    // find texts that are already listed. Take consumes it, so it applies once.
    if (m_saved.IsPending()) {
        const TasGraphSettings s = m_saved.Take();
        GraphControls::SelectText(m_query, s.SelectedQuery);
        setStyleCode(s.Style);
        GraphControls::SelectText(m_x, s.XField);
        GraphControls::SelectText(m_y, s.YField);
        GraphControls::SelectText(m_repeat, s.Repeat);
    }
    // Run again after a restore, since setStyleCode may have switched the checked style button.
    styleChanged();
}

TasGraphSettings TGraph2DFrame::current() const
{
    TasGraphSettings s(false);
    s.SelectedQuery = m_query->currentText();
    s.Style = styleCode();
    s.XField = m_x->currentText();
    s.YField = m_y->currentText();
    s.Repeat = m_repeat->currentText();
    return s;
}

void TGraph2DFrame::ResetSettings()
{
    // The drawn points are cleared too. Tooltips and activation then find nothing until the next
    // Update.
    m_saved = TasGraphSettings(false);
    m_chart->clearGraphs();
    m_chart->replot();
    m_linePoints.clear();
    m_scatterPoints.clear();
}

void TGraph2DFrame::DrawGraph()
{
    TasResultsDatabase* database = nullptr;
    TasGraphServices::View view;
    if (!viewToDraw(database, view))
        return;
    // Read takes the rule as a 1-based number, so the combo index is shifted by one. With no X
    // chosen the index is -1, k is 0 and nothing is drawn.
    const int k = m_x->currentIndex() + 1;
    if (k < 1)
        return;
    const QVector<int> kinds = m_services.RuleKinds ? m_services.RuleKinds() : QVector<int>();
    // kinds is 0-based, so rule k uses kinds[k-1]. A missing entry, for example with no RuleKinds
    // service, falls back to otString.
    m_xKind = kinds.value(k - 1, otString);
    m_xName = m_x->currentText();
    m_yName = m_y->currentText();
    // Combined leaves both Line and Scatter unchecked, so both flags come out true. Line gives
    // line only, and Scatter gives scatter only.
    const bool line = !m_scatter->isChecked();
    const bool scatter = !m_line->isChecked();

    m_chart->clearGraphs();
    m_linePoints.clear();
    m_scatterPoints.clear();
    // An unselected repeat combo (-1) is clamped to mode 0.
    TasGraph2DData data(m_xKind, TasRepeatMode(std::max(0, m_repeat->currentIndex())), line, scatter, m_services.Format);
    QString error;
    const TasGraphRowWalk::Outcome outcome = data.Read(*database, view.Sql, k, m_yName, &error);
    showViewCounts(view);
    // A read that did not finish shows a plot-set count of 0.
    m_plotSet->setText(GraphControls::CountText(outcome == TasGraphRowWalk::Outcome::Done ? data.PlotSet() : 0));
    // The old graphs and point lists were cleared above, so a failure leaves an empty chart and
    // tooltips that find nothing.
    if (outcome != TasGraphRowWalk::Outcome::Done) {
        m_chart->replot();
        GraphControls::Tell(
            m_services.Dialog, GraphControls::ReadFailureText(outcome, m_yName, error), MessageType::Warning);
        return;
    }
    m_categories = data.Categories();
    m_dateTime = data.IsDateTime();
    m_linePoints = data.LinePoints();
    m_scatterPoints = data.ScatterPoints();
    // Date/time X values are drawn through DayToAxis. pointAt converts the same way, so hit tests
    // line up with the drawing.
    auto axisX = [this](double x) { return m_dateTime ? GraphDrawing::DayToAxis(x) : x; };

    if (scatter) {
        QVector<double> xs, ys;
        QVector<int> greens;
        xs.reserve(m_scatterPoints.size());
        ys.reserve(m_scatterPoints.size());
        greens.reserve(m_scatterPoints.size());
        for (const TasGraph2DPoint& p : std::as_const(m_scatterPoints)) {
            xs.append(axisX(p.X));
            ys.append(p.Y);
            greens.append(p.Green);
        }
        // Each scatter point's Green value goes to the ramp colouring; 6 is the marker size.
        GraphDrawing::AddRampScatter(m_chart, xs, ys, greens, 6);
    }
    if (line) {
        QVector<double> xs, ys;
        for (const TasGraph2DPoint& p : std::as_const(m_linePoints)) {
            xs.append(axisX(p.X));
            ys.append(p.Y);
        }
        QCPGraph* graph = m_chart->addGraph();
        graph->setPen(QPen(GraphDrawing::DefaultColour(), 2));
        // Circle markers are used only under 200 points, so a dense line does not turn into a band
        // of circles.
        if (xs.size() < 200)
            graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
        // The last argument declares the keys already in X order, so QCustomPlot does not sort
        // them.
        graph->setData(xs, ys, true);
    }
    // Category labels take precedence over date ticks, and date ticks over plain numeric ticks.
    if (!m_categories.isEmpty())
        GraphDrawing::SetLabelTicks(m_chart->xAxis, m_categories);
    else if (m_dateTime)
        GraphDrawing::SetDayTicks(m_chart->xAxis, m_xKind);
    else
        GraphDrawing::SetNumberTicks(m_chart->xAxis);
    m_chart->xAxis->setLabel(m_xName);
    m_chart->yAxis->setLabel(m_yName);
    m_chart->rescaleAxes();
    // Room around the points so that the first and last are not cut.
    for (QCPAxis* axis : {m_chart->xAxis, m_chart->yAxis}) {
        const QCPRange r = axis->range();
        // Pads each axis by 5% of its span. A zero-width range, for example when every X is 3,
        // falls back to 1 on each side and gives 2 to 4.
        const double pad = r.size() > 0 ? r.size() * 0.05 : 1.0;
        axis->setRange(r.lower - pad, r.upper + pad);
    }
    // The padded ranges are stored so the plot can restore this view later.
    m_chart->RememberRanges();
    m_chart->replot();
}

// Finds the drawn point nearest the mouse within 8 pixels. The search works in pixels, so the
// radius holds at any zoom. Distances stay squared, which is why the limit is 64. The comparison
// is strict, so on a tie the first point found wins, and line points are searched before scatter
// points. The pointer refers into m_linePoints or m_scatterPoints and is valid only until the next
// draw or reset.
const TasGraph2DPoint* TGraph2DFrame::pointAt(QPointF at) const
{
    // The nearest point within a few pixels.
    const double px = m_chart->xAxis->coordToPixel(at.x());
    const double py = m_chart->yAxis->coordToPixel(at.y());
    const TasGraph2DPoint* best = nullptr;
    double bestDistance = 8.0 * 8.0;
    auto consider = [&](const QVector<TasGraph2DPoint>& points) {
        for (const TasGraph2DPoint& p : points) {
            const double x = m_dateTime ? GraphDrawing::DayToAxis(p.X) : p.X;
            const double dx = m_chart->xAxis->coordToPixel(x) - px;
            const double dy = m_chart->yAxis->coordToPixel(p.Y) - py;
            const double d = dx * dx + dy * dy;
            if (d < bestDistance) {
                bestDistance = d;
                best = &p;
            }
        }
    };
    consider(m_linePoints);
    consider(m_scatterPoints);
    return best;
}

QString TGraph2DFrame::describe(QPointF at) const
{
    const TasGraph2DPoint* p = pointAt(at);
    if (!p)
        return {};
    QString x;
    // The point's own label, as for a category X, takes precedence over formatting X by the rule's
    // kind.
    if (!p->Label.isEmpty())
        x = p->Label;
    else
        x = m_services.Format.NumberToDisplay(p->X, m_xKind);
    // The first arg fills %1 to %4 with strings. The second, separate call fills %5 with the row
    // count.
    return QStringLiteral("%1 = %2\n%3 = %4\nRows: %5")
        .arg(m_xName, x, m_yName, m_services.Format.RealToDisplay(p->Y))
        .arg(p->Rows);
}

void TGraph2DFrame::Render(QPainter& painter, const QRect& target) const
{
    // The chart's own Render handles printing; the 2D frame has no other view to choose.
    m_chart->Render(painter, target);
}
