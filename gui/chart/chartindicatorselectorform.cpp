/*
 * A dialog that lists the local node's chart windows and the chosen chart's indicators, so the
 * user can pick a chart and one of its systems. AskQuorvanta and ShowSelector share the m_asking
 * guard and both go through showSelector, which first checks that Quorvanta runs, then shows the
 * window and waits for it to finish. Requests to read set "wanted" flags, and a single
 * readWhatIsAsked loop serves them one at a time while the controls stay disabled. Every coroutine
 * re-checks a QPointer to itself after each co_await, because the form may be deleted while it
 * waits.
 */
#include "gui/chart/chartindicatorselectorform.h"

#include "gui/chart/chartpreparation.h"
#include "gui/common/dialogplacement.h"
#include "gui/common/programfont.h"
#include "gui/common/windowsizeadjuster.h"
#include "run/optimizersession.h"
#include "threads/asyncwait.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QCoroSignal>
#include <QPointer>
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

// Works on a copy, so the caller's access keeps its null hooks; only missing hooks are filled.
TasLocalNodeAccess withClock(TasLocalNodeAccess access)
{
    if (!access.Wait)
        access.Wait = [](int ms) { return TasAsync::Sleep(ms); };
    if (!access.TickCount)
        access.TickCount = &TasOptimizerSession::TickCount;
    return access;
}

} // namespace

// m_reader is built from the filled copy in m_access, which relies on m_access being declared
// before m_reader.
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
    // Both edits are read-only: the choice changes only through list picks, SetSelectorChart or
    // SetSelectorSystem.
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
    // Checked by default, so the first indicator read of a showing asks for systems only.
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

    // Code that refills or marks the lists holds a QSignalBlocker, so only a user's pick reaches
    // chartPicked or indicatorPicked.
    connect(m_charts, &QListWidget::currentRowChanged, this, &TChartIndicatorSelectorForm::chartPicked);
    connect(m_indicatorList, &QListWidget::currentRowChanged, this, &TChartIndicatorSelectorForm::indicatorPicked);
    connect(m_indicatorList, &QListWidget::itemDoubleClicked, this, [this] { takeChoice(); });
    connect(m_systemsOnly, &QRadioButton::clicked, this, &TChartIndicatorSelectorForm::requestIndicators);
    connect(m_allIndicators, &QRadioButton::clicked, this, &TChartIndicatorSelectorForm::requestIndicators);
    connect(m_ok, &QPushButton::clicked, this, &TChartIndicatorSelectorForm::takeChoice);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A read cut off by deletion returns without endReading, so its wait cursor is restored here.
TChartIndicatorSelectorForm::~TChartIndicatorSelectorForm()
{
    if (m_busyCursor)
        QApplication::restoreOverrideCursor();
}

QCoro::Task<std::optional<TChartIndicatorSelectorForm::Choice>> TChartIndicatorSelectorForm::AskQuorvanta(
    QWidget* owner, QString chart, QString system)
{
    // A second ask while one is pending gets nothing and leaves the first undisturbed.
    if (m_asking)
        co_return std::nullopt;
    m_asking = true;
    const QPointer<TChartIndicatorSelectorForm> self(this);
    const TasChartPreparation preparation(m_access);
    const TasChartPreparation::Result prepared = co_await preparation.Prepare(chart, system);
    // Once the form is gone no member may be touched, so m_asking is left as it is.
    if (!self)
        co_return std::nullopt;
    // The selector will not show, so the guard is released here rather than after showSelector.
    if (prepared.Next == TasChartPreparation::Outcome::Stop) {
        m_asking = false;
        co_return std::nullopt;
    }
    // The form is hidden at this point, so no indicator read starts; showEvent asks for both lists
    // once it shows.
    SetSelectorChart(prepared.Chart);
    SetSelectorSystem(prepared.System);
    const bool chosen = co_await showSelector(owner);
    if (!self)
        co_return std::nullopt;
    m_asking = false;
    if (!chosen)
        co_return std::nullopt;
    co_return Choice{m_chart, m_system};
}

QCoro::Task<bool> TChartIndicatorSelectorForm::ShowSelector(QWidget* owner)
{
    if (m_asking)
        co_return false;
    m_asking = true;
    const QPointer<TChartIndicatorSelectorForm> self(this);
    const bool chosen = co_await showSelector(owner);
    // m_asking is cleared only while the form still exists.
    if (self)
        m_asking = false;
    co_return chosen;
}

