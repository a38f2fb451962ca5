#pragma once

#include "gui/results/resultview.h"
#include "results/dbgridvisualsnapshot.h"

#include <QWidget>

class QAction;
class QMenu;
class TResultGrid;
class TasResultViewContext;

// The "All Results" tab: every row of the results table in a grid
// (DBGrid_AllResults) with its pop-up menu (PM_AllResults). Its column
// layout is saved with the project under AllResultsTable_.
class TAllResultsFrame final : public QWidget, public TasResultView {
    Q_OBJECT
public:
    static constexpr const char* Prefix = "AllResultsTable_";

    explicit TAllResultsFrame(TasResultViewContext& context, QWidget* parent = nullptr);

    TResultGrid& Grid() { return *m_grid; }
    qint64 RowCount() const;
    // Reruns the query (keeping scroll position and selection).
    void RefreshGrid();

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

signals:
    void RowCountChanged();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TasResultViewContext& m_context;
    TResultGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    TDBGridVisualSnapshot m_snapshot;
};
