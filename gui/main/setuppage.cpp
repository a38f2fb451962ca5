/*
 * Builds the Setup tab: six group boxes in two columns inside a scroll area, holding the source
 * fields, the strategy choice with its sample and Smart Search fields, option check boxes, and the
 * time range, walk-forward and tick-precise choices. Apply writes a setup object into the widgets
 * and Capture reads them back, with SetupFields doing the number, coverage and date conversions.
 * Each radio group's button index is the setup's code for that choice. UpdateEnabling runs after
 * Apply and on every radio click and enables only the fields the chosen options use. EntryProblem
 * names the first entry the user must correct; button clicks in the source group are passed on as
 * the page's signals.
 */
#include "gui/main/setuppage.h"

#include "engine/setupcheck.h"

#include "gui/main/setupfields.h"
#include "gui/results/strategymenu.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A fixed horizontal size keeps labels at their text width, so the fields beside them take the
// spare room.
QLabel* label(const QString& text, QWidget* parent = nullptr)
{
    auto* l = new QLabel(text, parent);
    l->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    return l;
}

// An empty hint leaves the button without a tool tip; autoDefault is off so Enter never presses
// it.
QPushButton* button(const QString& name, const QString& text, const QString& hint = {})
{
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

QGroupBox* group(const QString& name, const QString& title)
{
    auto* box = new QGroupBox(title);
    box->setObjectName(name);
    return box;
}

// A row of widgets, pushed to the left.
QHBoxLayout* row(std::initializer_list<QWidget*> widgets)
{
    auto* layout = new QHBoxLayout;
    layout->setSpacing(6);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The trailing stretch keeps the widgets at their own widths, packed to the left.
    layout->addStretch(1);
    return layout;
}

} // namespace

TasSetupPage::TasSetupPage(const QLocale& locale, QWidget* parent)
    : QWidget(parent)
    , m_locale(locale)
{
    auto* content = new QWidget;
    auto* columns = new QHBoxLayout(content);
    columns->setContentsMargins(6, 6, 6, 6);
    auto* left = new QVBoxLayout;
    // The group builders fill the radio lists and control lists, so they must run before the
    // connections and checks below.
    left->addWidget(createSourceGroup());
    left->addWidget(createStrategyGroup());
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(createOptionsGroup());
    right->addWidget(createTimeRangeGroup());
    right->addWidget(createWalkForwardGroup());
    right->addWidget(createTickPreciseGroup());
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);

    // At the window's minimum size nothing is cut off: the tab scrolls.
    auto* scroll = new QScrollArea;
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    // Clicks, not toggles, drive the enabling; setChecked from code emits no click, which is why
    // Apply calls UpdateEnabling itself.
    for (const QList<QRadioButton*>* group : {&m_strategy, &m_timeRange, &m_walkForward, &m_tickPrecise}) {
        for (QRadioButton* button : *group)
            connect(button, &QRadioButton::clicked, this, &TasSetupPage::UpdateEnabling);
    }
    // first() needs each list to be non-empty, which the builders above ensure; a checked button
    // also gives chosen() a real choice before Apply runs.
    m_strategy.first()->setChecked(true);
    m_timeRange.first()->setChecked(true);
    m_walkForward.first()->setChecked(true);
    m_tickPrecise.first()->setChecked(true);
    // The widgets start from a default setup; the strategy name set next overrides whatever name
    // that setup held.
    Apply(TOptimizationSetupObject());
    m_strategyMenu->SetStrategyName(QLatin1String(TasStrategyMenu::DefaultStrategy));
}

QRadioButton* TasSetupPage::radio(const QString& name, const QString& text)
{
    auto* r = new QRadioButton(text);
    r->setObjectName(name);
    return r;
}

// Any text can be typed, since no validator is set; Capture falls back to defaults and
// EntryProblem reports text that is no number.
QLineEdit* TasSetupPage::numberEdit(const QString& name, int width)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    edit->setAlignment(Qt::AlignRight);
    return edit;
}

QDateEdit* TasSetupPage::dateEdit(const QString& name)
{
    auto* edit = new QDateEdit;
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    // A short format such as "dd.MM.yy" becomes "dd.MM.yyyy" below.
    QString format = m_locale.dateFormat(QLocale::ShortFormat);
    // Always four digits for the year, as in the rules grid.
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QStringLiteral("yy"), QStringLiteral("yyyy"));
    edit->setDisplayFormat(format);
    // No date before DateTime::Epoch() can be picked.
    edit->setMinimumDate(DateTime::Epoch());
    return edit;
}

