/*
 * Checks a node entered by hand. CheckEntries trims the name and the address, then checks the
 * name, the address and the port in that order, and stops at the first failure with its field and
 * message. ClassifyAddress applies the IPv4 rules to text made only of digits and dots, and the
 * host-name rules to any other text. PickAddress and UnresolvedMessage serve the caller that
 * resolves a host name.
 */
#include "gui/nodes/customnodeentry.h"

#include <QStringList>

namespace {

bool isDigitsAndDots(const QString& text)
{
    for (const QChar c : text) {
        if (!c.isDigit() && c != QLatin1Char('.'))
            return false;
    }
    return true;
}

bool isAsciiLetterOrDigit(QChar c)
{
    // Compares code units directly, so only ASCII letters and digits count.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9');
}

bool isHostLabel(const QString& label)
{
    // A label is 1 to 63 characters and may not start or end with a hyphen; e.g. "-node" fails.
    if (label.isEmpty() || label.size() > 63)
        return false;
    if (label.front() == QLatin1Char('-') || label.back() == QLatin1Char('-'))
        return false;
    for (const QChar c : label) {
        // Underscores are not for DNS, but Windows computer names carry them
        // and local name services resolve them.
        if (!isAsciiLetterOrDigit(c) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            return false;
    }
    return true;
}

} // namespace

TasCustomNodeEntry::AddressKind TasCustomNodeEntry::ClassifyAddress(const QString& text, QString* normalised)
{
    if (text.isEmpty())
        return AddressKind::Invalid;
    // Text like "1.2.3" never falls through to the host-name rules; with three parts it is simply
    // invalid.
    if (isDigitsAndDots(text)) {
        const QStringList parts = text.split(QLatin1Char('.'));
        if (parts.size() != 4)
            return AddressKind::Invalid;
        QStringList plain;
        for (const QString& part : parts) {
            bool ok = false;
            const int value = part.toInt(&ok);
            // The size check refuses e.g. "0001", an empty part from "1..2.3" fails, and "256" is
            // above 255.
            if (part.isEmpty() || part.size() > 3 || !ok || value > 255)
                return AddressKind::Invalid;
            // Writing each number back drops leading zeros: "010" gives "10".
            plain.append(QString::number(value));
        }
        if (normalised)
            *normalised = plain.join(QLatin1Char('.'));
        return AddressKind::IPv4;
    }
    // A single trailing dot names the root, as in "node1.example.".
    const QString name = text.endsWith(QLatin1Char('.')) ? text.chopped(1) : text;
    // The 253-character limit applies after the trailing dot is removed.
    if (name.size() > 253)
        return AddressKind::Invalid;
    // An empty label, from ".." or a leading dot, fails isHostLabel.
    for (const QString& label : name.split(QLatin1Char('.'))) {
        if (!isHostLabel(label))
            return AddressKind::Invalid;
    }
    // A host name is returned as typed, trailing dot included.
    if (normalised)
        *normalised = text;
    return AddressKind::HostName;
}

TasCustomNodeEntry::Check TasCustomNodeEntry::CheckEntries(
    const QString& name, const QString& address, const QString& portText)
{
    Check check;
    const QString trimmedName = name.trimmed();
    const QString trimmedAddress = address.trimmed();
    // Each failure returns a copy of check with the failing field and message set, plus whatever
    // Kind and Address were filled so far.
    auto fail = [&check](Field field, const QString& message) {
        check.Failed = field;
        check.Message = message;
        return check;
    };
    if (trimmedName.isEmpty())
        return fail(Field::Name, QStringLiteral("Enter a name for the node."));
    for (const QChar c : trimmedName) {
        // trimmed() removed only the outer blanks; inner blanks and control characters are refused
        // here.
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return fail(Field::Name, QStringLiteral("A node name cannot contain blanks."));
    }
    if (trimmedAddress.isEmpty())
        return fail(Field::Address, QStringLiteral("Enter the node's IPv4 address or host name."));
    check.Kind = ClassifyAddress(trimmedAddress, &check.Address);
    if (check.Kind == AddressKind::Invalid) {
        // Text made only of digits and dots can only have failed the IPv4 rules, so it gets the
        // IPv4 message.
        return fail(Field::Address,
                    isDigitsAndDots(trimmedAddress)
                        ? QStringLiteral("\"%1\" is not a valid IPv4 address.").arg(trimmedAddress)
                        : QStringLiteral("\"%1\" is neither an IPv4 address nor a host name.").arg(trimmedAddress));
    }
    bool ok = false;
    // Blanks around the port are allowed; "80x" or an empty entry make toInt fail.
    const int port = portText.trimmed().toInt(&ok);
    if (!ok || port < 1 || port > 65535)
        return fail(Field::Port, QStringLiteral("The port must be a whole number from 1 to 65535."));
    check.Port = port;
    return check;
}

QString TasCustomNodeEntry::PickAddress(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    // With no IPv4 address, the first address of another protocol is used.
    return addresses.isEmpty() ? QString() : addresses.first().toString();
}

QString TasCustomNodeEntry::UnresolvedMessage(const QString& host)
{
    return QStringLiteral("The host name \"%1\" could not be resolved.").arg(host);
}
