/*
 * Accepts TCP connections and gives each one a TasNodeSession that shares the server's workspace
 * and fault plan. m_sessions counts the live sessions. Accept refuses new connections once the
 * count reaches the bound. Each session's Finished signal lowers the count once and schedules that
 * session for deletion.
 */
#include "node/nodeserver.h"

#include "node/nodelog.h"
#include "node/nodesession.h"

#include <QTcpSocket>

namespace QuorvantaNode {

TasNodeServer::TasNodeServer(TasWorkspace& workspace, const TasFaultPlan& faults, int maxConnections, QObject* parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_faults(faults)
    , m_maxConnections(std::max(1, maxConnections))
{
    connect(&m_server, &QTcpServer::newConnection, this, &TasNodeServer::Accept);
}

bool TasNodeServer::Listen(const QHostAddress& address, quint16 port, QString& error)
{
    if (m_server.listen(address, port))
        return true;
    error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(m_server.errorString());
    return false;
}

void TasNodeServer::Accept()
{
    // Takes every pending connection on each newConnection signal, not just one.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // With a bound of 16, a seventeenth concurrent connection is logged and aborted here
        // without ever getting a session.
        if (m_sessions >= m_maxConnections) {
            TasNodeLog::Write(QStringLiteral("%1:%2 refused: %3 connections already")
                                  .arg(socket->peerAddress().toString())
                                  .arg(socket->peerPort())
                                  .arg(m_sessions));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_sessions;
        auto* session = new TasNodeSession(socket, m_workspace, m_faults, this);
        connect(session, &TasNodeSession::Finished, this, [this, session] {
            // Finished may come twice (error, then disconnect); count once.
            if (session->property("finished").toBool())
                return;
            session->setProperty("finished", true);
            --m_sessions;
            session->deleteLater();
        });
    }
}

} // namespace QuorvantaNode
