#pragma once

// The rule editors the Rules tab opens: one for each kind of rule target.
enum class TasRuleEditorKind { IndicatorParameters, IndicatorSystemSettings, DataSettings, ChartSettings };
