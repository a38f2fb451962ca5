/*
 * Parses, checks and formats the seven trading settings as text. Set parses into a copy and
 * commits it only when the value passes its checks, so a rejected value never leaves a
 * half-changed struct. Commission and fill values are composite texts, and the fillNames table
 * drives both setFill and Get, so each fill kind is written back in a form setFill accepts.
 * CommissionFor turns the stored commission into the cost of one fill.
 */
#include "node/systemsettings.h"

#include "node/compositevalue.h"
#include "node/valuetext.h"

namespace QuorvantaNode {

namespace {

// One fill kind's text name; Limited kinds are read and written as a composite value carrying one
// integer limit, the others as the bare name.
struct FillName {
    TasSystemSettings::Fill Fill;
    const char* Name;
    bool Limited;
};

constexpr FillName fillNames[] = {
    { TasSystemSettings::Fill::Exact, "EXACT", false },
    { TasSystemSettings::Fill::Average, "AVERAGE", false },
    { TasSystemSettings::Fill::Worst, "WORST", false },
    { TasSystemSettings::Fill::LimitedWorst, "**LIMITEDWORST", true },
    { TasSystemSettings::Fill::BidWorst, "**BIDWORST", true },
    { TasSystemSettings::Fill::AskWorst, "**ASKWORST", true },
};

// Accepts a parsed real from 0 to 1e9 inclusive; value is untouched on failure.
bool nonNegativeReal(const QString& text, double& value)
{
    double v = 0.0;
    if (!TasValueText::ParseReal(text, v) || v < 0.0 || v > 1.0e9)
        return false;
    value = v;
    return true;
}

bool setCommission(TasSystemSettings& s, const QString& text)
{
    const QString t = text.trimmed();
    // Base and per-unit amounts are zeroed too, so any two NONE settings compare equal under the
    // defaulted operator==.
    if (t.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0) {
        s.CommissionKind = TasSystemSettings::Commission::None;
        s.CommissionBase = 0.0;
        s.CommissionPerUnit = 0.0;
        return true;
    }
    TasCompositeValue value;
    if (!TasCompositeValue::Parse(t, value))
        return false;
    double base = 0.0;
    double perUnit = 0.0;
    // A flat rate needs exactly one value; perUnit stays 0, so the stored per-unit amount is zero
    // for this kind.
    if (value.Name.compare(QLatin1String("**FLATRATE"), Qt::CaseInsensitive) == 0) {
        if (value.Values.size() != 1 || !nonNegativeReal(value.Values[0], base))
            return false;
        s.CommissionKind = TasSystemSettings::Commission::FlatRate;
    } else if (value.Name.compare(QLatin1String("**PERUNIT"), Qt::CaseInsensitive) == 0) {
        if (value.Values.size() != 2 || !nonNegativeReal(value.Values[0], base)
            || !nonNegativeReal(value.Values[1], perUnit))
            return false;
        s.CommissionKind = TasSystemSettings::Commission::PerUnit;
    } else {
        return false;
    }
    s.CommissionBase = base;
    s.CommissionPerUnit = perUnit;
    return true;
}

bool setFill(TasSystemSettings& s, const QString& text)
{
    const QString t = text.trimmed();
    TasCompositeValue value;
    // Parsed once up front; only the limited names use the composite result, while plain names are
    // compared with the whole trimmed text.
    const bool composite = TasCompositeValue::Parse(t, value);
    for (const FillName& f : fillNames) {
        const QLatin1String name(f.Name);
        if (!f.Limited) {
            if (t.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            s.FillKind = f.Fill;
            return true;
        }
        if (!composite || value.Name.compare(name, Qt::CaseInsensitive) != 0)
            continue;
        qint64 limit = 0;
        // A matching limited name with a bad value fails at once rather than trying the remaining
        // names; the limit must be a whole number from 0 to 100.
        if (value.Values.size() != 1 || !TasValueText::ParseInteger(value.Values[0], limit) || limit < 0 || limit > 100)
            return false;
        s.FillKind = f.Fill;
        s.FillLimit = int(limit);
        return true;
    }
    return false;
}

} // namespace

QString TasSystemSettings::Get(int index) const
{
    switch (index) {
    case 0:
        return TasValueText::FormatReal(InitialCapital);
    case 1:
        return TasValueText::FormatReal(InterestRate);
    case 2:
        switch (CommissionKind) {
        case Commission::None:
            return QStringLiteral("NONE");
        case Commission::FlatRate:
            // Amounts are written in storage form with a leading "@", which ParseReal strips when
            // Set reads the text back.
            return QLatin1String("**FLATRATE,1,1,") + TasValueText::FormatStorageReal(CommissionBase);
        case Commission::PerUnit:
            return QLatin1String("**PERUNIT,2,1,") + TasValueText::FormatStorageReal(CommissionBase)
                + QLatin1String(",1,") + TasValueText::FormatStorageReal(CommissionPerUnit);
        }
        return QString();
    case 3:
        return QString::number(OrderSize);
    case 4:
        for (const FillName& f : fillNames) {
            if (f.Fill != FillKind)
                continue;
            if (!f.Limited)
                return QLatin1String(f.Name);
            // Only limited kinds carry FillLimit; for the others it is neither written here nor
            // changed by setFill.
            return QLatin1String(f.Name) + QLatin1String(",1,0,") + QString::number(FillLimit);
        }
        return QString();
    case 5:
        return TasValueText::FormatFlag(SingleEntry);
    case 6:
        return TasValueText::FormatFlag(CloseEndOfDay);
    default:
        return QString();
    }
}

bool TasSystemSettings::Set(int index, const QString& text)
{
    // Fields are written into this copy even when parsing fails; only a true ok copies it back
    // over this object.
    TasSystemSettings changed = *this;
    double real = 0.0;
    qint64 integer = 0;
    bool ok = false;
    switch (index) {
    case 0:
        ok = TasValueText::ParseReal(text, real) && real > 0.0 && real <= 1.0e12;
        changed.InitialCapital = real;
        break;
    case 1:
        ok = TasValueText::ParseReal(text, real) && real >= -100.0 && real <= 100.0;
        changed.InterestRate = real;
        break;
    case 2:
        ok = setCommission(changed, text);
        break;
    case 3:
        // The range check also keeps the int conversion below from truncating.
        ok = TasValueText::ParseInteger(text, integer) && integer >= 1 && integer <= 1000000;
        changed.OrderSize = int(integer);
        break;
    case 4:
        ok = setFill(changed, text);
        break;
    case 5:
        ok = TasValueText::ParseFlag(text, changed.SingleEntry);
        break;
    case 6:
        ok = TasValueText::ParseFlag(text, changed.CloseEndOfDay);
        break;
    default:
        break;
    }
    if (ok)
        *this = changed;
    return ok;
}

double TasSystemSettings::CommissionFor(int units) const
{
    switch (CommissionKind) {
    case Commission::None:
        return 0.0;
    case Commission::FlatRate:
        return CommissionBase;
    case Commission::PerUnit:
        // With base 5 and 0.1 per unit, a fill of 10 units costs 5 + 0.1 × 10 = 6.
        return CommissionBase + CommissionPerUnit * units;
    }
    return 0.0;
}

} // namespace QuorvantaNode
