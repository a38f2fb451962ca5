#pragma once

#include "editors/systemsettingsmodel.h"
#include "gui/editors/indicatoreditordialog.h"

class QCheckBox;

// "Indicator System Settings": the trading system settings of one indicator
// (initial capital, interest rate, commission, order size, fill mechanism,
// single entry, close at end of day), made into its "System" rules on OK.
class TRuleIndicatorSystemParamsEditorForm final : public TasIndicatorEditorDialog {
    Q_OBJECT
public:
    explicit TRuleIndicatorSystemParamsEditorForm(const TasRuleEditorContext& context, QWidget* parent = nullptr);

    const TasSystemSettingsModel& Model() const { return m_model; }

protected:
    void LoadIndicator(int indicator) override;
    void ClearIndicator() override;
    bool Commit() override;

private:
    void showModel();
    void readControls();
    void applyEnabling();

    TasSystemSettingsModel m_model;
    QCheckBox* m_initialCapitalOn = nullptr;
    TasRangeEdits m_initialCapital;
    QCheckBox* m_interestRateOn = nullptr;
    TasRangeEdits m_interestRate;
    QCheckBox* m_orderSizeOn = nullptr;
    TasRangeEdits m_orderSize;
    QCheckBox* m_commissionOn = nullptr;
    TasChoiceSetPanel* m_commissions = nullptr;
    QCheckBox* m_fillOn = nullptr;
    TasChoiceSetPanel* m_fills = nullptr;
    QCheckBox* m_singleEntryOn = nullptr;
    QCheckBox* m_closeEODOn = nullptr;
};
