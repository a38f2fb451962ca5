/*
 * Splits an announcement datagram into its name, address and port text.
 */
#include "host/discovery/nodeannouncement.h"

bool TasNodeAnnouncement::Parse(const QByteArray& datagram, TasNodeAnnouncement& announcement)
{
    if (datagram.isEmpty())
        return false;
    // Bytes beyond MaxBytes are dropped, which can cut the last field short.
    const QByteArray bytes = datagram.left(MaxBytes);

    QByteArray name;
    QByteArray address;
    bool haveName = false;
    bool haveAddress = false;
    QByteArray field;
    for (const char c : bytes) {
        if (c != ' ') {
            field.append(c);
            continue;
        }
        if (!field.isEmpty()) {
            if (!haveName) {
                name = field;
                haveName = true;
            } else if (!haveAddress) {
                address = field;
                haveAddress = true;
            }
        }
        field.clear();
    }

    QByteArray portText;
    if (!haveAddress)
        address = field;
    else
        portText = field;

    announcement.Name = QString::fromUtf8(name);
    announcement.Address = QString::fromUtf8(address);
    announcement.PortText = QString::fromUtf8(portText);
    return true;
}
