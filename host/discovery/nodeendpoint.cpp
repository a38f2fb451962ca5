/*
 * Holds a node's reachable address and port and gives a display text and a form-independent
 * comparison key.
 */
#include "host/discovery/nodeendpoint.h"

#include <QHostAddress>

// A local node always gets loopback, whatever address was given.
TasNodeEndpoint::TasNodeEndpoint(const QString& address, int port, int tcpPort, bool local)
    : m_address(local ? QStringLiteral("127.0.0.1") : address.trimmed())
    , m_port(port != 0 ? port : tcpPort)
{
}

QString TasNodeEndpoint::Text() const
{
    return m_address + QLatin1Char(':') + QString::number(m_port);
}

QString TasNodeEndpoint::Key() const
{
    QString host = m_address;
    QHostAddress parsed;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        host = QStringLiteral("127.0.0.1");
    else if (parsed.setAddress(host))
        host = parsed.toString();
    else
        host = host.toLower();
    return host + QLatin1Char(':') + QString::number(m_port);
}
