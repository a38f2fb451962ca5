/*
 * Edits one indicator's trading system settings through a TasSystemSettingsModel. The controls are
 * three minimum/maximum/step rows, commission and fill choice panels, and two plain on/off boxes,
 * each behind a bold check box. LoadIndicator and ClearIndicator, the overrides of
 * TasIndicatorEditorDialog's hooks, reload the model and call showModel, which copies it into the
 * controls; readControls copies them back. applyEnabling follows every showModel and every toggle.
 * Commit checks the model and puts its rules into the grid only when an indicator is chosen.
 */
#include "gui/editors/ruleindicatorsystemparamseditorform.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Plain named check box; the bold font is applied later, in the loop over all seven boxes.
QCheckBox* box(const char* name, const char* text)
{
    auto* b = new QCheckBox(QString::fromLatin1(text));
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

TRuleIndicatorSystemParamsEditorForm::TRuleIndicatorSystemParamsEditorForm(const TasRuleEditorContext& context,
                                                                           QWidget* parent)
    : TasIndicatorEditorDialog(context, parent)
    , m_model(context.Format)
{
    setObjectName(QStringLiteral("RuleIndicatorSystemParamsEditorForm"));
    setWindowTitle(QStringLiteral("Indicator System Settings"));

    auto* ranges = new QGroupBox;
    auto* grid = new QGridLayout(ranges);
    // Row 0 holds the column headings; each setting's check box goes in column 0 of its own row.
    grid->addWidget(new QLabel(QStringLiteral("Minimum")), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Maximum")), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Step Size")), 0, 3);
    m_initialCapitalOn = box("CB_InitialCapital", "Initial &Capital");
    m_interestRateOn = box("CB_InterestRate", "Interest &Rate");
    m_orderSizeOn = box("CB_OrderSize", "&Order Size");
    grid->addWidget(m_initialCapitalOn, 1, 0);
    // Each range row of edits starts at column 1 of its grid row and takes its prefix from the
    // model for that kind of range.
    m_initialCapital = TasRangeEdits::Add(grid, 1, 1, TasSystemSettingsModel::RangePrefix(TasSystemSettingsModel::InitCap));
    grid->addWidget(m_interestRateOn, 2, 0);
    m_interestRate = TasRangeEdits::Add(grid, 2, 1, TasSystemSettingsModel::RangePrefix(TasSystemSettingsModel::IRate));
    grid->addWidget(m_orderSizeOn, 3, 0);
    m_orderSize = TasRangeEdits::Add(grid, 3, 1, TasSystemSettingsModel::RangePrefix(TasSystemSettingsModel::OrderSize));
    // Column 4 takes the extra width, so the range columns keep their size at the left.
    grid->setColumnStretch(4, 1);

    auto* commission = new QGroupBox;
    auto* commissionLayout = new QVBoxLayout(commission);
    m_commissionOn = box("CB_Commission", "Co&mmission");
    m_commissions = new TasChoiceSetPanel(TasSystemSettingsModel::CommissionSet(),
                                          TasSystemSettingsModel::DefaultCommissions());
    commissionLayout->addWidget(m_commissionOn);
    commissionLayout->addWidget(m_commissions);

    auto* fill = new QGroupBox;
    auto* fillLayout = new QVBoxLayout(fill);
    m_fillOn = box("CB_FillMechanism", "&Fill Mechanism");
    m_fills = new TasChoiceSetPanel(TasSystemSettingsModel::FillSet(), TasSystemSettingsModel::DefaultFills());
    fillLayout->addWidget(m_fillOn);
    fillLayout->addWidget(m_fills);

    m_singleEntryOn = box("CB_SingleEntry", "Single &Entry Per Direction (on/off combinations)");
    m_closeEODOn = box("CB_CloseEOD", "Close Position EO&D (on/off combinations)");
    // One loop bolds and connects all seven boxes. The two on/off boxes have no entries of their
    // own, so their toggles only rerun applyEnabling.
    for (QCheckBox* b : {m_initialCapitalOn, m_interestRateOn, m_orderSizeOn, m_commissionOn, m_fillOn,
                         m_singleEntryOn, m_closeEODOn}) {
        QFont bold = b->font();
        bold.setBold(true);
        b->setFont(bold);
        connect(b, &QCheckBox::toggled, this, &TRuleIndicatorSystemParamsEditorForm::applyEnabling);
    }

    Body()->addWidget(ranges);
    Body()->addWidget(commission);
    Body()->addWidget(fill);
    Body()->addWidget(m_singleEntryOn);
    Body()->addWidget(m_closeEODOn);
    Body()->addStretch(1);
    // Shows the model's starting state before any indicator is loaded.
    showModel();
}

