/*
 * Converts bar types to and from text through one table that pairs each unit with its composite
 * name and its plain word. It also gives each type's bars per year.
 */
#include "node/bartype.h"

#include "node/compositevalue.h"
#include "node/valuetext.h"

namespace QuorvantaNode {

namespace {

struct UnitName {
    TasBarType::Unit Unit;
    const char* Composite;
    const char* Plain;
};

constexpr UnitName unitNames[] = {
    { TasBarType::Unit::Daily, "**BarTypeDaily", "Daily" },
    { TasBarType::Unit::Weekly, "**BarTypeWeekly", "Weekly" },
    { TasBarType::Unit::Monthly, "**BarTypeMonthly", "Monthly" },
};

} // namespace

bool TasBarType::Parse(const QString& text, TasBarType& out)
{
    const QString trimmed = text.trimmed();
    for (const UnitName& u : unitNames) {
        // A plain word always gives multiple 1 and is tried before the composite form.
        if (trimmed.compare(QLatin1String(u.Plain), Qt::CaseInsensitive) == 0) {
            out = TasBarType { u.Unit, 1 };
            return true;
        }
    }
    TasCompositeValue value;
    // The composite must carry exactly one value, which is read as the multiple.
    if (!TasCompositeValue::Parse(trimmed, value) || value.Values.size() != 1)
        return false;
    for (const UnitName& u : unitNames) {
        if (value.Name.compare(QLatin1String(u.Composite), Qt::CaseInsensitive) != 0)
            continue;
        qint64 multiple = 0;
        if (!TasValueText::ParseInteger(value.Values[0], multiple) || multiple < 1 || multiple > 1000)
            return false;
        out = TasBarType { u.Unit, int(multiple) };
        return true;
    }
    return false;
}

QString TasBarType::ToText() const
{
    for (const UnitName& u : unitNames)
        if (u.Unit == BarUnit)
            return QLatin1String(u.Composite) + QLatin1String(",1,0,") + QString::number(Multiple);
    return QString();
}

double TasBarType::PeriodsPerYear() const
{
    // The base of 252 trading days, 52 weeks or 12 months a year is divided by the multiple:
    // weekly with multiple 2 gives 26, and daily with multiple 3 gives 84.
    const double base = BarUnit == Unit::Daily ? 252.0 : BarUnit == Unit::Weekly ? 52.0 : 12.0;
    return base / double(Multiple);
}

} // namespace QuorvantaNode