QCoro::Task<bool> TChartIndicatorSelectorForm::showSelector(QWidget* owner)
{
    const QPointer<TChartIndicatorSelectorForm> self(this);
    // The owner may close during the wait, so it is held weakly and re-checked before centring.
    const QPointer<QWidget> ownerLeft(owner);
    // The wait cursor while nothing shows that the click was taken.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool running = co_await m_reader.IsQuorvantaRunning();
    QApplication::restoreOverrideCursor();
    if (!self)
        co_return false;
    if (!running) {
        if (m_access.Dialog)
            m_access.Dialog->ShowMessageDialog(
                QStringLiteral("Quorvanta not running"), MessageType::Information, MessageButton::Cancel);
        co_return false;
    }
    KeepAboveOwner(this, ownerLeft);
    if (ownerLeft) {
        // Centres the dialog on the owner: an owner centre at (800, 450) and a 560x400 dialog give
        // a top-left of (520, 250).
        const QPoint centre = ownerLeft->mapToGlobal(ownerLeft->rect().center());
        move(centre - QPoint(width() / 2, height() / 2));
    }
    setWindowModality(Qt::ApplicationModal);
    // The single instance is reused, so an Accepted result from an earlier showing must not count
    // for this one.
    setResult(QDialog::Rejected);
    show();
    // finished fires on accept and on reject alike; result() then tells which.
    co_await qCoro(this, &QDialog::finished);
    // Away from inside the signal that ended the wait.
    co_await TasAsync::NextPass();
    if (!self)
        co_return false;
    co_return result() == QDialog::Accepted;
}

void TChartIndicatorSelectorForm::SetSelectorChart(const QString& chart)
{
    m_chart = chart;
    m_chartEdit->setText(chart);
    // A hidden selector reads the chart's indicators when it shows.
    if (isVisible())
        requestIndicators();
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
    QTimer::singleShot(0, this, &TChartIndicatorSelectorForm::requestLists);
}

// The zero-delay timer may fire after the dialog was hidden again, so nothing is read then.
void TChartIndicatorSelectorForm::requestLists()
{
    if (!isVisible())
        return;
    m_chartsWanted = true;
    m_indicatorsWanted = true;
    m_announceLists = true;
    // While a read runs, its loop picks up the flags set here.
    if (!m_reading)
        readWhatIsAsked();
}

void TChartIndicatorSelectorForm::requestIndicators()
{
    m_indicatorsWanted = true;
    if (!m_reading)
        readWhatIsAsked();
}

// Charts are served before indicators: continue re-tests the charts flag first, so a chart list
// asked for mid-read is refreshed before the indicators. complete stays true only if every read in
// the run finished.
QCoro::Task<> TChartIndicatorSelectorForm::readWhatIsAsked()
{
    const QPointer<TChartIndicatorSelectorForm> self(this);
    beginReading();
    bool complete = true;
    // Each pass takes one wish; a wish comes only from the user or a new
    // showing, so the passes end.
    while (m_chartsWanted || m_indicatorsWanted) {
        if (m_chartsWanted) {
            m_chartsWanted = false;
            m_status->setText(QStringLiteral("Reading the charts of Quorvanta ..."));
            const TasChartListReader::Charts charts = co_await m_reader.ReadCharts();
            if (!self)
                co_return;
            complete = complete && charts.Complete;
            showCharts(charts);
            continue;
        }
        m_indicatorsWanted = false;
        m_status->setText(QStringLiteral("Reading the indicators of the chart ..."));
        TasChartListReader::Indicators indicators;
        // With no chart chosen, the empty list counts as complete and the node is not asked.
        indicators.Complete = true;
        if (!m_chart.isEmpty())
            indicators = co_await m_reader.ReadIndicators(m_chart, m_systemsOnly->isChecked());
        if (!self)
            co_return;
        complete = complete && indicators.Complete;
        showIndicators(std::move(indicators));
        emit IndicatorsRead();
        // A handler of IndicatorsRead may delete the form.
        if (!self)
            co_return;
    }
    endReading(complete);
    // Cleared before ReadingEnded, so a handler that calls requestLists again keeps its own
    // announcement for the next run.
    const bool announce = m_announceLists;
    m_announceLists = false;
    emit ReadingEnded();
    if (announce && self)
        emit ListsRead();
}

