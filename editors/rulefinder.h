#pragma once

#include "engine/optimizationsetupitem.h"

#include <QVector>

#include <optional>

// Whether rule is the rule of a target: the same class, and the same ItemId,
// Property and PropertyId, the texts trimmed and compared without regard to
// case. Every place that looks for a target's rule (the editors, the rules
// grid putting an editor's rule) matches by this alone.
bool IsRuleOf(const TOptimizationSetupItem& rule, int itemType, const QString& itemId, const QString& property,
              const QString& propertyId);

// The rule of a target among the rules grid's rules: the first that
// IsRuleOf it. Null when there is none.
const TOptimizationSetupItem* FindRule(const QVector<TOptimizationSetupItem>& rules, int itemType,
                                       const QString& itemId, const QString& property, const QString& propertyId);

// The rule an editor writes for a target: a copy of the target's rule among
// rules, or else a new rule of the target, but only when on (an editor never
// makes a rule that is switched off). Enabled = on; the caller sets the
// values.
std::optional<TOptimizationSetupItem> RuleToWrite(const QVector<TOptimizationSetupItem>& rules, int itemType,
                                                  const QString& itemId, const QString& property,
                                                  const QString& propertyId, bool on);
