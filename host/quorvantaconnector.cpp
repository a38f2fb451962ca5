#include "host/quorvantaconnector.h"

TasQuorvantaConnector::TasQuorvantaConnector(const TasHostTimeouts& timeouts)
    : m_timeouts(timeouts)
{
}

std::unique_ptr<TasHostConnection> TasQuorvantaConnector::Connect(const QString& address, int port)
{
    return std::make_unique<TasQuorvantaTCPCommand>(address, port, m_timeouts);
}
