/*
 * Builds the list editor and the four rule editors once, all from one context with the message
 * dialog and list editor filled in. Open routes a rule kind to its editor, passing the index read
 * from the rule's ItemId (the chart editor takes none).
 */
#include "gui/editors/ruleeditors.h"

#include "gui/editors/rulechartsettingseditorform.h"
#include "gui/editors/ruledatasettingseditorform.h"
#include "gui/editors/ruleindicatorsystemparamseditorform.h"
#include "gui/editors/ruleindicatorsystemsettingeditorform.h"
#include "gui/editors/textlisteditor.h"

namespace {

// A series or indicator index from a rule's ItemId; none when it is empty
// or no number.
std::optional<int> indexOf(const QString& itemId)
{
    // Trace: " 3 " gives 3; "", "abc" and "-1" give none, which the editors take as no index.
    bool ok = false;
    const int index = itemId.trimmed().toInt(&ok);
    if (!ok || index < 0)
        return std::nullopt;
    return index;
}

} // namespace

TasRuleEditors::TasRuleEditors(TasRuleEditorContext context, TasMessageDialog& messages,
                               std::function<QString()> symbolFolder)
{
    // The list editor is made first, because each editor copies the context when it is built and
    // must find the list editor's pointer already in it.
    m_list = std::make_unique<TTextListEditor>(messages, std::move(symbolFolder));
    context.Messages = &messages;
    context.ListEditor = m_list.get();
    m_data = std::make_unique<TRuleDataSettingsEditorForm>(context);
    m_chart = std::make_unique<TRuleChartSettingsEditorForm>(context);
    m_parameters = std::make_unique<TRuleIndicatorSystemSettingEditorForm>(context);
    m_system = std::make_unique<TRuleIndicatorSystemParamsEditorForm>(context);
}

TasRuleEditors::~TasRuleEditors() = default;

int TasRuleEditors::Open(QWidget* owner, Kind kind, const QString& itemId, int row)
{
    switch (kind) {
    case Kind::IndicatorParameters:
        return m_parameters->Open(owner, indexOf(itemId), row);
    case Kind::IndicatorSystemSettings:
        return m_system->Open(owner, indexOf(itemId), row);
    case Kind::DataSettings:
        return m_data->Open(owner, indexOf(itemId), row);
    case Kind::ChartSettings:
        return m_chart->Open(owner, row);
    }
    // Reached only for a value outside the enum; 0 is the dialog's rejected result.
    return 0;
}

std::optional<QString> TasRuleEditors::EditList(QWidget* owner, const QString& text)
{
    return m_list->Edit(owner, text);
}
