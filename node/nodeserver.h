#pragma once

#include "node/faultplan.h"
#include "node/workspace.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

namespace QuorvantaNode {

// Accepts connections and gives each its own session, up to a bound; a
// connection beyond it is closed at once.
class TasNodeServer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasNodeServer)

public:
    // The workspace must outlive the server.
    TasNodeServer(TasWorkspace& workspace, const TasFaultPlan& faults, int maxConnections, QObject* parent = nullptr);

    // Returns false and sets error when the address and port cannot be bound
    // (for example a port in use).
    bool Listen(const QHostAddress& address, quint16 port, QString& error);
    quint16 Port() const { return m_server.serverPort(); }
    int Sessions() const { return m_sessions; }

private:
    void Accept();

    TasWorkspace& m_workspace;
    TasFaultPlan m_faults;
    int m_maxConnections;
    int m_sessions = 0;
    QTcpServer m_server;
};

} // namespace QuorvantaNode