void TChartIndicatorSelectorForm::showCharts(const TasChartListReader::Charts& charts)
{
    {
        // Refilling would move the current row and trigger chartPicked, which would replace the
        // chosen chart.
        const QSignalBlocker blocker(m_charts);
        m_charts->clear();
        m_charts->addItems(charts.Names);
    }
    markChosenChart();
}

void TChartIndicatorSelectorForm::showIndicators(TasChartListReader::Indicators indicators)
{
    m_indicators = std::move(indicators.List);
    {
        const QSignalBlocker blocker(m_indicatorList);
        m_indicatorList->clear();
        m_indicatorList->addItems(m_indicators.ListedNames());
    }
    // The system must be one of the chart's: a system kept from another
    // chart would make a pair that does not exist. The only system of a
    // chart is taken; among several the user picks. A list Quorvanta did
    // not finish cannot tell, and leaves the choice alone.
    if (indicators.Complete && !m_chart.isEmpty()) {
        // Distinct system texts in listed order: rows "[1] A", "[1] A", "[2] B" give ["[1] A",
        // "[2] B"]. With a kept system "[3] C", two choices remain, so the system is cleared; with
        // only "[1] A" listed, it would be taken.
        QStringList systems;
        for (int row = 0; row < m_indicators.ListedCount(); ++row) {
            const QString system = m_indicators.SystemTextOfListed(row);
            if (!system.isEmpty() && !systems.contains(system))
                systems.append(system);
        }
        if (!systems.contains(m_system)) {
            m_system = systems.size() == 1 ? systems.first() : QString();
            m_systemEdit->setText(m_system);
        }
    }
    markChosenSystem();
    updateOk();
}

void TChartIndicatorSelectorForm::updateOk()
{
    // Disabled during a read, so a half-read list cannot be accepted.
    m_ok->setEnabled(!m_reading && !m_chartEdit->text().isEmpty() && !m_systemEdit->text().isEmpty());
}

void TChartIndicatorSelectorForm::beginReading()
{
    m_reading = true;
    m_charts->setEnabled(false);
    m_indicatorList->setEnabled(false);
    m_systemsOnly->setEnabled(false);
    m_allIndicators->setEnabled(false);
    m_ok->setEnabled(false);
    // Qt stacks override cursors, so the flag keeps a single one in place however many reads begin
    // before one ends.
    if (!m_busyCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
}

void TChartIndicatorSelectorForm::endReading(bool complete)
{
    m_reading = false;
    m_charts->setEnabled(true);
    m_indicatorList->setEnabled(true);
    m_systemsOnly->setEnabled(true);
    m_allIndicators->setEnabled(true);
    updateOk();
    m_status->setText(complete ? QString() : QStringLiteral("Quorvanta did not answer: the lists may be incomplete."));
    if (m_busyCursor) {
        QApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

void TChartIndicatorSelectorForm::chartPicked(int row)
{
    // Row -1 comes when the list has no current item.
    if (row < 0 || m_reading)
        return;
    // The chosen system stays when the chart holds it too (copies of one
    // chart); otherwise the chart's own is taken once its list is read.
    SetSelectorChart(m_charts->item(row)->text());
}

void TChartIndicatorSelectorForm::indicatorPicked(int row)
{
    const QString system = m_indicators.SystemTextOfListed(row);
    // A row with no system text does not replace the chosen system.
    if (system.isEmpty())
        return;
    m_system = system;
    m_systemEdit->setText(system);
    updateOk();
}

void TChartIndicatorSelectorForm::takeChoice()
{
    // The edits hold the final choice, including a system that was cleared or taken automatically.
    m_chart = m_chartEdit->text();
    m_system = m_systemEdit->text();
    accept();
}

void TChartIndicatorSelectorForm::markChosenChart()
{
    const QSignalBlocker blocker(m_charts);
    const QList<QListWidgetItem*> found = m_charts->findItems(m_chart, Qt::MatchExactly);
    // A chart not in the list clears the current row instead of leaving a stale one.
    m_charts->setCurrentItem(found.isEmpty() ? nullptr : found.first());
}

void TChartIndicatorSelectorForm::markChosenSystem()
{
    const QSignalBlocker blocker(m_indicatorList);
    int current = -1;
    // The last matching row wins; with no match, row -1 clears the current row.
    for (int row = 0; row < m_indicators.ListedCount(); ++row) {
        if (m_indicators.SystemTextOfListed(row) == m_system)
            current = row;
    }
    m_indicatorList->setCurrentRow(current);
}
