#pragma once

#include "node/commandhandler.h"

#include <QByteArray>
#include <QObject>

class QTcpSocket;

namespace QuorvantaNode {

// One TCP connection speaking the host command protocol: splits the byte
// stream into lines, hands them to its command handler and writes the
// replies, each ended by CR LF. A line longer than the protocol's maximum is
// refused with "FAILED" and the connection dropped; so is a peer that lets
// more than MaxPendingOutput bytes of replies pile up unread.
class TasNodeSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasNodeSession)

public:
    static constexpr qint64 MaxPendingOutput = 64 * 1024 * 1024;

    // Takes ownership of socket. The workspace must outlive the session.
    TasNodeSession(QTcpSocket* socket, TasWorkspace& workspace, const TasFaultPlan& faults, QObject* parent = nullptr);
    ~TasNodeSession() override;

signals:
    // The connection has ended; the session may be deleted.
    void Finished();

private:
    void ReadLines();
    void Send(const QList<QByteArray>& lines);
    void Drop(const QString& why);

    QTcpSocket* m_socket;
    TasCommandHandler m_handler;
    QByteArray m_buffer;
    QString m_peer;
    bool m_closing = false;
};

} // namespace QuorvantaNode