QCheckBox* TasSetupPage::checkBox(const QString& name, const QString& text)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
}

// The page does not act on these buttons itself: each click is re-emitted as one of its signals
// for the owner to handle.
QWidget* TasSetupPage::createSourceGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_Source"), QStringLiteral("Source"));
    auto* grid = new QGridLayout(box);
    m_chart = new QLineEdit;
    m_chart->setObjectName(QStringLiteral("Edit_Chart"));
    m_system = new QLineEdit;
    m_system->setObjectName(QStringLiteral("Edit_System"));
    QPushButton* ask = button(QStringLiteral("Button_AskQuorvanta"), QStringLiteral("..."),
                              QStringLiteral("Select chart and system in Quorvanta"));
    ask->setFixedWidth(32);
    m_snapshotStatus = new QLabel(QStringLiteral("No snapshot"));
    m_snapshotStatus->setObjectName(QStringLiteral("ST_Snapshot_Status"));
    m_snapshotStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_snapshotStatus->setMinimumWidth(110);
    QPushButton* update = button(QStringLiteral("Button_UpdateSnapshot"), QStringLiteral("Update"),
                                 QStringLiteral("Update Chart Snapshot Definition"));
    QPushButton* sync = button(QStringLiteral("Button_Sync"), QStringLiteral("Sync"),
                               QStringLiteral("Synchronize Chart in Quorvanta using Snapshot"));
    QPushButton* clear = button(QStringLiteral("Button_ClearSnapshot"), QStringLiteral("Clear"),
                                QStringLiteral("Clear Chart Snapshot in Memory"));
    for (QPushButton* b : {update, sync, clear})
        b->setFixedWidth(52);
    grid->addWidget(label(QStringLiteral("Chart")), 0, 0);
    grid->addWidget(m_chart, 0, 1);
    grid->addWidget(ask, 0, 2);
    grid->addWidget(label(QStringLiteral("System")), 1, 0);
    // The system field spans the button column too, since it has no button of its own.
    grid->addWidget(m_system, 1, 1, 1, 2);
    grid->addWidget(label(QStringLiteral("Snapshot")), 2, 0);
    auto* snapshotRow = new QHBoxLayout;
    snapshotRow->addWidget(m_snapshotStatus, 1);
    snapshotRow->addWidget(update);
    snapshotRow->addWidget(sync);
    snapshotRow->addWidget(clear);
    // The status label stretches, so the three fixed-width buttons stay at the right.
    grid->addLayout(snapshotRow, 2, 1, 1, 2);
    connect(ask, &QPushButton::clicked, this, &TasSetupPage::AskQuorvantaClicked);
    connect(update, &QPushButton::clicked, this, &TasSetupPage::UpdateSnapshotClicked);
    connect(sync, &QPushButton::clicked, this, &TasSetupPage::SyncSnapshotClicked);
    connect(clear, &QPushButton::clicked, this, &TasSetupPage::ClearSnapshotClicked);
    return box;
}

