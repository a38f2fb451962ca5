/*
 * Builds and runs the chart settings editor: a hidden days-to-load group and a time frame group
 * whose controls mirror a TasChartSettingsModel. Prepare loads the model from the grid's rules and
 * showModel copies it into the controls. Commit copies the controls back with readControls, checks
 * the model and only then writes its rules. The predefined and holiday lists live in members, not
 * controls, and change only through the list editor. Every toggle reruns applyEnabling.
 */
#include "gui/editors/rulechartsettingseditorform.h"

#include "editors/textlist.h"
#include "gui/editors/textlisteditor.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QCheckBox* box(const char* name, const char* text)
{
    return named(new QCheckBox(QString::fromLatin1(text)), name);
}

QTimeEdit* timeEdit(const char* name)
{
    auto* edit = named(new QTimeEdit, name);
    // HH:mm shows 24-hour hours and minutes; seconds are not shown.
    edit->setDisplayFormat(QStringLiteral("HH:mm"));
    return edit;
}

QPushButton* listButton(const char* name)
{
    auto* button = named(new QPushButton(QStringLiteral("List ...")), name);
    // With auto-default off, the button does not become the dialog's default when it has focus, so
    // it does not take the Enter key.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TRuleChartSettingsEditorForm::TRuleChartSettingsEditorForm(const TasRuleEditorContext& context, QWidget* parent)
    : TasRuleEditorDialog(context, QStringLiteral("Combo_Chart"), QStringLiteral("Chart"), parent)
    , m_model(context.Format)
{
    setObjectName(QStringLiteral("RuleChartSettingsEditorForm"));
    setWindowTitle(QStringLiteral("Chart Settings"));
    // The chart settings belong to the chart as a whole: no choice to make.
    Header()->HideChoice();

    // Days to load is not offered here; an existing rule passes through it.
    m_daysGroup = named(new QGroupBox(QStringLiteral("Days To Load")), "GB_DaysToLoad");
    auto* daysLayout = new QGridLayout(m_daysGroup);
    m_daysOn = box("CB_DaysToLoad", "Days To Load");
    daysLayout->addWidget(m_daysOn, 0, 0);
    m_days = TasRangeEdits::Add(daysLayout, 0, 1, QStringLiteral("Edit_DaysToLoad"));
    // Though hidden, the group is still filled by showModel and read by readControls, and
    // DaysToLoadVisible records that it was hidden.
    m_daysGroup->hide();

    auto* frame = named(new QGroupBox, "GB_TimeFrame");
    auto* grid = new QGridLayout(frame);
    m_timeFrameOn = box("CB_TimeFrame", "&Time Frame");
    QFont bold = m_timeFrameOn->font();
    bold.setBold(true);
    m_timeFrameOn->setFont(bold);
    m_predefined = named(new QRadioButton(QStringLiteral("&Predefined Time Frame")), "RB_TimeFrame_Predefined");
    m_customized = named(new QRadioButton(QStringLiteral("&Customized")), "RB_TimeFrame_Customized");
    // The button group makes the two radios exclusive, so checking one in showModel unchecks the
    // other.
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_predefined);
    radios->addButton(m_customized);
    m_predefinedListButton = listButton("Button_TimeFrameList");
    m_timeBarOn = box("CB_TimeBarDriven", "Time / Bar &Driven (on/off combinations)");
    m_tradingTimeOn = box("CB_TradingTime", "T&rading Time");
    m_fromOn = box("CB_FromTime", "&From Time");
    m_fromMin = timeEdit("TE_FromTime_Min");
    m_fromMax = timeEdit("TE_FromTime_Max");
    m_fromStep = named(new QLineEdit, "Edit_FromTime_Step");
    m_toOn = box("CB_ToTime", "T&o Time");
    m_toMin = timeEdit("TE_ToTime_Min");
    m_toMax = timeEdit("TE_ToTime_Max");
    m_toStep = named(new QLineEdit, "Edit_ToTime_Step");
    for (QLineEdit* step : {m_fromStep, m_toStep})
        step->setMaximumWidth(70);
    m_tradingDaysOn = box("CB_TradingDays", "Trading D&ays (on/off combinations of selected weekdays)");
    m_holidayOn = box("CB_HolidayList", "&Holiday List");
    m_holidayListButton = listButton("Button_HolidayList");

    // Column 0 is an 18-pixel indent under the time frame box, column 1 holds the sub-options,
    // columns 2 to 4 hold minimum, maximum and step, and column 5 takes the spare width.
    int row = 0;
    grid->addWidget(m_timeFrameOn, row++, 0, 1, 5);
    grid->addWidget(m_predefined, row, 0, 1, 3);
    grid->addWidget(m_predefinedListButton, row++, 3);
    grid->addWidget(m_customized, row++, 0, 1, 5);
    grid->setColumnMinimumWidth(0, 18);
    grid->addWidget(m_timeBarOn, row++, 1, 1, 4);
    grid->addWidget(m_tradingTimeOn, row++, 1, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Minimum")), row, 2);
    grid->addWidget(new QLabel(QStringLiteral("Maximum")), row, 3);
    grid->addWidget(new QLabel(QStringLiteral("Step Size (min)")), row++, 4);
    grid->addWidget(m_fromOn, row, 1);
    grid->addWidget(m_fromMin, row, 2);
    grid->addWidget(m_fromMax, row, 3);
    grid->addWidget(m_fromStep, row++, 4);
    grid->addWidget(m_toOn, row, 1);
    grid->addWidget(m_toMin, row, 2);
    grid->addWidget(m_toMax, row, 3);
    grid->addWidget(m_toStep, row++, 4);
    grid->addWidget(m_tradingDaysOn, row++, 1, 1, 4);
    auto* days = new QHBoxLayout;
    const QStringList dayNames = TasChartSettingsModel::DayNames();
    // Each weekday box shows the first three letters of its name and is named CB_Day_ plus the
    // full name. m_days7 keeps DayNames order, which is the order showModel and readControls use
    // for m_model.Days.
    for (const QString& day : dayNames) {
        auto* dayBox = new QCheckBox(day.left(3));
        dayBox->setObjectName(QLatin1String("CB_Day_") + day);
        days->addWidget(dayBox);
        m_days7.append(dayBox);
        connect(dayBox, &QCheckBox::toggled, this, &TRuleChartSettingsEditorForm::applyEnabling);
    }
    days->addStretch(1);
    grid->addLayout(days, row++, 1, 1, 4);
    grid->addWidget(m_holidayOn, row, 1, 1, 2);
    grid->addWidget(m_holidayListButton, row++, 3);
    grid->setColumnStretch(5, 1);

    Body()->addWidget(m_daysGroup);
    Body()->addWidget(frame);
    Body()->addStretch(1);

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_timeFrameOn, m_predefined, m_customized,
                                                                       m_timeBarOn, m_tradingTimeOn, m_fromOn, m_toOn,
                                                                       m_tradingDaysOn, m_holidayOn, m_daysOn})
        connect(b, &QAbstractButton::toggled, this, &TRuleChartSettingsEditorForm::applyEnabling);
    connect(m_predefinedListButton, &QPushButton::clicked, this, &TRuleChartSettingsEditorForm::EditPredefinedList);
    connect(m_holidayListButton, &QPushButton::clicked, this, &TRuleChartSettingsEditorForm::EditHolidayList);
}

