/*
 * Reads superposition text. "None" resets to the default value. Any other text must be a composite
 * value whose name picks a layout, and the layout fixes how many values there are and which group
 * reads each one. readGroup checks and stores each value. On success the name is spelt as in the
 * layout and the rebuilt text is kept for ToText.
 */
#include "node/superposition.h"

#include "node/compositevalue.h"
#include "node/valuetext.h"

#include <array>

namespace QuorvantaNode {

namespace {

enum class Group { RealSize, IntegerSize, TickSize, Reversal, Break, MinBoxSize };

struct Layout {
    const char* Name;
    TasSuperPosition::Type Kind;
    std::array<Group, 4> Groups;
    int Count;
};

using T = TasSuperPosition::Type;
using G = Group;

// Names are matched without regard to case, and any name not listed here is refused. Slots of
// Groups past Count are never read.
const Layout layouts[] = {
    { "**MoBar", T::MoBar, { G::RealSize, G::TickSize, G::Break }, 3 },
    { "**PriceRange", T::PriceRange, { G::RealSize, G::Break }, 2 },
    { "**VolRange", T::VolRange, { G::IntegerSize, G::Break }, 2 },
    { "**PctRange", T::PctRange, { G::RealSize, G::Break }, 2 },
    { "**TickRange", T::TickRange, { G::IntegerSize, G::Break }, 2 },
    { "**TLB", T::LineBreak, { G::IntegerSize, G::Break }, 2 },
    { "**Kagi", T::Kagi, { G::RealSize, G::Break }, 2 },
    { "**Renko", T::Renko, { G::RealSize, G::Break }, 2 },
    { "**PointFigure", T::PointFigure, { G::RealSize, G::Reversal, G::Break, G::MinBoxSize }, 4 },
};

bool positiveReal(const QString& text, double& value)
{
    return TasValueText::ParseReal(text, value) && value > 0.0;
}

// Integers stay below a billion so that later products (ticks times 0.01,
// boxes times the box size) cannot overflow or lose their meaning.
bool positiveInteger(const QString& text, qint64& value)
{
    // The accepted range is 1 to 999,999,999.
    return TasValueText::ParseInteger(text, value) && value > 0 && value < 1000000000;
}

bool readGroup(Group group, const QString& text, TasSuperPosition& out)
{
    double real = 0.0;
    qint64 integer = 0;
    switch (group) {
    case Group::RealSize:
        return positiveReal(text, out.Size);
    case Group::IntegerSize:
    case Group::Reversal:
        if (!positiveInteger(text, integer))
            return false;
        // Reversal and IntegerSize share the same integer checks and differ only in the field they
        // store.
        if (group == Group::Reversal)
            out.Reversal = int(integer);
        else
            out.Size = double(integer);
        return true;
    case Group::TickSize:
        return positiveReal(text, out.TickSize);
    case Group::Break:
        return TasValueText::ParseFlag(text, out.BreakOnDayChange);
    case Group::MinBoxSize:
        // Only a floor under the box size: zero leaves the box as it is.
        if (!TasValueText::ParseReal(text, real) || real < 0.0)
            return false;
        out.MinBoxSize = real;
        return true;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

} // namespace

bool TasSuperPosition::Parse(const QString& text, TasSuperPosition& out)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) {
        out = TasSuperPosition();
        return true;
    }
    TasCompositeValue value;
    if (!TasCompositeValue::Parse(t, value))
        return false;
    for (const Layout& layout : layouts) {
        if (value.Name.compare(QLatin1String(layout.Name), Qt::CaseInsensitive) != 0)
            continue;
        // A known name with the wrong number of values is refused outright, with no other layout
        // tried.
        if (value.Values.size() != layout.Count)
            return false;
        // Results are built in a fresh value, so out stays unchanged if any group fails.
        TasSuperPosition read;
        read.Kind = layout.Kind;
        for (int g = 0; g < layout.Count; ++g)
            if (!readGroup(layout.Groups[g], value.Values[g], read))
                return false;
        // Example: "**pricerange" is stored back as "**PriceRange".
        value.Name = QLatin1String(layout.Name);
        read.m_text = value.ToText();
        out = read;
        return true;
    }
    return false;
}

} // namespace QuorvantaNode
