#pragma once

#include "editors/ruleeditorkind.h"
#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QMenu;
class QTableView;
class TasMessageDialog;
class TasRulesGridModel;

// The Rules tab: the buttons "Add" (with its menu of rule editors), "Add
// Blank", "Edit ...", "Delete" and "Delete All" above the rules grid
// `Grid_OptimizationParameters`. Editing a cell changes the grid only; the
// rules reach the setup when it is next captured.
class TasRulesPage final : public QWidget {
    Q_OBJECT
public:
    // Which rule editor an "Add" item or "Edit ..." asks for.
    using Editor = TasRuleEditorKind;

    TasRulesPage(const TasValueFormat& format, TasMessageDialog& messages, QWidget* parent = nullptr);

    TasRulesGridModel& Model() { return *m_model; }
    QTableView* Grid() const { return m_grid; }
    QMenu* AddMenu() const { return m_addMenu; }

    // The row the buttons act on; -1 when none.
    int CurrentRow() const;

    // "Add" items and "Edit ..." open the rule editor of a kind: itemId is
    // the row's "Id" and row the grid row (-1 for a new rule). Without an
    // installed editor they do nothing.
    using EditorHook = std::function<void(Editor editor, const QString& itemId, int row)>;
    void SetEditorHook(EditorHook hook) { m_editorHook = std::move(hook); }
    // The "List" cell's editor: given the starting text, returns the new
    // text or nothing when cancelled. Without one the cell is not edited.
    using ListEditorHook = std::function<std::optional<QString>(const QString& text)>;
    void SetListEditorHook(ListEditorHook hook) { m_listEditorHook = std::move(hook); }

    void Add(Editor editor);
    void AddBlank();
    void EditCurrent();
    void DeleteCurrent();
    void DeleteAll();
    void EditList(int row);

    // A line under the grid that says why a rule or a value was refused;
    // empty hides it. A later accepted edit clears it.
    void ShowProblem(const QString& message);
    QString Problem() const;

private:
    void openEditor(Editor editor, const QString& itemId, int row);

    TasMessageDialog& m_messages;
    TasRulesGridModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QMenu* m_addMenu = nullptr;
    QLabel* m_problem = nullptr;
    EditorHook m_editorHook;
    ListEditorHook m_listEditorHook;
};
