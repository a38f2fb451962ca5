#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace QuorvantaNode {

// Reads values the way the optimizer writes them and writes them back in a
// locale-neutral form that it can send again unchanged. Every reader returns
// false and leaves its output untouched when the text is not such a value.
class TasValueText final {
public:
    // "12", "-3"; also a real with no fraction ("12.0", "@12").
    static bool ParseInteger(const QString& text, qint64& value);
    // "@2.5" (storage form), "2.5", or "2,5" when the text has no ".".
    // Only finite numbers.
    static bool ParseReal(const QString& text, double& value);
    // "@D20070315", "@M20070315093000", "20070315", "2007-03-15",
    // "15 Mar 2007".
    static bool ParseDate(const QString& text, QDate& date);
    // "@T093000", "@M20070315093000", "09:30", "09:30:15".
    static bool ParseTime(const QString& text, QTime& time);
    // "1" or "0" (any integer spelling of them).
    static bool ParseFlag(const QString& text, bool& value);

    // Shortest text that reads back to the same double, "." as decimal point.
    static QString FormatReal(double value);
    // "@" + fixed notation with 16 decimals, trailing zeros and "." removed.
    static QString FormatStorageReal(double value);
    // "@D" + yyyymmdd; empty for an invalid date.
    static QString FormatDate(const QDate& date);
    // "@T" + hhmmss; empty for an invalid time.
    static QString FormatTime(const QTime& time);
    static QString FormatFlag(bool value);
};

} // namespace QuorvantaNode
