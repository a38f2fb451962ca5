#pragma once

#include "editors/compositechoice.h"
#include "editors/editorcheck.h"
#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QStringList>
#include <QVector>

// What the "Data Settings" editor holds for one data series: the symbol
// list, the seven bar types and the superposition types, each behind its
// check boxes, and the three "Data" rules (Symbol, BarType, SuperPosition,
// all String lists) it reads and writes. Entries hold display form.
class TasDataSettingsModel final {
public:
    // The choice sets' names in control names ("CB_BarType_Tick",
    // "Edit_SuperPos_PointFigure_2_Min").
    static QString BarTypeSet() { return QStringLiteral("BarType"); }
    static QString SuperPosSet() { return QStringLiteral("SuperPos"); }

    explicit TasDataSettingsModel(const TasValueFormat& format);

    // The defaults of a new rule: every box cleared, the symbol list "MSFT".
    static TasChoiceSet DefaultBarTypes();
    static TasChoiceSet DefaultSuperPositions();

    // Loads series k's rules from the rules grid's rules; what has no rule
    // shows its defaults unchecked.
    void Load(const QVector<TOptimizationSetupItem>& rules, int series);
    int Series() const { return m_series; }

    // Every range, checked or not, in the fixed order; the first failure.
    TasEditorCheck Check() const;
    // The rules to put into the grid: each existing rule rebuilt, a new one
    // only when its tab's main box is checked.
    QVector<TOptimizationSetupItem> Rules(const QVector<TOptimizationSetupItem>& rules) const;

    bool SymbolOn = false;
    QStringList Symbols;
    bool BarTypeOn = false;
    TasChoiceSet BarTypes;
    bool SuperPositionOn = false;
    TasChoiceSet SuperPositions;

private:
    TasValueFormat m_format;
    int m_series = 0;
};
