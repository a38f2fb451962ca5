/*
 * Turns a composite list entry into its name, flag and per-group kind, first, last and step, and
 * walks its values as an odometer over the groups. Values are formatted and parsed through
 * TasOpMetaItem. Each group steps through a TasRangeSequence in display form, and the result is
 * converted back to storage form.
 */
#include "engine/opmetarule.h"

#include "engine/rangesequence.h"
#include "project/keyvaluereader.h"

#include <limits>

bool TasOpMetaRule::Parse(const QString& text)
{
    *this = TasOpMetaRule();
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1String("**")))
        return false;
    // For example "**A,1,1,0,1,10,1," splits into 8 tokens; the trailing empty one is dropped,
    // leaving the 3 + 4 × 1 = 7 tokens the count check needs.
    QStringList tokens = trimmed.split(QLatin1Char(','));
    // The last token of the last group may end the text or be followed by one
    // comma.
    if (tokens.size() > 3 && tokens.last().isEmpty())
        tokens.removeLast();
    for (QString& token : tokens) {
        token = token.trimmed();
        if (token.isEmpty())
            return false;
    }
    int groups = 0;
    if (tokens.size() < 3 || !KeyValue::ParseInt(tokens[2], groups) || groups < 0)
        return false;
    if (tokens.size() != 3 + 4 * qsizetype(groups))
        return false;
    // Filled in a local copy, so a failure inside the loop leaves the reset, empty record behind.
    TasOpMetaRule rule;
    rule.WholeText = text;
    rule.Name = tokens[0];
    rule.Flag = tokens[1];
    for (int g = 0; g < groups; ++g) {
        int kind = 0;
        const qsizetype base = 3 + 4 * qsizetype(g);
        if (!KeyValue::ParseInt(tokens[base], kind) || kind < 0)
            return false;
        rule.Kinds.append(kind);
        rule.Firsts.append(tokens[base + 1]);
        rule.Lasts.append(tokens[base + 2]);
        rule.Steps.append(tokens[base + 3]);
    }
    *this = rule;
    return true;
}

QString TasOpMetaRule::valueWith(const TasOpvalueArray& values) const
{
    TasOpMetaItem item;
    item.Name = Name;
    item.Kinds = Kinds;
    item.Values = values;
    return item.Text();
}

QString TasOpMetaRule::FirstValue() const
{
    return valueWith(Firsts);
}

QString TasOpMetaRule::LastValue() const
{
    return valueWith(Lasts);
}

bool TasOpMetaRule::NextValue(const QString& current, const TasValueFormat& format, QString& next) const
{
    TasOpMetaItem item;
    if (!item.Parse(current) || item.Values.size() != Kinds.size())
        return false;
    // Works from the last group back. The first group that can step takes its next value, and each
    // group that cannot is reset to its first value and carries into the group before it. With two
    // groups of 0..1, (0,1) becomes (1,0). When every group wraps, the result is false and next is
    // left unchanged.
    for (int g = GroupCount() - 1; g >= 0; --g) {
        const int kind = Kinds[g];
        const TasRangeSequence group(kind, Firsts[g], Lasts[g], Steps[g], QStringList(), format);
        QString stepped;
        if (group.Next(format.StorageToDisplay(item.Values[g], kind), stepped)) {
            item.Values[g] = format.DisplayToStorage(stepped, kind);
            next = valueWith(item.Values);
            return true;
        }
        item.Values[g] = Firsts[g];
    }
    return false;
}

qint64 TasOpMetaRule::GroupCount(int g, const TasValueFormat& format) const
{
    const int kind = Kinds[g];
    const TasRangeSequence group(kind, Firsts[g], Lasts[g], Steps[g], QStringList(), format);
    QString value = format.StorageToDisplay(Firsts[g], kind);
    // The first value counts as 1, and the walk stops at TasRangeSequence::MaxWalk, so a group
    // never counts more than that; g must index an existing group.
    qint64 count = 1;
    while (count < TasRangeSequence::MaxWalk) {
        QString stepped;
        if (!group.Next(value, stepped))
            break;
        value = stepped;
        ++count;
    }
    return count;
}

qint64 TasOpMetaRule::ValueCount(const TasValueFormat& format) const
{
    if (!IsActive())
        return 0;
    qint64 product = 1;
    for (int g = 0; g < GroupCount(); ++g) {
        const qint64 count = GroupCount(g, format);
        // Saturates at the largest qint64 instead of overflowing; an active entry with no groups
        // yields 1.
        if (count > 0 && product > std::numeric_limits<qint64>::max() / count)
            return std::numeric_limits<qint64>::max();
        product *= count;
    }
    return product;
}
