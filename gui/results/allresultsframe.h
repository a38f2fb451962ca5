#pragma once

#include "gui/results/resultview.h"
#include "results/dbgridvisualsnapshot.h"

#include <QWidget>

class QAction;
class QMenu;
class TResultGrid;
class TasResultViewContext;
class TasResultsDatabase;

// The "All Results" tab: every row of the results table in a grid
// (DBGrid_AllResults) with its pop-up menu (PM_AllResults). Its column
// layout, with the column its rows are sorted by, is saved with the project
// under AllResultsTable_. Sorting happens in SQL, served by the column's
// index.
class TAllResultsFrame final : public QWidget, public TasResultView {
    Q_OBJECT
public:
    static constexpr const char* Prefix = "AllResultsTable_";

    explicit TAllResultsFrame(TasResultViewContext& context, QWidget* parent = nullptr);

    TResultGrid& Grid() { return *m_grid; }
    // The column the rows are sorted by (empty: table order) and its
    // direction; a heading click sorts by its column, a second click on it
    // sorts descending. Kept with the layout.
    QString SortField() const { return m_sortField; }
    bool SortDescending() const { return m_sortDescending; }
    void SortBy(const QString& field, bool descending);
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
    void headingClicked(int column);
    QString sortedSql(TasResultsDatabase& database) const;
    void showSortMark();

    TasResultViewContext& m_context;
    TResultGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
    TDBGridVisualSnapshot m_snapshot;
    QString m_sortField;
    bool m_sortDescending = false;
};