QWidget* TasSetupPage::createStrategyGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_OpStrategy"), QStringLiteral("Optimization Strategy"));
    auto* grid = new QGridLayout(box);
    // List order is the setup's strategy code: chosen() returns the index and TasSetupEnabling
    // compares it with stMonteCarlo, stHybrid and stSmartSearch, and the grid below places buttons
    // by those codes, so the order must follow them.
    m_strategy = {radio(QStringLiteral("RB_OpStrategy_BruteForce"), QStringLiteral("Brute Force")),
                  radio(QStringLiteral("RB_OpStrategy_MonteCarlo"), QStringLiteral("Monte Carlo")),
                  radio(QStringLiteral("RB_OpStrategy_Hybrid"), QStringLiteral("Hybrid")),
                  radio(QStringLiteral("RB_OpStrategy_SmartSearch"), QStringLiteral("Smart Search"))};
    m_mcSize = numberEdit(QStringLiteral("Edit_MonteCarlo_Trials"), 80);
    m_hybridSize = numberEdit(QStringLiteral("Edit_Hybrid_Trials"), 80);
    QLabel* mcLabel = label(QStringLiteral("Samples"));
    mcLabel->setObjectName(QStringLiteral("Label_MonteCarlo_Trials"));
    QLabel* hybridLabel = label(QStringLiteral("Samples"));
    hybridLabel->setObjectName(QStringLiteral("Label_Hybrid_Trials"));
    // Each label and its field are listed together so UpdateEnabling switches both at once.
    m_mcControls = {mcLabel, m_mcSize};
    m_hybridControls = {hybridLabel, m_hybridSize};

    grid->addWidget(m_strategy[stBruteForce], 0, 0);
    grid->addWidget(m_strategy[stMonteCarlo], 1, 0);
    grid->addLayout(row({mcLabel, m_mcSize}), 1, 1);
    grid->addWidget(m_strategy[stHybrid], 2, 0);
    grid->addLayout(row({hybridLabel, m_hybridSize}), 2, 1);
    grid->addWidget(m_strategy[stSmartSearch], 3, 0);

    auto* smart = new QGridLayout;
    smart->setContentsMargins(20, 0, 0, 0);
    m_coverage = numberEdit(QStringLiteral("Edit_SmartSearch_Coverage"), 50);
    m_depth = numberEdit(QStringLiteral("Edit_SmartSearch_Depth"), 50);
    m_neighbour = numberEdit(QStringLiteral("Edit_SmartSearch_Neighbour"), 50);
    m_picks = numberEdit(QStringLiteral("Edit_SmartSearch_Picks"), 50);
    m_smartStrategy = new QToolButton;
    m_smartStrategy->setObjectName(QStringLiteral("BB_SmartSearch_Strategy"));
    m_smartStrategy->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_smartStrategy->setMinimumWidth(120);
    m_smartStrategy->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The menu reads m_strategyDirectory through the lambda each time it asks, so a directory set
    // after construction is still seen.
    m_strategyMenu = new TasStrategyMenu(m_smartStrategy, [this] { return m_strategyDirectory; }, this);
    // An edit request from the menu is passed on as the page's signal.
    connect(m_strategyMenu, &TasStrategyMenu::EditRequested, this, &TasSetupPage::EditStrategyClicked);

    QLabel* coverageLabel = label(QStringLiteral("Coverage"));
    QLabel* percent = label(QStringLiteral("%"));
    QLabel* depthLabel = label(QStringLiteral("Depth"));
    QLabel* strategyLabel = label(QStringLiteral("Strategy"));
    QLabel* neighbourLabel = label(QStringLiteral("Neighbour"));
    QLabel* picksLabel = label(QStringLiteral("Picks"));
    smart->addWidget(coverageLabel, 0, 0);
    smart->addLayout(row({m_coverage, percent}), 0, 1);
    smart->addWidget(depthLabel, 0, 2);
    smart->addWidget(m_depth, 0, 3);
    smart->addWidget(neighbourLabel, 1, 0);
    smart->addWidget(m_neighbour, 1, 1);
    smart->addWidget(picksLabel, 1, 2);
    smart->addWidget(m_picks, 1, 3);
    smart->addWidget(strategyLabel, 2, 0);
    smart->addWidget(m_smartStrategy, 2, 1, 1, 3);
    smart->setColumnStretch(4, 1);
    // The Smart Search block sits under its radio button, indented, and spans both columns.
    grid->addLayout(smart, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // Every Smart Search widget, switched together when that strategy is or is not chosen.
    m_smartControls = {coverageLabel, m_coverage, percent, depthLabel,   m_depth,  strategyLabel,
                       m_smartStrategy, neighbourLabel, m_neighbour, picksLabel, m_picks};
    return box;
}

QWidget* TasSetupPage::createOptionsGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_Options"), QStringLiteral("Options"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // Each check box maps one to one to a boolean setup field in Apply and Capture.
    m_clearToStart = checkBox(QStringLiteral("CB_ClearBeforeStart"), QStringLiteral("Clear Previous Results before Start"));
    m_keepDef = checkBox(QStringLiteral("CB_KeepCurrentStats"), QStringLiteral("Keep Current Statistics Definitions"));
    m_syncChart = checkBox(QStringLiteral("CB_AutoSyncAllNodesToCurrentChartDefinition"),
                           QStringLiteral("Auto Sync All Nodes to Current Chart Definition"));
    m_updateChart = checkBox(QStringLiteral("CB_PickupLatestDefinitionFromLocalNode"),
                             QStringLiteral("Pick up Latest Chart Definition from Local Node"));
    m_syncIndicator = checkBox(QStringLiteral("CB_AutoUpdateIndicatorDef"),
                               QStringLiteral("Auto Update Indicator Definitions on All Nodes"));
    for (QCheckBox* c : {m_clearToStart, m_keepDef, m_syncChart, m_updateChart, m_syncIndicator})
        layout->addWidget(c);
    return box;
}

