#pragma once

#include <QString>

// Where a node's host command protocol is reached: this computer's own node
// at 127.0.0.1, any other at its address, on its own port or, without one,
// on the TCP port of the network settings.
class TasNodeEndpoint final {
public:
    // port 0 stands for tcpPort.
    TasNodeEndpoint(const QString& address, int port, int tcpPort, bool local = false);

    const QString& Address() const { return m_address; }
    int Port() const { return m_port; }
    // "ADDRESS:PORT" with the address as written, for messages.
    QString Text() const;
    // "ADDRESS:PORT", one text per endpoint whatever form its address is
    // written in: "localhost" as 127.0.0.1, an IP address in its canonical
    // form, a host name in lower case.
    QString Key() const;

private:
    QString m_address;
    int m_port = 0;
};
