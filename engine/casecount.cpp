/*
 * Multiplies case counts with a check: a negative factor or a signed 64-bit overflow fails and
 * leaves the product untouched.
 */
#include "engine/casecount.h"

#include <QtNumeric>

namespace CaseCount {

bool Multiply(qint64 a, qint64 b, qint64& product)
{
    qint64 result = 0;
    if (a < 0 || b < 0 || qMulOverflow(a, b, &result))
        return false;
    product = result;
    return true;
}

} // namespace CaseCount
