#include "app/cpulevel.h"

#include <algorithm>

namespace CpuLevel {

int Clamp(int position)
{
    return std::clamp(position, 0, Maximum);
}

int RunTickPeriodMs(int position)
{
    return (1000 / Maximum) * (Maximum - Clamp(position) + 1);
}

QString LabelText(int position)
{
    // Integer arithmetic truncates exactly where 100.0 / 21 * position
    // would round through a binary fraction.
    return QString::number(100 * Clamp(position) / (Maximum + 1)) + QLatin1Char('%');
}

} // namespace CpuLevel
