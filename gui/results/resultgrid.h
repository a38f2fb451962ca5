#pragma once

#include "gui/results/resultgridmodel.h"

#include <QTableView>

class QMenu;
class TDBGridVisualSnapshot;
class TasResultsDatabase;
class TasStatLookup;

// A result grid: the rows of one SQL statement over the results, read as
// they come into view, with the statistics' decimals and colours. Records
// its column layout into a snapshot while capturing is on, keeps the
// selected rows (by ID) when it is refreshed, copies the selected rows to
// the clipboard as tab-separated text with headings (Ctrl+C), and reports a
// double-clicked row's ID for case activation.
class TResultGrid final : public QTableView {
    Q_OBJECT
public:
    static constexpr int IdColumnWidth = 50;
    static constexpr int DefaultColumnWidth = 80;
    static constexpr int SortMarkRoom = 16;
    static constexpr int DefaultStringColumnWidth = 100;

    explicit TResultGrid(QWidget* parent = nullptr);

    TasResultGridModel& Model() { return m_model; }
    const TasResultGridModel& Model() const { return m_model; }

    // The lookup that formats statistic cells; not owned.
    void SetLookup(const TasStatLookup* lookup) { m_model.SetLookup(lookup); }
    // The snapshot this grid records into and applies; not owned.
    void SetSnapshot(TDBGridVisualSnapshot* snapshot) { m_snapshot = snapshot; }
    TDBGridVisualSnapshot* Snapshot() const { return m_snapshot; }
    // The pop-up menu of the grid; not owned.
    void SetPopupMenu(QMenu* menu) { m_popup = menu; }

    // Shows the rows of sql; false (grid empty) when the statement fails.
    bool SetQuery(TasResultsDatabase* database, const QString& sql);
    // Reruns the statement, keeping the scroll position and the selected
    // rows.
    bool Refresh();
    void Close();

    // Headings from the rules' aliases, visibility of statistic columns by
    // the lookup, then the saved widths (or the defaults: text columns
    // stringWidth, ID 50).
    void ApplyColumnLayout(const TasStatLookup* lookup, const QStringList& aliases, int stringWidth);
    // Shows or hides the column of a field.
    void SetFieldVisible(const QString& field, bool visible);

    // The selected rows (or the current one) as tab-separated text with the
    // visible columns' headings.
    QString SelectionText() const;
    void CopySelection() const;
    // The ID text of a row ("" when the statement has no ID).
    QString IdText(int row) const;

signals:
    // A row was double-clicked: its ID text, "" when it has none.
    void CaseActivated(const QString& idText);
    // The user resized a column.
    void ColumnResized();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void capture();

    TasResultGridModel m_model;
    TDBGridVisualSnapshot* m_snapshot = nullptr;
    QMenu* m_popup = nullptr;
};