// The model is reloaded from the grid's rules on every preparation, and showModel overwrites every
// control and both lists, so edits left from a cancelled earlier opening are discarded.
void TRuleChartSettingsEditorForm::Prepare()
{
    Header()->SetChart(m_context.Chart ? m_context.Chart() : QString());
    m_model.Load(GridRules());
    showModel();
}

int TRuleChartSettingsEditorForm::Open(QWidget* owner, int row)
{
    Q_UNUSED(row);
    Prepare();
    m_timeFrameOn->setFocus();
    return ShowModal(owner);
}

void TRuleChartSettingsEditorForm::showModel()
{
    m_daysOn->setChecked(m_model.DaysToLoadOn);
    m_days.Show(m_model.DaysMinimum, m_model.DaysMaximum, m_model.DaysStep);
    m_timeFrameOn->setChecked(m_model.TimeFrameOn);
    (m_model.Predefined ? m_predefined : m_customized)->setChecked(true);
    m_predefinedList = m_model.PredefinedList;
    m_timeBarOn->setChecked(m_model.TimeBarDrivenOn);
    m_tradingTimeOn->setChecked(m_model.TradingTimeOn);
    m_fromOn->setChecked(m_model.FromTimeOn);
    m_fromMin->setTime(m_model.FromMinimum);
    m_fromMax->setTime(m_model.FromMaximum);
    m_fromStep->setText(m_model.FromStep);
    m_toOn->setChecked(m_model.ToTimeOn);
    m_toMin->setTime(m_model.ToMinimum);
    m_toMax->setTime(m_model.ToMaximum);
    m_toStep->setText(m_model.ToStep);
    m_tradingDaysOn->setChecked(m_model.TradingDaysOn);
    for (int d = 0; d < 7; ++d)
        m_days7[d]->setChecked(m_model.Days[d]);
    m_holidayOn->setChecked(m_model.HolidayListOn);
    m_holidays = m_model.Holidays;
    // Toggles fired while the controls were being filled saw a half-copied state; applying once
    // more with every value in place settles the enabling.
    applyEnabling();
}

