#pragma once

#include <QString>
#include <QStringList>

// Read access to a key-value list by name: the list itself or a fast loader
// built on it. A missing key reads as the empty text.
class TasKeyValueReader {
public:
    virtual ~TasKeyValueReader() = default;
    virtual QString Get(const QString& name) const = 0;
    // The number of keys held. Every element of a stored block writes at
    // least one key, so a count read from the list that exceeds this is
    // damaged: readers bound their loops by it.
    virtual int KeyCount() const = 0;
};

// Typed readers shared by every object that stores itself in a key-value
// list. A missing or malformed value gives the caller's default.
namespace KeyValue {

// True only when the value is exactly "1".
bool ReadBool(const TasKeyValueReader& list, const QString& name);
int ReadInt(const TasKeyValueReader& list, const QString& name, int fallback);
qint64 ReadInt64(const TasKeyValueReader& list, const QString& name, qint64 fallback);
// Parses a decimal integer as the readers do: optional blanks around an
// optional sign and digits; nothing else.
bool ParseInt(const QString& text, int& value);
bool ParseInt64(const QString& text, qint64& value);

inline QString BoolText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

// A stored LineCount above this is taken as malformed: it could only come
// from a damaged file, and that many empty lines would exhaust memory.
constexpr int MaxListBlockLines = 1000000;

// List block: <P>LineCount and <P>Line_<i>. A malformed or missing count
// (or one above MaxListBlockLines) reads as 0; a missing line reads as an
// empty line. Lines are read with ReadMultiLine, so a line may hold line
// breaks.
QStringList LoadListBlock(const TasKeyValueReader& list, const QString& prefix);

// A text that may hold line breaks (TasKeyValueList::SetMultiLine): the
// value of name, or, when it was written as lines, the list block under
// "<name>_" joined with the line break it had.
QString ReadMultiLine(const TasKeyValueReader& list, const QString& name);

} // namespace KeyValue
