#pragma once

#include <QString>

namespace QuorvantaNode {

// The seven settings of a trading system, addressed by index:
// 0 initial capital, 1 interest rate (percent a year on idle cash),
// 2 commission, 3 order size (units per order), 4 fill mechanism,
// 5 single entry per direction, 6 close at end of day.
struct TasSystemSettings {
    enum class Commission { None, FlatRate, PerUnit };
    enum class Fill { Exact, Average, Worst, LimitedWorst, BidWorst, AskWorst };

    static constexpr int Count = 7;

    double InitialCapital = 100000.0;
    double InterestRate = 0.0;
    Commission CommissionKind = Commission::None;
    double CommissionBase = 0.0; // the flat rate, or the base of a per-unit commission
    double CommissionPerUnit = 0.0; // per unit, with Commission::PerUnit
    int OrderSize = 10;
    Fill FillKind = Fill::Exact;
    int FillLimit = 1; // with the limited fills: tenths of the way from the open to the worst price
    bool SingleEntry = true;
    bool CloseEndOfDay = false;

    // The value of setting index in its locale-neutral form ("100000",
    // "**FLATRATE,1,1,@10", "**LIMITEDWORST,1,0,3", "1"); empty for an
    // index out of range.
    QString Get(int index) const;
    // Returns false and changes nothing when the index is out of range or
    // the value cannot be honoured: capital not above 0, interest outside
    // -100..100, a negative commission, an order size outside 1..1000000,
    // a fill limit outside 0..100, a flag other than 0 or 1, an unknown
    // commission or fill name.
    bool Set(int index, const QString& text);

    // Commission of one fill of the given number of units.
    double CommissionFor(int units) const;

    friend bool operator==(const TasSystemSettings&, const TasSystemSettings&) = default;
};

} // namespace QuorvantaNode
