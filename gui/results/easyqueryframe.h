#pragma once

#include "gui/results/resultview.h"
#include "results/quickquerybuilder.h"
#include "results/quickquerysettings.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;
class TResultGrid;
class TasOpValueListModel;
class TasQuickQueryFilterModel;
class TasResultViewContext;

// Quick Query (TEasyQueryFrame): ranks and filters the results without SQL.
// A filter grid over the result grid takes a criterion per column (row 2)
// and a sort order set by clicking the headings (row 1, Shift adds a
// column); "Top" limits the rows; the Op Explorer narrows them to chosen
// values of one rule. Every change posts one rebuild of the query, which
// runs once the event that caused it has been handled.
class TEasyQueryFrame final : public QWidget, public TasResultView {
    Q_OBJECT
public:
    // prefix: where the settings go in the project file ("DefEasyQuery_"
    // for the main window's tab).
    TEasyQueryFrame(TasResultViewContext& context, const QString& prefix, QWidget* parent = nullptr);
    ~TEasyQueryFrame() override;

    // The statement the current settings give.
    QString BuildSql() const;
    // Builds the statement and shows its rows; a statement the database
    // refuses shows the whole table instead. Nothing while no table is open.
    void ApplyQuery();
    // Posts one rebuild (ApplyQuery after the current event).
    void RebuildQuery();
    // The number of rebuilds run so far, for tests.
    int RebuildCount() const { return m_rebuilds; }
    void UpdateCounters();

    TResultGrid& Grid() { return *m_grid; }
    TasQuickQueryFilterModel& FilterModel() { return *m_filterModel; }
    TasOpValueListModel& ValueModel() { return *m_valueModel; }
    const TasQuickQuerySettings& Settings() const { return m_settings; }

    void SuspendLayoutCapture() override;
    void ResumeLayoutCapture(bool created) override;
    void CloseResultQuery() override;
    void ReopenResultQuery() override;
    void ApplyColumnLayout() override;
    void SetStatColumnVisible(const QString& field, bool visible) override;
    void RestoreViewSettings() override;
    void AutoRefresh() override;
    void LookupChanged() override;
    void ResetSettings() override;
    void ReadSettings(const TasKeyValueReader& keys) override;
    void WriteSettings(TasKeyValueList& keys) const override;
    // The same under another prefix (a query report window's "Queries_<i>_").
    void ReadSettingsAt(const TasKeyValueReader& keys, const QString& prefix);
    void WriteSettingsAt(TasKeyValueList& keys, const QString& prefix) const;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    bool storing() const;
    TasQuickQueryExplorer explorer() const;
    void rebuildExplorerCombo();
    void explorerRuleChosen();
    void syncFilterGrid();
    void fitFilterGrid();
    void syncWidthsToResultGrid();
    void restoreFilterFromSnapshot();
    void headingClicked(int column);
    void refreshGrid();

    TasResultViewContext& m_context;
    QString m_prefix;
    TasQuickQuerySettings m_settings;
    int m_rebuilds = 0;
    bool m_restoring = false;
    bool m_syncing = false;

    QCheckBox* m_limitRecords = nullptr;
    QLineEdit* m_limitValue = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QPushButton* m_update = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_current = nullptr;
    QComboBox* m_explorerRule = nullptr;
    QRadioButton* m_currentSelection = nullptr;
    QRadioButton* m_checkedItems = nullptr;
    QTableView* m_valueList = nullptr;
    TasOpValueListModel* m_valueModel = nullptr;
    QTableView* m_filterGrid = nullptr;
    TasQuickQueryFilterModel* m_filterModel = nullptr;
    TResultGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
};
