#pragma once

#include "node/pricebar.h"

#include <QByteArray>
#include <QString>

namespace QuorvantaNode {

// Reads daily prices from CSV text: a header line naming the columns date,
// open, high, low, close, volume (adjclose and unknown columns are ignored,
// the order is free), then one line per day with an ISO date. Lines may end
// in LF or CR LF; the final line needs no line end; blank lines are skipped.
// A high below the open or close (or a low above them) is widened to them.
class TasCsvPriceReader final {
public:
    // Returns false and sets error ("line N: ...") when the header lacks a
    // column, a line has the wrong number of fields, a date or number does
    // not read, a price is not above 0, a volume is negative, dates do not
    // increase, or there is no data line. bars is replaced only on success.
    static bool Read(const QByteArray& text, TasPriceBars& bars, QString& error);
};

} // namespace QuorvantaNode
