#pragma once

#include "editors/compositechoice.h"
#include "editors/editorcheck.h"
#include "engine/optimizationsetupitem.h"
#include "engine/valueforms.h"

#include <QVector>

// What the "Indicator System Settings" editor holds for one indicator: the
// ranges of initial capital, interest rate and order size, the commission
// and fill mechanism choices, the two on/off settings, and the "System"
// rules (PropertyId 0 to 6) it reads and writes.
class TasSystemSettingsModel final {
public:
    // PropertyId of each setting.
    enum Setting : int { InitCap = 0, IRate = 1, Comm = 2, OrderSize = 3, FillMech = 4, SingleEntry = 5, CloseEOD = 6 };

    struct Range {
        bool On = false;
        QString Minimum;
        QString Maximum;
        QString Step;
        friend bool operator==(const Range&, const Range&) = default;
    };

    static QString CommissionSet() { return QStringLiteral("Commission"); }
    static QString FillSet() { return QStringLiteral("Fill"); }
    // Prefix of a range setting's entries ("Edit_InitialCapital").
    static QString RangePrefix(int setting);

    explicit TasSystemSettingsModel(const TasValueFormat& format);

    static TasChoiceSet DefaultCommissions();
    static TasChoiceSet DefaultFills();

    // Loads indicator i's rules; a setting without a rule shows its
    // defaults unchecked.
    void Load(const QVector<TOptimizationSetupItem>& rules, int indicator);
    int Indicator() const { return m_indicator; }

    // The ranges in the fixed order, checked or not (the Bid and Ask
    // limited-worst ranges are not); the first failure.
    TasEditorCheck Check() const;
    // The rules in the order initial capital, interest rate, order size,
    // single entry, close at end of day, commission, fill mechanism: an
    // existing rule rewritten, a new one only when its box is checked.
    QVector<TOptimizationSetupItem> Rules(const QVector<TOptimizationSetupItem>& rules) const;

    Range InitialCapital;
    Range InterestRate;
    Range OrderSizeRange;
    bool CommissionOn = false;
    TasChoiceSet Commissions;
    bool FillOn = false;
    TasChoiceSet Fills;
    bool SingleEntryOn = false;
    bool CloseEODOn = false;

private:
    TasValueFormat m_format;
    int m_indicator = 0;
};
