#pragma once

#include <QtGlobal>

// Arithmetic on counts of cases, which may be far beyond what a run can
// compute: a count that does not fit refuses the computation instead of
// wrapping round.
namespace CaseCount {

// a times b into product; false (product unchanged) when either is negative
// or the product does not fit in a signed 64-bit integer.
bool Multiply(qint64 a, qint64 b, qint64& product);

} // namespace CaseCount
