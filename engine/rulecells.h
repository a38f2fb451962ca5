#pragma once

#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QString>
#include <QStringList>

// A rule's settings as the rule grids show and edit them (the rules grid and
// the parameter editor's grid): values in display form, the flags as "Y" /
// "N" and "Brute Force" / "Monte Carlo", kind and operation by name, the
// list one entry per line. Every grid converts through this one class, so
// that a rule reads back the same from each of them.
struct TasRuleCells {
    QString On;
    QString Hybrid;
    QString OpType;
    QString MinInc;
    QString OpBy;
    QString First;
    QString Last;
    QString Inc;
    QString Fixed;
    QString List;

    // The cells that show rule (storage to display form).
    static TasRuleCells Of(const TOptimizationSetupItem& rule, const TasValueFormat& format);
    // Sets rule's enabled state, Hybrid flag, kind, operation and values
    // from the cells (display to storage form); a kind or operation the
    // names do not know gives String or Fixed, empty list lines are dropped.
    // The rule's target and alias are left alone.
    void WriteTo(TOptimizationSetupItem& rule, const TasValueFormat& format) const;

    static const QString& Yes();
    static const QString& No();
    static const QString& BruteForce();
    static const QString& MonteCarlo();
    static QStringList HybridChoices() { return {BruteForce(), MonteCarlo()}; }

    // The kind of "Min Inc" and "Inc": the steps of Date and Time rules are
    // whole days or minutes.
    static int StepKind(int kind);
    // The entries of a list cell: its lines without a trailing CR, empty
    // ones dropped.
    static QStringList ListLines(const QString& cell);
    static QString ListText(const QStringList& lines) { return lines.join(QLatin1Char('\n')); }
    // The text the list editor starts with for a row whose list cell is cell
    // and whose rule is rule (none: the row makes no rule): the cell, or for
    // an empty cell of an Integer or Real range the range's values, one per
    // line, at most ListSeedLimit of them (a huge range would freeze the
    // window while its values are listed).
    static QString ListEditorText(const QString& cell, const TOptimizationSetupItem* rule,
                                  const TasValueFormat& format);
    static constexpr qint64 ListSeedLimit = 100000;
};
