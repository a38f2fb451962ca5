#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// The rules of a node entered by hand ("Add Custom ..."): a name without
// blanks, an IPv4 address or a host name, and a TCP port from 1 to 65535.
// A host name is only accepted once it resolves; the resolving itself is the
// caller's (it takes time and must not freeze the window).
class TasCustomNodeEntry final {
public:
    enum class Field { None, Name, Address, Port };
    enum class AddressKind { Invalid, IPv4, HostName };

    struct Check {
        Field Failed = Field::None;
        QString Message;
        AddressKind Kind = AddressKind::Invalid;
        // The IPv4 address in its plain form, or the host name to resolve.
        QString Address;
        int Port = 0;
        bool Passed() const { return Failed == Field::None; }
        bool NeedsResolving() const { return Passed() && Kind == AddressKind::HostName; }
    };

    // Checks the three entries in order; the first that fails is reported.
    static Check CheckEntries(const QString& name, const QString& address, const QString& portText);

    // Text of digits and dots is an IPv4 address or nothing: four numbers of
    // at most three digits, each up to 255 (normalised: "010" gives "10").
    // Other text is a host name when it is made of labels of letters, digits,
    // underscores and inner hyphens, each up to 63 characters, 253 in all.
    static AddressKind ClassifyAddress(const QString& text, QString* normalised = nullptr);

    // The address a resolved host name stands for: its first IPv4 address,
    // else its first address; empty when there is none.
    static QString PickAddress(const QList<QHostAddress>& addresses);
    static QString UnresolvedMessage(const QString& host);
};
