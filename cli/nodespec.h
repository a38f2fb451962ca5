#pragma once

#include <QString>

#include <functional>

// A network node named on the command line: NAME=ADDRESS:PORT, where
// ADDRESS is an IPv4 address or a host name that resolves.
struct TasNodeAddress {
    QString Name;
    QString Address;
    int Port = 0;
};

class TasNodeSpec final {
public:
    // Whether a host name resolves to an address.
    using Resolver = std::function<bool(const QString& hostName)>;

    // Returns false and sets *error (quoting the text and saying what is
    // wrong) for a text that is not NAME=ADDRESS:PORT, a port outside 1 to
    // 65535, an address made of digits and dots that is no IPv4 address, or a
    // host name that is malformed or that resolve does not find.
    static bool Parse(const QString& text, TasNodeAddress& node, QString* error = nullptr,
                      const Resolver& resolve = SystemResolver());

    // Asks the system's resolver (this blocks while it looks the name up).
    static Resolver SystemResolver();
};
