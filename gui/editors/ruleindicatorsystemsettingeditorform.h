#pragma once

#include "editors/parametereditormodel.h"
#include "gui/editors/indicatoreditordialog.h"

#include <QCoroTask>

class QTableView;

// "Indicator Parameter Settings": one row per input parameter of one
// indicator, as the local node reports them, each row the indicator's
// "Parameter" rule for that parameter; OK puts every row's rule into the
// rules grid (an existing one overwritten, a new one only when its row is
// on).
class TRuleIndicatorSystemSettingEditorForm final : public TasIndicatorEditorDialog {
    Q_OBJECT
public:
    explicit TRuleIndicatorSystemSettingEditorForm(const TasRuleEditorContext& context, QWidget* parent = nullptr);

    TasParameterEditorModel& Model() { return *m_model; }
    QTableView* Grid() const { return m_grid; }
    // The "List" button of a row.
    void EditList(int row);

protected:
    void LoadIndicator(int indicator) override;
    void ClearIndicator() override;
    bool Commit() override;

private:
    QCoro::Task<> readParameters(int indicator, quint64 load);

    TasParameterEditorModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    quint64 m_load = 0;
};
