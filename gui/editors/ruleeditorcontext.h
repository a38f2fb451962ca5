#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"
#include "run/chartsnapshot.h"

#include <QString>
#include <QVector>

#include <functional>
#include <optional>

class TTextListEditor;
class TasMessageDialog;

// What the rule editors work on: the local node, the Setup tab's chart and
// system, the rules grid's rules and the way a rule from an editor is put
// into the grid, the list editor and the message dialog.
struct TasRuleEditorContext {
    TasLocalNodeAccess Node;
    TasValueFormat Format;
    TasMessageDialog* Messages = nullptr;
    TTextListEditor* ListEditor = nullptr;
    std::function<QString()> Chart;
    std::function<QString()> System;
    std::function<QVector<TOptimizationSetupItem>()> Rules;
    // The rule of a rules grid row; none for a row that holds none.
    std::function<std::optional<TOptimizationSetupItem>(int row)> RuleAt;
    // Overwrites the row of the same target, or appends an enabled rule.
    std::function<void(const TOptimizationSetupItem&)> PutRule;
};
