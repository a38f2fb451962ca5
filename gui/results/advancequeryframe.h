#pragma once

#include "gui/results/resultview.h"
#include "results/advancequerysettings.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class TResultGrid;
class TasResultViewContext;

// Advance Query (TAdvanceQueryFrame): any SQL statement over the results,
// typed, loaded from an SQL definition or strategy file, or taken from the
// Quick Query. Statements run on the database's read-only connection: one
// that fails, or that would change anything, shows all rows instead, and
// "Apply Query" says why.
class TAdvanceQueryFrame final : public QWidget, public TasResultView {
    Q_OBJECT
public:
    static constexpr const char* ErrorText = "Error in SQL statement, result set to select all";
    static constexpr const char* EraseQuestion = "Erase existing SQL?";

    TAdvanceQueryFrame(TasResultViewContext& context, const QString& prefix, QWidget* parent = nullptr);

    // Where "Quick Query" takes its statement from (the main window's
    // Quick Query tab).
    void SetQuickQuerySource(std::function<QString()> source) { m_quickQuerySql = std::move(source); }

    // Runs the memo's statement and keeps it as the stored one. Returns
    // false when it failed; all rows are then shown and ErrorString() says
    // why.
    bool ApplySql();
    QString ErrorString() const { return m_error; }
    void UpdateCounters();

    TResultGrid& Grid() { return *m_grid; }
    QPlainTextEdit& Memo() { return *m_memo; }
    const TasAdvanceQuerySettings& Settings() const { return m_settings; }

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
    void showEvent(QShowEvent* event) override;

private:
    bool confirmErase();
    void applyAndTell();
    void showError();
    void refreshGrid();
    QString storedSql() const;
    void loadInto(const QString& title, const QString& folder);

    TasResultViewContext& m_context;
    QString m_prefix;
    TasAdvanceQuerySettings m_settings;
    std::function<QString()> m_quickQuerySql;
    QString m_error;
    bool m_restoring = false;

    QPlainTextEdit* m_memo = nullptr;
    QCheckBox* m_autoUpdate = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_current = nullptr;
    TResultGrid* m_grid = nullptr;
    QMenu* m_popup = nullptr;
};
