/*
 * Matches optimization rules to targets by their class and by trimmed texts compared without
 * regard to case. It finds the first rule that matches and builds the rule an editor writes from
 * it. Both editors use these functions so that a rule is found the same way everywhere.
 */
#include "editors/rulefinder.h"

namespace {

bool same(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

} // namespace

bool IsRuleOf(const TOptimizationSetupItem& rule, int itemType, const QString& itemId, const QString& property,
              const QString& propertyId)
{
    return rule.ItemType == itemType && same(rule.ItemId, itemId) && same(rule.Property, property)
           && same(rule.PropertyId, propertyId);
}

const TOptimizationSetupItem* FindRule(const QVector<TOptimizationSetupItem>& rules, int itemType,
                                       const QString& itemId, const QString& property, const QString& propertyId)
{
    for (const TOptimizationSetupItem& rule : rules)
        if (IsRuleOf(rule, itemType, itemId, property, propertyId))
            return &rule;
    return nullptr;
}

std::optional<TOptimizationSetupItem> RuleToWrite(const QVector<TOptimizationSetupItem>& rules, int itemType,
                                                  const QString& itemId, const QString& property,
                                                  const QString& propertyId, bool on)
{
    const TOptimizationSetupItem* existing = FindRule(rules, itemType, itemId, property, propertyId);
    // Switching off a target that has no rule yields nothing, so turning something off never adds
    // a rule.
    if (!existing && !on)
        return std::nullopt;
    TOptimizationSetupItem rule;
    if (existing) {
        // The copy keeps every field of the existing rule that the caller does not overwrite.
        rule = *existing;
    } else {
        // A new rule takes the target's texts as given, without trimming them.
        rule.ItemType = itemType;
        rule.ItemId = itemId;
        rule.Property = property;
        rule.PropertyId = propertyId;
    }
    rule.Enable = on;
    return rule;
}
