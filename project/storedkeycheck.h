#pragma once

#include "project/keyvaluereader.h"

// Checks that a block stored in a key-value list is whole: the keys its
// writer always writes are there and hold what they should. Each check
// returns whether it passed; the first failure sets *error to a text that
// names the key and says what is wrong ("the key ItemCount is missing",
// "OpType=9 is out of range (0 to 7)"), and every later check then fails at
// once, so a reader can chain them with &&.
class TasStoredKeyCheck final {
public:
    TasStoredKeyCheck(const TasKeyValueReader& list, QString* error);

    // The key is there.
    bool Present(const QString& name);
    // The key holds a whole number from minimum to maximum.
    bool Integer(const QString& name, qint64 minimum, qint64 maximum, qint64* value = nullptr);
    // The key holds a count of stored elements, each of which writes at
    // least one key: not negative, at most limit and at most the number of
    // keys the list holds.
    bool Count(const QString& name, qint64 limit, qint64& value);

    bool Passed() const { return m_passed; }

private:
    bool fail(const QString& text);

    const TasKeyValueReader& m_list;
    QString* m_error;
    bool m_passed = true;
};
