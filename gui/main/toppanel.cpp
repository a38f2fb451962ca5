/*
 * Builds the run panel: progress and speed bars, value panels, a CPU slider with its label, and
 * Start and Suspend buttons on a two-row grid. Moving the slider by hand updates the label and
 * emits CpuLevelChanged. ShowCpuLevel sets the slider silently, so a level pushed in from outside
 * is not echoed back. ShowProgress writes one TasProgressFigures into the controls and switches
 * the speed bar's range depending on whether a run is shown.
 */
#include "gui/main/toppanel.h"

#include "app/cpulevel.h"
#include "gui/common/valuepanel.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// TotalBar values are clamped to 0..10000, so one step of the bar is a hundredth of a percent.
constexpr int TotalBarMaximum = 10000;
// The speed bar's range until a run shows its speed.
constexpr int SpeedBarDesignMaximum = 100;
// This range applies while the Progress text is non-empty, so a SpeedBar of 450 then shows as 300,
// a full bar.
constexpr int SpeedBarRunMaximum = 300;

// Each bar starts at 0 with no text and a fixed height of 14 pixels, under the given object name.
QProgressBar* bar(const QString& name, int maximum)
{
    auto* b = new QProgressBar;
    b->setObjectName(name);
    b->setRange(0, maximum);
    b->setValue(0);
    b->setTextVisible(false);
    b->setFixedHeight(14);
    return b;
}

} // namespace

TasTopPanel::TasTopPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_Top"));
    m_totalCases = bar(QStringLiteral("PB_TotalCases"), TotalBarMaximum);
    m_speed = bar(QStringLiteral("PB_Speed"), SpeedBarDesignMaximum);
    QPalette green = m_speed->palette();
    green.setColor(QPalette::Highlight, QColor(0, 255, 0));
    m_speed->setPalette(green);

    m_progress = new TasValuePanel(QStringLiteral("ST_Progress"));
    m_completion = new TasValuePanel(QStringLiteral("ST_completion_time"));
    m_percent = new TasValuePanel(QStringLiteral("ST_PctCompletion"));
    m_speedValue = new TasValuePanel(QStringLiteral("ST_SpeedValue"));
    // Cases given up without a result, apart from the done ones; shown once
    // there are any.
    m_lost = new TasValuePanel(QStringLiteral("ST_LostCases"));
    m_lost->setToolTip(QStringLiteral("Cases that failed twice and have no result"));
    m_lost->setMinimumWidth(70);
    m_lost->hide();
    m_progress->setMinimumWidth(120);
    m_completion->setMinimumWidth(150);
    for (TasValuePanel* panel : {m_percent, m_speedValue})
        panel->setMinimumWidth(80);

    auto* ettc = new QLabel(QStringLiteral("ETTC"));
    ettc->setObjectName(QStringLiteral("Label_ETTC"));
    ettc->setToolTip(QStringLiteral("Expected Time Til Completion"));
    auto* cases = new QLabel(QStringLiteral("Cases"));
    auto* cpuCaption = new QLabel(QStringLiteral("CPU Usage"));
    m_cpuLabel = new QLabel(QStringLiteral("N/A"));
    m_cpuLabel->setObjectName(QStringLiteral("Label_CPUUsage"));
    m_cpuLabel->setMinimumWidth(32);
    m_cpuLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_cpu = new QSlider(Qt::Horizontal);
    m_cpu->setObjectName(QStringLiteral("TB_CPU"));
    // Positions run from 0 to CpuLevel::Maximum in steps of one, so each arrow or page key moves
    // exactly one level.
    m_cpu->setRange(0, CpuLevel::Maximum);
    m_cpu->setSingleStep(1);
    m_cpu->setPageStep(1);
    m_cpu->setTickInterval(1);
    m_cpu->setTickPosition(QSlider::TicksBelow);
    m_cpu->setMinimumWidth(120);

    m_start = new QPushButton(QStringLiteral("Start"));
    m_start->setObjectName(QStringLiteral("Button_Start"));
    m_resume = new QPushButton(QStringLiteral("Suspend"));
    m_resume->setObjectName(QStringLiteral("Button_Resume"));
    for (QPushButton* b : {m_start, m_resume}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(80);
    }

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(cases, 0, 0);
    grid->addWidget(m_totalCases, 0, 1);
    grid->addWidget(m_progress, 0, 2);
    grid->addWidget(ettc, 0, 3, Qt::AlignRight);
    grid->addWidget(m_completion, 0, 4);
    grid->addWidget(m_speed, 1, 1);
    grid->addWidget(m_percent, 1, 2);
    grid->addWidget(m_lost, 1, 3);
    grid->addWidget(m_speedValue, 1, 4);
    grid->addWidget(cpuCaption, 0, 5);
    grid->addWidget(m_cpuLabel, 0, 6);
    grid->addWidget(m_cpu, 1, 5, 1, 2);
    grid->addWidget(m_start, 0, 7);
    grid->addWidget(m_resume, 1, 7);
    // Column 1, which holds both bars, takes all the spare width.
    grid->setColumnStretch(1, 1);

    connect(m_cpu, &QSlider::valueChanged, this, [this](int position) {
        m_cpuLabel->setText(CpuLevel::LabelText(position));
        emit CpuLevelChanged(position);
    });
}

void TasTopPanel::ShowCpuLevel(int position)
{
    // The blocker stops valueChanged, so neither the label update in the lambda nor
    // CpuLevelChanged runs. The label is set below from value(), which setValue has clamped, so a
    // position of -3 shows level 0.
    const QSignalBlocker quiet(m_cpu);
    m_cpu->setValue(position);
    m_cpuLabel->setText(CpuLevel::LabelText(m_cpu->value()));
}

void TasTopPanel::ShowProgress(const TasProgressFigures& figures)
{
    m_totalCases->setValue(qBound(0, figures.TotalBar, TotalBarMaximum));
    // An empty Progress text counts as no run, and the bar falls back to the 0..100 range.
    const bool running = !figures.Progress.isEmpty();
    m_speed->setMaximum(running ? SpeedBarRunMaximum : SpeedBarDesignMaximum);
    // The value is clamped against the maximum just chosen, so a SpeedBar of 150 fills the
    // design-range bar but only half of the run-range bar.
    m_speed->setValue(qBound(0, figures.SpeedBar, m_speed->maximum()));
    m_progress->setText(figures.Progress);
    m_percent->setText(figures.Percent);
    m_speedValue->setText(figures.Speed);
    m_lost->setText(figures.Lost);
    m_lost->setVisible(!figures.Lost.isEmpty());
    // Without CompletionShown, the completion panel keeps its previous text.
    if (figures.CompletionShown)
        m_completion->setText(figures.Completion);
}
