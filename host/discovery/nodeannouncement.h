#pragma once

#include <QByteArray>
#include <QString>

// The fields of one node announcement datagram: "NAME ADDRESS [PORT]",
// separated by single spaces, no terminator.
struct TasNodeAnnouncement {
    // Only this many bytes of a datagram are read.
    static constexpr int MaxBytes = 1024;

    QString Name;
    QString Address;
    // As received: not trimmed, possibly not a number, empty when absent.
    QString PortText;

    // Splits a datagram at its spaces. The first non-empty field ended by a
    // space is the name, the next non-empty one the address, any further
    // ones are dropped; the text after the last space is the address when
    // none was found yet, else the port text. So a single word is an address
    // without a name, and with more than three fields the last is the port.
    // Returns false for an empty datagram. Fields are read as UTF-8.
    static bool Parse(const QByteArray& datagram, TasNodeAnnouncement& announcement);
};
