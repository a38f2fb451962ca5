#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/rangecheck.h"
#include "engine/valueforms.h"

#include <QString>

// The one check of a rule's values, shared by every place a rule is made or
// changed: the rule editors, the rules grid's cells, the command
// line's rules and Start. A value passes when it reads in the rule's kind
// (its storage form or its display form); a numeric range also passes the
// editors' range check, and so does each group of an active composite list
// entry that an editor checks. Messages name the rule and the value.
class TasRuleCheck final {
public:
    // The value fields of a rule, as the grid and the dialog show them.
    enum class Field { First, Last, Inc, MinInc, Fixed, ListEntry };

    struct Result {
        bool Passed = true;
        QString Message;
        // The field that failed (the one to correct).
        Field Failed = Field::First;
        // A value did not read (rather than a range that does not hold).
        bool Unreadable = false;
    };

    explicit TasRuleCheck(const TasValueFormat& format)
        : m_format(format)
    {
    }

    // Whether one value of a field reads in the rule's kind. Steps of Date
    // and Time rules are whole numbers; empty reads for MinInc only.
    // Composite list entries ("**...") must be well formed.
    bool Reads(const QString& text, int kind, Field field) const;
    // The refusal of one value (ruleName: how the user knows the rule, for
    // example "Rule 2 (Param_1_0)"; fieldCaption: how the window in front
    // calls the field, its grid name when empty); a passed result when it
    // reads. Every window that takes rule values refuses them in these words.
    Result CheckValue(const QString& ruleName, const QString& text, int kind, Field field,
                      const QString& fieldCaption = {}) const;
    // Every value of a rule (storage or display form) that its operation
    // uses, then its range. label: the name of the range in the range
    // check's messages when the rule's target has no editor label of its own.
    Result Check(const TOptimizationSetupItem& rule, const QString& ruleName, const QString& label) const;

    // The editors' label and sign rule of a rule's own range; label when its
    // target has none (indicator parameters take either sign).
    static QString RangeLabel(const TOptimizationSetupItem& rule, const QString& label, int* signRule = nullptr);
    static QString FieldName(Field field);
    // The label and sign rule under which the data and system settings
    // editors check range group g of the composite entry called name
    // (compared without regard to case); an empty label when no editor
    // checks that group.
    static QString CompositeGroupLabel(const QString& name, int g, int* signRule = nullptr);

private:
    Result range(int kind, const QString& first, const QString& last, const QString& step, const QString& label,
                 int signRule) const;

    TasValueFormat m_format;
};
