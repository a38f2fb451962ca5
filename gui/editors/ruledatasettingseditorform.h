#pragma once

#include "editors/datasettingsmodel.h"
#include "gui/editors/ruleeditordialog.h"

#include <QCoroTask>

#include <optional>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "Data Settings": the symbol list, bar types and superposition of one data
// series of the chart, made into the series' three "Data" rules on OK. The
// drop-down "Data" lists the chart's series as the local node reports them.
class TRuleDataSettingsEditorForm final : public TasRuleEditorDialog {
    Q_OBJECT
public:
    explicit TRuleDataSettingsEditorForm(const TasRuleEditorContext& context, QWidget* parent = nullptr);

    // Loads series k (none: the first) and shows the editor modally over
    // owner; row is the rules grid row it was opened from (-1: none).
    int Open(QWidget* owner, std::optional<int> series, int row);
    // Loads series k into the tabs without showing the editor.
    void Prepare(std::optional<int> series);

    const TasDataSettingsModel& Model() const { return m_model; }
    // The symbol list's "List ...".
    void EditSymbols();

protected:
    bool Commit() override;

private:
    void showModel();
    void readControls();
    void applyEnabling();
    void seriesChosen(int comboIndex);
    QCoro::Task<> readSeries();

    TasDataSettingsModel m_model;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_symbolOn = nullptr;
    QPlainTextEdit* m_symbols = nullptr;
    QPushButton* m_symbolList = nullptr;
    QCheckBox* m_barTypeOn = nullptr;
    TasChoiceSetPanel* m_barTypes = nullptr;
    QCheckBox* m_superPosOn = nullptr;
    TasChoiceSetPanel* m_superPos = nullptr;
};
