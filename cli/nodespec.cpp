/*
 * Parses and checks a node's NAME=ADDRESS:PORT text. The text splits at the first '=' and the last
 * ':', and the port must be 1 to 65535. An address made only of digits and dots must be a dotted
 * quad. Anything else must be a well-formed host name that the given resolver finds. Each failure
 * returns false and writes its message to the optional error string.
 */
#include "cli/nodespec.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>

namespace {

bool setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// Four decimal parts of 0 to 255; QHostAddress alone would also take "1"
// or "0x7f.1" as IPv4 addresses.
bool isDottedQuad(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // The size limit refuses padded parts such as "0001" that toInt would still read as 1.
        if (part.isEmpty() || part.size() > 3 || !ok || value < 0 || value > 255)
            return false;
    }
    return true;
}

// Labels of letters, digits and hyphens, not beginning or ending with a
// hyphen, joined by dots (RFC 1123).
bool isHostName(const QString& text)
{
    static const QRegularExpression name(QStringLiteral(
        "^(?=.{1,253}$)[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*$"));
    return name.match(text).hasMatch();
}

} // namespace

TasNodeSpec::Resolver TasNodeSpec::SystemResolver()
{
    // A lookup counts as found only with no error and at least one address. Parse takes the
    // resolver as a parameter, so another one can stand in for this blocking lookup.
    return [](const QString& hostName) {
        const QHostInfo info = QHostInfo::fromName(hostName);
        return info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
    };
}

bool TasNodeSpec::Parse(const QString& text, TasNodeAddress& node, QString* error, const Resolver& resolve)
{
    const qsizetype eq = text.indexOf(QLatin1Char('='));
    const qsizetype colon = text.lastIndexOf(QLatin1Char(':'));
    const QString name = eq > 0 ? text.left(eq).trimmed() : QString();
    // Example: "a=host:80" gives eq 1 and colon 6. A colon at or before eq+1, as in "a=:80", or no
    // colon at all, leaves no address and is refused.
    if (name.isEmpty() || colon <= eq + 1)
        return setError(error, QStringLiteral("--node needs NAME=ADDRESS:PORT, not \"%1\"").arg(text));
    const QString address = text.mid(eq + 1, colon - eq - 1).trimmed();
    bool ok = false;
    const int port = text.mid(colon + 1).trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535)
        return setError(error, QStringLiteral("--node \"%1\": the port must be a number from 1 to 65535").arg(text));
    static const QRegularExpression digitsAndDots(QStringLiteral("^[0-9.]+$"));
    // Digits-and-dots text never reaches the host name check or the resolver, so "1.2.3" is
    // refused as an IPv4 address instead of being looked up as a name.
    if (digitsAndDots.match(address).hasMatch()) {
        if (!isDottedQuad(address))
            return setError(error, QStringLiteral("--node \"%1\": %2 is not a valid IPv4 address").arg(text, address));
    } else if (!isHostName(address)) {
        return setError(error, QStringLiteral("--node \"%1\": \"%2\" is neither an IPv4 address nor a host name")
                                   .arg(text, address));
    } else if (!resolve || !resolve(address)) {
        return setError(error, QStringLiteral("--node \"%1\": the host name %2 does not resolve").arg(text, address));
    }
    node = TasNodeAddress{name, address, port};
    return true;
}
