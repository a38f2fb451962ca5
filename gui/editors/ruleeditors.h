#pragma once

#include "editors/ruleeditorkind.h"
#include "gui/editors/ruleeditorcontext.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;
class TRuleChartSettingsEditorForm;
class TRuleDataSettingsEditorForm;
class TRuleIndicatorSystemParamsEditorForm;
class TRuleIndicatorSystemSettingEditorForm;
class TTextListEditor;

// The four rule editors and the list editor, made once and kept for the
// program's life; the Rules tab opens them by the kind of rule.
class TasRuleEditors final {
public:
    using Kind = TasRuleEditorKind;

    // context.ListEditor is set to the list editor made here; symbolFolder
    // gives the data directory's "SymbolList" folder.
    TasRuleEditors(TasRuleEditorContext context, TasMessageDialog& messages, std::function<QString()> symbolFolder);
    ~TasRuleEditors();
    TasRuleEditors(const TasRuleEditors&) = delete;
    TasRuleEditors& operator=(const TasRuleEditors&) = delete;

    // Opens the editor of a kind for the row's ItemId (empty: a new rule);
    // row is the rules grid row it was opened from, -1 for none. Returns the
    // editor's result (1 after OK).
    int Open(QWidget* owner, Kind kind, const QString& itemId, int row);
    // The list editor over owner; the text after OK.
    std::optional<QString> EditList(QWidget* owner, const QString& text);

    TRuleDataSettingsEditorForm& DataSettings() { return *m_data; }
    TRuleChartSettingsEditorForm& ChartSettings() { return *m_chart; }
    TRuleIndicatorSystemSettingEditorForm& Parameters() { return *m_parameters; }
    TRuleIndicatorSystemParamsEditorForm& SystemSettings() { return *m_system; }
    TTextListEditor& ListEditor() { return *m_list; }

private:
    std::unique_ptr<TTextListEditor> m_list;
    std::unique_ptr<TRuleDataSettingsEditorForm> m_data;
    std::unique_ptr<TRuleChartSettingsEditorForm> m_chart;
    std::unique_ptr<TRuleIndicatorSystemSettingEditorForm> m_parameters;
    std::unique_ptr<TRuleIndicatorSystemParamsEditorForm> m_system;
};