void TRuleIndicatorSystemParamsEditorForm::LoadIndicator(int indicator)
{
    m_model.Load(GridRules(), indicator);
    showModel();
}

void TRuleIndicatorSystemParamsEditorForm::ClearIndicator()
{
    // Loading from no rules with index -1 leaves the model in its state for no indicator.
    m_model.Load({}, -1);
    showModel();
}

void TRuleIndicatorSystemParamsEditorForm::showModel()
{
    // Pairs a range's on flag with its minimum, maximum and step edits.
    auto range = [](QCheckBox* on, TasRangeEdits& edits, const TasSystemSettingsModel::Range& r) {
        on->setChecked(r.On);
        edits.Show(r.Minimum, r.Maximum, r.Step);
    };
    range(m_initialCapitalOn, m_initialCapital, m_model.InitialCapital);
    range(m_interestRateOn, m_interestRate, m_model.InterestRate);
    range(m_orderSizeOn, m_orderSize, m_model.OrderSizeRange);
    m_commissionOn->setChecked(m_model.CommissionOn);
    m_commissions->Show(m_model.Commissions);
    m_fillOn->setChecked(m_model.FillOn);
    m_fills->Show(m_model.Fills);
    m_singleEntryOn->setChecked(m_model.SingleEntryOn);
    m_closeEODOn->setChecked(m_model.CloseEODOn);
    applyEnabling();
}

void TRuleIndicatorSystemParamsEditorForm::readControls()
{
    // Range values are kept as raw text; m_model.Check in Commit judges them.
    auto range = [](const QCheckBox* on, const TasRangeEdits& edits, TasSystemSettingsModel::Range& r) {
        r.On = on->isChecked();
        r.Minimum = edits.Minimum->text();
        r.Maximum = edits.Maximum->text();
        r.Step = edits.Step->text();
    };
    range(m_initialCapitalOn, m_initialCapital, m_model.InitialCapital);
    range(m_interestRateOn, m_interestRate, m_model.InterestRate);
    range(m_orderSizeOn, m_orderSize, m_model.OrderSizeRange);
    m_model.CommissionOn = m_commissionOn->isChecked();
    m_commissions->Read(m_model.Commissions);
    m_model.FillOn = m_fillOn->isChecked();
    m_fills->Read(m_model.Fills);
    m_model.SingleEntryOn = m_singleEntryOn->isChecked();
    m_model.CloseEODOn = m_closeEODOn->isChecked();
}

void TRuleIndicatorSystemParamsEditorForm::applyEnabling()
{
    // Switching a setting off only disables its entries; their values stay, and readControls still
    // reads them.
    m_initialCapital.SetEnabled(m_initialCapitalOn->isChecked());
    m_interestRate.SetEnabled(m_interestRateOn->isChecked());
    m_orderSize.SetEnabled(m_orderSizeOn->isChecked());
    m_commissions->SetRuleOn(m_commissionOn->isChecked());
    m_fills->SetRuleOn(m_fillOn->isChecked());
}

bool TRuleIndicatorSystemParamsEditorForm::Commit()
{
    readControls();
    // A failed check names its field, and returning false keeps the dialog open.
    if (!Passes(m_model.Check()))
        return false;
    // Without an indicator there is nothing the rules could name.
    if (Indicator() < 0)
        return true;
    // The rules are built against the grid's current rules.
    PutRules(m_model.Rules(GridRules()));
    return true;
}
