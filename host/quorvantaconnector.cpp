/*
 * Builds a TasQuorvantaTCPCommand with the connector's time-outs, awaits its OPEN handshake and
 * returns it as a TasHostConnection whether or not the session opened.
 */
#include "host/quorvantaconnector.h"

TasQuorvantaConnector::TasQuorvantaConnector(const TasHostTimeouts& timeouts)
    : m_timeouts(timeouts)
{
}

QCoro::Task<std::unique_ptr<TasHostConnection>> TasQuorvantaConnector::Connect(const QString& address, int port)
{
    auto connection = std::make_unique<TasQuorvantaTCPCommand>(address, port, m_timeouts);
    // The result is not checked: commands on a connection whose session failed to open return
    // NotSent.
    co_await connection->OpenSession();
    co_return std::unique_ptr<TasHostConnection>(std::move(connection));
}
