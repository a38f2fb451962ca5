#pragma once

#include "host/hostconnection.h"
#include "host/quorvantatcpcommand.h"

// Opens TasQuorvantaTCPCommand connections with the time-outs it carries.
class TasQuorvantaConnector final : public TasHostConnector {
public:
    explicit TasQuorvantaConnector(const TasHostTimeouts& timeouts = {});

    // Never null: a connection whose connect or OPEN failed is returned all
    // the same and fails its commands. The caller owns the result.
    QCoro::Task<std::unique_ptr<TasHostConnection>> Connect(const QString& address, int port) override;

    const TasHostTimeouts& Timeouts() const { return m_timeouts; }

private:
    TasHostTimeouts m_timeouts;
};