QWidget* TasSetupPage::createTimeRangeGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_TimeRange"), QStringLiteral("Time Range"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // Index 0 keeps the chart's range; index 1 ("From") enables both dates and the lead days.
    m_timeRange = {radio(QStringLiteral("RB_TimeRange_AsIs"), QStringLiteral("As Is (chart settings)")),
                   radio(QStringLiteral("RB_TimeRange_Range"), QStringLiteral("From"))};
    m_timeFrom = dateEdit(QStringLiteral("DTP_TimeRange_Range_From"));
    m_timeTo = dateEdit(QStringLiteral("DTP_TimeRange_Range_To"));
    m_lead = numberEdit(QStringLiteral("Edit_TimeRange_Range_Lead"), 40);
    QLabel* to = label(QStringLiteral("To"));
    QLabel* lead = label(QStringLiteral("Lead"));
    QLabel* days = label(QStringLiteral("days"));
    // The "From" radio itself is left out, so it stays clickable while its fields are disabled.
    m_timeRangeControls = {m_timeFrom, to, m_timeTo, lead, m_lead, days};
    layout->addWidget(m_timeRange[0]);
    layout->addLayout(row({m_timeRange[1], m_timeFrom, to, m_timeTo}));
    auto* leadRow = row({lead, m_lead, days});
    leadRow->setContentsMargins(20, 0, 0, 0);
    layout->addLayout(leadRow);
    return box;
}

QWidget* TasSetupPage::createWalkForwardGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_WalkForward"), QStringLiteral("Walk-Forward Test"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // Index 0 is none, 1 the last N days (enables the days field) and 2 a start date (enables the
    // date picker).
    m_walkForward = {radio(QStringLiteral("RB_WalkForward_None"), QStringLiteral("None")),
                     radio(QStringLiteral("RB_WalkForward_LastNDays"), QStringLiteral("Last")),
                     radio(QStringLiteral("RB_WalkForward_Range"), QStringLiteral("From"))};
    m_wfDays = numberEdit(QStringLiteral("Edit_WalkForward_LastNDays"), 50);
    m_wfFrom = dateEdit(QStringLiteral("DTP_WalkForward_Range_From"));
    QLabel* days = label(QStringLiteral("days"));
    m_wfDaysControls = {m_wfDays, days};
    layout->addLayout(row({m_walkForward[0], m_walkForward[1], m_wfDays, days}));
    layout->addLayout(row({m_walkForward[2], m_wfFrom}));
    return box;
}

QWidget* TasSetupPage::createTickPreciseGroup()
{
    QGroupBox* box = group(QStringLiteral("GB_TickPrecise"), QStringLiteral("Tick Precise Requirement"));
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(2);
    // Index 2 enables the days field and 3 the date picker; "None" and "All Data" enable neither.
    m_tickPrecise = {radio(QStringLiteral("RB_TP_None"), QStringLiteral("None")),
                     radio(QStringLiteral("RB_TP_AllData"), QStringLiteral("All Data")),
                     radio(QStringLiteral("RB_TP_LastNDays"), QStringLiteral("Last")),
                     radio(QStringLiteral("RB_TP_FromDate"), QStringLiteral("From"))};
    m_tpDays = numberEdit(QStringLiteral("Edit_TP_LastNDays"), 50);
    m_tpFrom = dateEdit(QStringLiteral("DTP_TP_FromDate"));
    QLabel* days = label(QStringLiteral("days"));
    m_tpDaysControls = {m_tpDays, days};
    layout->addLayout(row({m_tickPrecise[0], m_tickPrecise[1]}));
    layout->addLayout(row({m_tickPrecise[2], m_tpDays, days, m_tickPrecise[3], m_tpFrom}));
    return box;
}

int TasSetupPage::chosen(const QList<QRadioButton*>& group)
{
    // The first checked button wins; with auto-exclusive radios in one box there is at most one.
    for (int i = 0; i < group.size(); ++i) {
        if (group[i]->isChecked())
            return i;
    }
    // No button set counts as the first choice.
    return 0;
}

