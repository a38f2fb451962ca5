#include "gui/chart/chartindicatorselectorform.h"

#include "gui/chart/chartpreparation.h"
#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "run/optimizersession.h"
#include "threads/asyncwait.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The wait cursor while the window cannot answer, before it shows.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

TasLocalNodeAccess withClock(TasLocalNodeAccess access)
{
    if (!access.Wait)
        access.Wait = [](int ms) { return TasAsync::Sleep(ms); };
    if (!access.TickCount)
        access.TickCount = &TasOptimizerSession::TickCount;
    return access;
}

} // namespace

TChartIndicatorSelectorForm::TChartIndicatorSelectorForm(const TasLocalNodeAccess& access, QWidget* parent)
    : QDialog(parent)
    , m_access(withClock(access))
    , m_reader(m_access)
{
    setObjectName(QStringLiteral("TChartIndicatorSelectorForm"));
    setWindowTitle(QStringLiteral("Select Quorvanta Chart / System"));
    setFont(ProgramFont::Standard());
    buildControls();
    ScaleWindow(this);
}

void TChartIndicatorSelectorForm::buildControls()
{
    m_chartEdit = new QLineEdit(this);
    m_chartEdit->setObjectName(QStringLiteral("Edit_Chart"));
    m_chartEdit->setReadOnly(true);
    m_systemEdit = new QLineEdit(this);
    m_systemEdit->setObjectName(QStringLiteral("Edit_Indicator"));
    m_systemEdit->setReadOnly(true);

    auto* choice = new QGridLayout;
    auto* chartLabel = new QLabel(QStringLiteral("Chart"), this);
    chartLabel->setBuddy(m_chartEdit);
    auto* systemLabel = new QLabel(QStringLiteral("System"), this);
    systemLabel->setBuddy(m_systemEdit);
    choice->addWidget(chartLabel, 0, 0);
    choice->addWidget(m_chartEdit, 0, 1);
    choice->addWidget(systemLabel, 1, 0);
    choice->addWidget(m_systemEdit, 1, 1);

    m_charts = new QListWidget(this);
    m_charts->setObjectName(QStringLiteral("LB_Charts"));
    m_indicatorList = new QListWidget(this);
    m_indicatorList->setObjectName(QStringLiteral("LB_Indicators"));
    auto* chartsLabel = new QLabel(QStringLiteral("Available Charts"), this);
    chartsLabel->setBuddy(m_charts);
    auto* indicatorsLabel = new QLabel(QStringLiteral("Systems In Chart Selection"), this);
    indicatorsLabel->setBuddy(m_indicatorList);

    m_systemsOnly = new QRadioButton(QStringLiteral("Systems Only"), this);
    m_systemsOnly->setObjectName(QStringLiteral("RB_ShowSystemsOnly"));
    m_systemsOnly->setChecked(true);
    m_allIndicators = new QRadioButton(QStringLiteral("All Indicators"), this);
    m_allIndicators->setObjectName(QStringLiteral("RB_ShowAllIndicators"));
    auto* filter = new QHBoxLayout;
    filter->addWidget(m_systemsOnly);
    filter->addWidget(m_allIndicators);
    filter->addStretch();

    auto* lists = new QGridLayout;
    lists->addWidget(chartsLabel, 0, 0);
    lists->addWidget(indicatorsLabel, 0, 1);
    lists->addWidget(m_charts, 1, 0);
    lists->addWidget(m_indicatorList, 1, 1);
    lists->addLayout(filter, 2, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("Label_Status"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("BB_OK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("BB_Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addSpacing(6);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    resize(560, 400);

    connect(m_charts, &QListWidget::currentRowChanged, this, &TChartIndicatorSelectorForm::chartPicked);
    connect(m_indicatorList, &QListWidget::currentRowChanged, this, &TChartIndicatorSelectorForm::indicatorPicked);
    connect(m_indicatorList, &QListWidget::itemDoubleClicked, this, [this] { takeChoice(); });
    connect(m_systemsOnly, &QRadioButton::clicked, this, &TChartIndicatorSelectorForm::fillIndicators);
    connect(m_allIndicators, &QRadioButton::clicked, this, &TChartIndicatorSelectorForm::fillIndicators);
    connect(m_ok, &QPushButton::clicked, this, &TChartIndicatorSelectorForm::takeChoice);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TChartIndicatorSelectorForm::AskQuorvanta(QWidget* owner, QString& chart, QString& system)
{
    QString typedChart = chart;
    QString typedSystem = system;
    if (TasChartPreparation(m_access).Prepare(typedChart, typedSystem) == TasChartPreparation::Outcome::Stop)
        return false;
    SetSelectorChart(typedChart);
    SetSelectorSystem(typedSystem);
    if (!ShowSelector(owner))
        return false;
    chart = m_chart;
    system = m_system;
    return true;
}

bool TChartIndicatorSelectorForm::ShowSelector(QWidget* owner)
{
    bool running = false;
    {
        const BusyCursor busy;
        running = m_reader.IsQuorvantaRunning();
    }
    if (!running) {
        if (m_access.Dialog)
            m_access.Dialog->ShowMessageDialog(
                QStringLiteral("Quorvanta not running"), MessageType::Information, MessageButton::Cancel);
        return false;
    }
    KeepAboveOwner(this, owner);
    if (owner) {
        const QPoint centre = owner->mapToGlobal(owner->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    return exec() == QDialog::Accepted;
}

void TChartIndicatorSelectorForm::SetSelectorChart(const QString& chart)
{
    m_chart = chart;
    m_chartEdit->setText(chart);
    // A hidden selector reads the chart's indicators when it shows.
    if (isVisible())
        fillIndicators();
}

void TChartIndicatorSelectorForm::SetSelectorSystem(const QString& system)
{
    m_system = system;
    m_systemEdit->setText(system);
    markChosenSystem();
}

void TChartIndicatorSelectorForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Read once the window is on the screen, so that its busy state shows.
    QTimer::singleShot(0, this, &TChartIndicatorSelectorForm::fillLists);
}

void TChartIndicatorSelectorForm::fillLists()
{
    if (!isVisible())
        return;
    fillCharts();
    fillIndicators();
    emit ListsRead();
}

void TChartIndicatorSelectorForm::fillCharts()
{
    beginReading(QStringLiteral("Reading the charts of Quorvanta ..."));
    QStringList names;
    const bool complete = m_reader.ReadCharts(names);
    {
        const QSignalBlocker blocker(m_charts);
        m_charts->clear();
        m_charts->addItems(names);
    }
    markChosenChart();
    endReading(complete);
}

void TChartIndicatorSelectorForm::fillIndicators()
{
    beginReading(QStringLiteral("Reading the indicators of the chart ..."));
    bool complete = true;
    if (m_chart.isEmpty())
        m_indicators.Clear();
    else
        complete = m_reader.ReadIndicators(m_chart, m_systemsOnly->isChecked(), m_indicators);
    {
        const QSignalBlocker blocker(m_indicatorList);
        m_indicatorList->clear();
        m_indicatorList->addItems(m_indicators.ListedNames());
    }
    markChosenSystem();
    endReading(complete);
    emit IndicatorsRead();
}

void TChartIndicatorSelectorForm::beginReading(const QString& text)
{
    m_reading = true;
    m_charts->setEnabled(false);
    m_indicatorList->setEnabled(false);
    m_ok->setEnabled(false);
    m_status->setText(text);
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
    // The reading blocks this thread: paint the busy state first.
    if (isVisible())
        repaint();
}

void TChartIndicatorSelectorForm::endReading(bool complete)
{
    m_reading = false;
    m_charts->setEnabled(true);
    m_indicatorList->setEnabled(true);
    m_ok->setEnabled(true);
    m_status->setText(complete ? QString() : QStringLiteral("Quorvanta did not answer: the lists may be incomplete."));
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

void TChartIndicatorSelectorForm::chartPicked(int row)
{
    if (row < 0 || m_reading)
        return;
    // The chosen system stays, as the user may be comparing copies of one
    // chart that hold the same system.
    SetSelectorChart(m_charts->item(row)->text());
}

void TChartIndicatorSelectorForm::indicatorPicked(int row)
{
    const QString system = m_indicators.SystemTextOfListed(row);
    if (system.isEmpty())
        return;
    m_system = system;
    m_systemEdit->setText(system);
}

void TChartIndicatorSelectorForm::takeChoice()
{
    m_chart = m_chartEdit->text();
    m_system = m_systemEdit->text();
    accept();
}

void TChartIndicatorSelectorForm::markChosenChart()
{
    const QSignalBlocker blocker(m_charts);
    const QList<QListWidgetItem*> found = m_charts->findItems(m_chart, Qt::MatchExactly);
    m_charts->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

void TChartIndicatorSelectorForm::markChosenSystem()
{
    const QSignalBlocker blocker(m_indicatorList);
    int current = -1;
    for (int row = 0; row < m_indicators.ListedCount(); ++row) {
        if (m_indicators.SystemTextOfListed(row) == m_system)
            current = row;
    }
    m_indicatorList->setCurrentRow(current);
}
