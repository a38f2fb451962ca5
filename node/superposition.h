#pragma once

#include <QString>

namespace QuorvantaNode {

// The superposition of a data series: how its bars are rebuilt from price
// movement instead of time. Read from the composite values the optimizer
// sends ("**PriceRange,2,1,@0.5,0,1": name, group count, kind/value pairs),
// one value per group in this order:
//   **MoBar        Range (real), Tick Size (real), break
//   **PriceRange   Range (real), break
//   **VolRange     Range (integer), break
//   **PctRange     Percent (real), break
//   **TickRange    Range (integer, ticks of 0.01), break
//   **TLB          Lines (integer), break
//   **Kagi         Turn Around (real), break
//   **Renko        Turn Around (real), break
//   **PointFigure  Box Size (real), Reversal (integer), break, Min Box Size (real)
// where break is the "break on day change" flag, 0 or 1.
struct TasSuperPosition {
    enum class Type { None, MoBar, PriceRange, VolRange, PctRange, TickRange, LineBreak, Kagi, Renko, PointFigure };

    Type Kind = Type::None;
    // Range, percent, tick count, volume, line count, turn around or box
    // size, by kind.
    double Size = 0.0;
    double TickSize = 0.0; // momentum bars
    int Reversal = 0; // point and figure, in boxes
    double MinBoxSize = 0.0; // point and figure
    bool BreakOnDayChange = true;

    // Returns false (out unchanged) for anything but "None" (any case) or a
    // value of the kinds above with its group count, a size above zero and a
    // break flag of 0 or 1; the minimum box size may also be zero. A
    // "**LastChosenSuperPos" value is refused: there is no superposition
    // chosen before to repeat.
    static bool Parse(const QString& text, TasSuperPosition& out);
    // "None", or the composite value as read with its name spelt as above.
    QString ToText() const { return m_text; }

    bool IsNone() const { return Kind == Type::None; }

    friend bool operator==(const TasSuperPosition&, const TasSuperPosition&) = default;

private:
    QString m_text = QStringLiteral("None");
};

} // namespace QuorvantaNode