void TasSetupPage::UpdateEnabling()
{
    // Of takes strategy, walk-forward, time range and tick precise in that order, which is not the
    // order the groups appear on screen.
    const TasSetupEnabling e = TasSetupEnabling::Of(chosen(m_strategy), chosen(m_walkForward), chosen(m_timeRange),
                                                    chosen(m_tickPrecise));
    // Disabled fields keep their text, so it comes back when the choice is made again.
    auto enable = [](const QList<QWidget*>& widgets, bool on) {
        for (QWidget* w : widgets)
            w->setEnabled(on);
    };
    enable(m_mcControls, e.MonteCarloSamples);
    enable(m_hybridControls, e.HybridSamples);
    enable(m_smartControls, e.SmartSearch);
    enable(m_wfDaysControls, e.WalkForwardDays);
    m_wfFrom->setEnabled(e.WalkForwardDate);
    enable(m_timeRangeControls, e.TimeRangeFields);
    enable(m_tpDaysControls, e.TickPreciseDays);
    m_tpFrom->setEnabled(e.TickPreciseDate);
}

void TasSetupPage::Apply(const TOptimizationSetupObject& setup)
{
    // Date fields holding 0 show today in their pickers.
    const QDate today = DateTime::ToDate(DateTime::Today());
    m_chart->setText(setup.Chart);
    m_system->setText(setup.System);
    auto choose = [](const QList<QRadioButton*>& group, int index) {
        // A code outside the group, such as strategy 7 in a group of four, checks the first
        // button; checking one radio unchecks the others in its box.
        group.value(index, group.first())->setChecked(true);
    };
    choose(m_strategy, setup.Strategy);
    m_mcSize->setText(QString::number(setup.MCSize));
    m_hybridSize->setText(QString::number(setup.HybridSize));
    m_coverage->setText(SetupFields::CoverageText(setup.SmartCoverage, m_locale));
    m_depth->setText(QString::number(setup.SmartDepth));
    m_neighbour->setText(QString::number(setup.SmartNeighbour));
    m_picks->setText(QString::number(setup.SmartPicks));
    // Smart Search's strategy is held by the menu, not by a text field.
    m_strategyMenu->SetStrategyName(setup.SmartStrategy);
    m_clearToStart->setChecked(setup.ClearToStart);
    m_keepDef->setChecked(setup.KeepDef);
    m_syncChart->setChecked(setup.SyncChart);
    m_updateChart->setChecked(setup.UpdateChart);
    m_syncIndicator->setChecked(setup.SyncIndicator);
    choose(m_timeRange, setup.TimeRangeMode);
    m_timeFrom->setDate(SetupFields::PickerDate(setup.TimeRangeFrom, today));
    m_timeTo->setDate(SetupFields::PickerDate(setup.TimeRangeTo, today));
    m_lead->setText(QString::number(setup.TimeRangeLead));
    choose(m_walkForward, setup.WalkForward);
    m_wfDays->setText(QString::number(setup.WFWFLastN));
    m_wfFrom->setDate(SetupFields::PickerDate(setup.WFWFStart, today));
    choose(m_tickPrecise, setup.TickPreciseStyle);
    m_tpDays->setText(QString::number(setup.TickPreciseLastNDays));
    m_tpFrom->setDate(SetupFields::PickerDate(setup.TickPreciseFromDate, today));
    // setChecked above emitted no click, so the enabling is brought in line here.
    UpdateEnabling();
}

