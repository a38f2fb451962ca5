/*
 * Each check runs only while m_passed holds. fail stores the first message and then keeps every
 * later check failing, so a chain stops at its first problem.
 */
#include "project/storedkeycheck.h"

#include <limits>

TasStoredKeyCheck::TasStoredKeyCheck(const TasKeyValueReader& list, QString* error)
    : m_list(list)
    , m_error(error)
{
}

bool TasStoredKeyCheck::fail(const QString& text)
{
    // Only the first failure writes the error, so the message names the first bad key.
    if (m_passed && m_error)
        *m_error = text;
    m_passed = false;
    return false;
}

bool TasStoredKeyCheck::Present(const QString& name)
{
    if (!m_passed)
        return false;
    // Present means non-empty, because the list removes keys whose value is empty.
    return !m_list.Get(name).isEmpty() || fail(QStringLiteral("the key %1 is missing").arg(name));
}

bool TasStoredKeyCheck::Integer(const QString& name, qint64 minimum, qint64 maximum, qint64* value)
{
    if (!Present(name))
        return false;
    const QString text = m_list.Get(name);
    qint64 read = 0;
    if (!KeyValue::ParseInt64(text, read))
        return fail(QStringLiteral("%1=%2 is not a whole number").arg(name, text));
    // The range message shows the text as read, for example "Count=12 is out of range (0 to 10)".
    if (read < minimum || read > maximum)
        return fail(QStringLiteral("%1=%2 is out of range (%3 to %4)").arg(name, text).arg(minimum).arg(maximum));
    if (value)
        *value = read;
    return true;
}

bool TasStoredKeyCheck::Count(const QString& name, qint64 limit, qint64& value)
{
    if (!Integer(name, 0, std::numeric_limits<qint64>::max(), &value))
        return false;
    // Each counted element writes at least one key, so ItemCount=5 in a list of 4 keys fails.
    if (value > limit || value > m_list.KeyCount())
        return fail(QStringLiteral("%1=%2 counts more than the file holds").arg(name).arg(value));
    return true;
}
