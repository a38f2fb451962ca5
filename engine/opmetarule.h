#pragma once

#include "engine/opmetaitem.h"
#include "engine/valueforms.h"

#include <QString>

// A composite list entry: a list entry whose trimmed text begins with "**"
// and packs a small grid of settings. Its tokens, separated by commas: the
// name (with its "**"), the active flag ("1" = active), the number of groups
// n, then n groups of kind, first, last and step in storage form. Every token
// is non-empty. Its values are the combinations of the groups' ranges, the
// last group moving fastest.
class TasOpMetaRule final {
public:
    // Returns false when the text is not a well-formed composite entry.
    bool Parse(const QString& text);

    bool IsActive() const { return Flag == QLatin1String("1"); }
    int GroupCount() const { return int(Kinds.size()); }

    // Every group at its first value, as written in the entry.
    QString FirstValue() const;
    // Every group at its last value, as written in the entry.
    QString LastValue() const;
    // The composite value after `current` (odometer, last group fastest), or
    // false when `current` is the last combination or not one of this entry.
    bool NextValue(const QString& current, const TasValueFormat& format, QString& next) const;
    // Product of the groups' counts; 0 when the entry is inactive.
    qint64 ValueCount(const TasValueFormat& format) const;
    // The number of values that stepping group g from its first value yields,
    // at least 1.
    qint64 GroupCount(int g, const TasValueFormat& format) const;

    QString WholeText;
    QString Name;
    QString Flag;
    TasOptypeArray Kinds;
    TasOpvalueArray Firsts;
    TasOpvalueArray Lasts;
    TasOpvalueArray Steps;

private:
    QString valueWith(const TasOpvalueArray& values) const;
};