// Every field is read whether enabled or not, so values of unused options are kept in the setup.
void TasSetupPage::Capture(TOptimizationSetupObject& setup) const
{
    setup.Chart = m_chart->text();
    setup.System = m_system->text();
    setup.WalkForward = chosen(m_walkForward);
    setup.WFWFStart = DateTime::FromDate(m_wfFrom->date());
    // Text that is no number becomes a default: 100 for sample counts and walk-forward days, 5 for
    // depth, lead and tick-precise days, 2 for neighbour and picks, and 5.0 for coverage.
    setup.WFWFLastN = int(SetupFields::Count(m_wfDays->text(), 100));
    setup.Strategy = chosen(m_strategy);
    setup.MCSize = SetupFields::Count(m_mcSize->text(), 100);
    setup.SmartCoverage = SetupFields::Coverage(m_coverage->text(), m_locale);
    setup.SmartDepth = int(SetupFields::Count(m_depth->text(), 5));
    setup.SmartStrategy = m_strategyMenu->StrategyName();
    setup.SmartNeighbour = int(SetupFields::Count(m_neighbour->text(), 2));
    setup.SmartPicks = int(SetupFields::Count(m_picks->text(), 2));
    setup.HybridSize = SetupFields::Count(m_hybridSize->text(), 100);
    setup.ClearToStart = m_clearToStart->isChecked();
    setup.KeepDef = m_keepDef->isChecked();
    setup.SyncChart = m_syncChart->isChecked();
    setup.UpdateChart = m_updateChart->isChecked();
    setup.SyncIndicator = m_syncIndicator->isChecked();
    setup.TimeRangeMode = chosen(m_timeRange);
    setup.TimeRangeFrom = DateTime::FromDate(m_timeFrom->date());
    setup.TimeRangeTo = DateTime::FromDate(m_timeTo->date());
    setup.TimeRangeLead = int(SetupFields::Count(m_lead->text(), 5));
    setup.TickPreciseStyle = chosen(m_tickPrecise);
    setup.TickPreciseLastNDays = int(SetupFields::Count(m_tpDays->text(), 5));
    setup.TickPreciseFromDate = int(DateTime::FromDate(m_tpFrom->date()));
}

QString TasSetupPage::EntryProblem(QWidget** field) const
{
    struct Entry {
        QLineEdit* Edit;
        const char* Name;
        bool Real;
    };
    const Entry entries[] = {
        {m_mcSize, "Monte Carlo \"Samples\"", false}, {m_hybridSize, "Hybrid \"Samples\"", false},
        {m_coverage, "Smart Search \"Coverage\"", true}, {m_depth, "Smart Search \"Depth\"", false},
        {m_neighbour, "Smart Search \"Neighbour\"", false}, {m_picks, "Smart Search \"Picks\"", false},
    };
    // Capture reads a text that is no number as the field's default: the
    // user would run with a value never typed.
    for (const Entry& entry : entries) {
        // A disabled field belongs to an option not chosen, so its text is not checked.
        if (!entry.Edit->isEnabled())
            continue;
        bool ok = false;
        // Coverage is a real read in the page's locale; the other fields are whole numbers.
        if (entry.Real)
            m_locale.toDouble(entry.Edit->text().trimmed(), &ok);
        else
            entry.Edit->text().trimmed().toLongLong(&ok);
        if (ok)
            continue;
        if (field)
            *field = entry.Edit;
        // With Hybrid chosen and "12a" in its field, the trimmed text fails toLongLong and the
        // result is: Hybrid "Samples" must be a whole number (it is "12a").
        return QStringLiteral("%1 must be a %2 (it is \"%3\")")
            .arg(QLatin1String(entry.Name), entry.Real ? QStringLiteral("number") : QStringLiteral("whole number"),
                 entry.Edit->text());
    }
    // Every enabled field reads as a number here, so the captured setup holds typed values, not
    // fallbacks, when the strategy check runs.
    TOptimizationSetupObject setup;
    Capture(setup);
    const QString problem = TasSetupCheck::StrategyProblem(setup, m_locale);
    // The field to focus comes from the strategy for Monte Carlo and Hybrid, and otherwise from
    // the name found in the message, with Picks as the last choice; with no problem or a null
    // pointer *field is left untouched.
    if (!problem.isEmpty() && field) {
        *field = setup.Strategy == stMonteCarlo ? m_mcSize
            : setup.Strategy == stHybrid        ? m_hybridSize
            : problem.contains(QLatin1String("Coverage")) ? m_coverage
            : problem.contains(QLatin1String("Depth"))    ? m_depth
            : problem.contains(QLatin1String("Neighbour")) ? m_neighbour
                                                          : m_picks;
    }
    return problem;
}

void TasSetupPage::ShowSnapshotStatus(const QString& text)
{
    // Only the label text changes; nothing else on the page follows it.
    m_snapshotStatus->setText(text);
}

QString TasSetupPage::ChartText() const
{
    // The text is returned as typed, without trimming.
    return m_chart->text();
}

QString TasSetupPage::SystemText() const
{
    return m_system->text();
}

void TasSetupPage::SetChartAndSystem(const QString& chart, const QString& system)
{
    // Only these two fields change; other fields and the enabling are left as they were.
    m_chart->setText(chart);
    m_system->setText(system);
}
