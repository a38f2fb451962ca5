/*
 * Converts a rule between its stored settings and the texts of one grid row, and seeds the list
 * editor with values. Of and WriteTo mirror each other. Values pass through the format's storage
 * and display conversions, with the steps of Date and Time rules converted as Integer. The flags
 * and names are mapped through fixed texts and the name tables.
 */
#include "engine/rulecells.h"

#include "engine/rulesequence.h"

const QString& TasRuleCells::Yes()
{
    static const QString text = QStringLiteral("Y");
    return text;
}

const QString& TasRuleCells::No()
{
    static const QString text = QStringLiteral("N");
    return text;
}

const QString& TasRuleCells::BruteForce()
{
    static const QString text = QStringLiteral("Brute Force");
    return text;
}

const QString& TasRuleCells::MonteCarlo()
{
    static const QString text = QStringLiteral("Monte Carlo");
    return text;
}

int TasRuleCells::StepKind(int kind)
{
    // Date and Time steps are whole days or minutes, so they are shown and read as integers.
    return kind == otDate || kind == otTime ? int(otInteger) : kind;
}

TasRuleCells TasRuleCells::Of(const TOptimizationSetupItem& rule, const TasValueFormat& format)
{
    const int kind = rule.OpType;
    TasRuleCells cells;
    cells.On = rule.Enable ? Yes() : No();
    cells.Hybrid = rule.Hybrid ? BruteForce() : MonteCarlo();
    // A kind or operation that the name tables do not know shows as String or Fixed.
    cells.OpType = SetupNames::OpTypes.value(kind, SetupNames::OpTypes.value(otString));
    cells.MinInc = format.StorageToDisplay(rule.MinInc, StepKind(kind));
    cells.OpBy = SetupNames::OpBys.value(rule.OpBy, SetupNames::OpBys.value(obFixed));
    cells.First = format.StorageToDisplay(rule.OpStart, kind);
    cells.Last = format.StorageToDisplay(rule.OpLast, kind);
    cells.Inc = format.StorageToDisplay(rule.OpInc, StepKind(kind));
    cells.Fixed = format.StorageToDisplay(rule.Fixed, kind);
    QStringList lines;
    for (const QString& entry : rule.OpList)
        lines.append(format.StorageToDisplay(entry, kind));
    cells.List = ListText(lines);
    return cells;
}

void TasRuleCells::WriteTo(TOptimizationSetupItem& rule, const TasValueFormat& format) const
{
    // Any text other than exactly Yes() or BruteForce() reads as off or Monte Carlo.
    rule.Enable = On == Yes();
    rule.Hybrid = Hybrid == BruteForce();
    rule.OpType = SetupNames::OpTypeCode(OpType);
    rule.OpBy = SetupNames::OpByCode(OpBy);
    // The kind is read after OpType is set, so the values convert under the new kind.
    const int kind = rule.OpType;
    rule.MinInc = format.DisplayToStorage(MinInc, StepKind(kind));
    rule.OpStart = format.DisplayToStorage(First, kind);
    rule.OpLast = format.DisplayToStorage(Last, kind);
    rule.OpInc = format.DisplayToStorage(Inc, StepKind(kind));
    rule.Fixed = format.DisplayToStorage(Fixed, kind);
    rule.OpList.clear();
    for (const QString& line : ListLines(List))
        rule.OpList.append(format.DisplayToStorage(line, kind));
}

QStringList TasRuleCells::ListLines(const QString& cell)
{
    QStringList lines;
    for (QString line : cell.split(QLatin1Char('\n'))) {
        // Lines that end in CR LF lose the CR, so pasted text with those line ends gives the same
        // entries.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines.append(line);
    }
    return lines;
}

QString TasRuleCells::ListEditorText(const QString& cell, const TOptimizationSetupItem* rule,
                                     const TasValueFormat& format)
{
    // Any cell that is not empty, and any rule that is not an Integer or Real range, leaves the
    // cell unchanged.
    if (!cell.isEmpty() || !rule || rule->OpBy != obRange || (rule->OpType != otInteger && rule->OpType != otReal))
        return cell;
    const TasRuleSequence sequence(*rule, format, true);
    QStringList lines;
    // At most ListSeedLimit values are listed, however many the range holds.
    const qint64 count = qMin(sequence.ValueCount(), ListSeedLimit);
    for (qint64 k = 0; k < count; ++k)
        lines.append(sequence.ValueAt(k));
    return ListText(lines);
}

