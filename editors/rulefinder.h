#pragma once

#include "engine/optimizationsetupitem.h"

#include <QVector>

// The rule of a target among the rules grid's rules: the first with the same
// class, ItemId, Property and PropertyId, the texts trimmed and compared
// without regard to case, as a rule from an editor finds its row. Null when
// there is none.
const TOptimizationSetupItem* FindRule(const QVector<TOptimizationSetupItem>& rules, int itemType,
                                       const QString& itemId, const QString& property, const QString& propertyId);
