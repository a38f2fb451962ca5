#pragma once

#include "editors/chartsettingsmodel.h"
#include "gui/editors/ruleeditordialog.h"

#include <QVector>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Chart Settings": the chart's time frame (a list of predefined frames, or
// a customized frame of time or bar driving, trading time, weekdays and
// holidays) and an existing days-to-load rule, made into "Setting" rules on
// OK.
class TRuleChartSettingsEditorForm final : public TasRuleEditorDialog {
    Q_OBJECT
public:
    explicit TRuleChartSettingsEditorForm(const TasRuleEditorContext& context, QWidget* parent = nullptr);

    // Loads the chart setting rules and shows the editor modally over owner.
    int Open(QWidget* owner, int row);
    // Loads them without showing the editor.
    void Prepare();

    const TasChartSettingsModel& Model() const { return m_model; }
    void EditPredefinedList();
    void EditHolidayList();

protected:
    bool Commit() override;

private:
    void showModel();
    void readControls();
    void applyEnabling();

    TasChartSettingsModel m_model;
    QStringList m_predefinedList;
    QStringList m_holidays;
    QGroupBox* m_daysGroup = nullptr;
    QCheckBox* m_daysOn = nullptr;
    TasRangeEdits m_days;
    QCheckBox* m_timeFrameOn = nullptr;
    QRadioButton* m_predefined = nullptr;
    QRadioButton* m_customized = nullptr;
    QPushButton* m_predefinedListButton = nullptr;
    QCheckBox* m_timeBarOn = nullptr;
    QCheckBox* m_tradingTimeOn = nullptr;
    QCheckBox* m_fromOn = nullptr;
    QTimeEdit* m_fromMin = nullptr;
    QTimeEdit* m_fromMax = nullptr;
    QLineEdit* m_fromStep = nullptr;
    QCheckBox* m_toOn = nullptr;
    QTimeEdit* m_toMin = nullptr;
    QTimeEdit* m_toMax = nullptr;
    QLineEdit* m_toStep = nullptr;
    QCheckBox* m_tradingDaysOn = nullptr;
    QVector<QCheckBox*> m_days7;
    QCheckBox* m_holidayOn = nullptr;
    QPushButton* m_holidayListButton = nullptr;
};