void TRuleChartSettingsEditorForm::readControls()
{
    // isVisibleTo(this) reflects the group's own hidden flag relative to the form, so it is false
    // here even while the form itself is not shown.
    m_model.DaysToLoadVisible = m_daysGroup->isVisibleTo(this);
    m_model.DaysToLoadOn = m_daysOn->isChecked();
    m_model.DaysMinimum = m_days.Minimum->text();
    m_model.DaysMaximum = m_days.Maximum->text();
    m_model.DaysStep = m_days.Step->text();
    m_model.TimeFrameOn = m_timeFrameOn->isChecked();
    m_model.Predefined = m_predefined->isChecked();
    m_model.PredefinedList = m_predefinedList;
    m_model.TimeBarDrivenOn = m_timeBarOn->isChecked();
    m_model.TradingTimeOn = m_tradingTimeOn->isChecked();
    m_model.FromTimeOn = m_fromOn->isChecked();
    m_model.FromMinimum = m_fromMin->time();
    m_model.FromMaximum = m_fromMax->time();
    m_model.FromStep = m_fromStep->text();
    m_model.ToTimeOn = m_toOn->isChecked();
    m_model.ToMinimum = m_toMin->time();
    m_model.ToMaximum = m_toMax->time();
    m_model.ToStep = m_toStep->text();
    m_model.TradingDaysOn = m_tradingDaysOn->isChecked();
    for (int d = 0; d < 7; ++d)
        m_model.Days[d] = m_days7[d]->isChecked();
    m_model.HolidayListOn = m_holidayOn->isChecked();
    m_model.Holidays = m_holidays;
}

// Enabling follows a chain: the time frame box enables the radios, and predefined enables its list
// button. Customized enables the four option boxes, trading time enables From and To, and each of
// those enables its own minimum, maximum and step. Example: time frame on, customized, trading
// time on, From on and To off leaves the From entries enabled and the To entries disabled. Check
// states are never changed here, so a disabled box keeps its value for readControls.
void TRuleChartSettingsEditorForm::applyEnabling()
{
    m_days.SetEnabled(m_daysOn->isChecked());
    const bool frame = m_timeFrameOn->isChecked();
    m_predefined->setEnabled(frame);
    m_customized->setEnabled(frame);
    m_predefinedListButton->setEnabled(frame && m_predefined->isChecked());
    const bool custom = frame && m_customized->isChecked();
    for (QCheckBox* b : {m_timeBarOn, m_tradingTimeOn, m_tradingDaysOn, m_holidayOn})
        b->setEnabled(custom);
    const bool trading = custom && m_tradingTimeOn->isChecked();
    m_fromOn->setEnabled(trading);
    m_toOn->setEnabled(trading);
    const bool from = trading && m_fromOn->isChecked();
    const bool to = trading && m_toOn->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{m_fromMin, m_fromMax, m_fromStep})
        w->setEnabled(from);
    for (QWidget* w : std::initializer_list<QWidget*>{m_toMin, m_toMax, m_toStep})
        w->setEnabled(to);
    const bool days = custom && m_tradingDaysOn->isChecked();
    for (QCheckBox* b : m_days7)
        b->setEnabled(days);
    m_holidayListButton->setEnabled(custom && m_holidayOn->isChecked());
}

// Without a list editor in the context the button does nothing. The list goes to the editor as one
// text and comes back split into lines; a result without a value leaves the list unchanged.
void TRuleChartSettingsEditorForm::EditPredefinedList()
{
    if (!m_context.ListEditor)
        return;
    if (const std::optional<QString> text = m_context.ListEditor->Edit(this, TasTextList::TextOf(m_predefinedList)))
        m_predefinedList = TasTextList::LinesOf(*text);
}

void TRuleChartSettingsEditorForm::EditHolidayList()
{
    if (!m_context.ListEditor)
        return;
    if (const std::optional<QString> text = m_context.ListEditor->Edit(this, TasTextList::TextOf(m_holidays)))
        m_holidays = TasTextList::LinesOf(*text);
}

// readControls runs first so that the check sees what is on screen. A failed check writes no rules
// but leaves the edited values in the model, and the rules that are written are built from the
// model and the grid's current rules.
bool TRuleChartSettingsEditorForm::Commit()
{
    readControls();
    if (!Passes(m_model.Check()))
        return false;
    PutRules(m_model.Rules(GridRules()));
    return true;
}
