#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

namespace QuorvantaNode {

// Announces the node to optimizers by UDP: the datagram
// "NAME ADDRESS PORT" (no terminator), once at start and then every
// interval, until count datagrams are sent (count 0: as long as it runs).
// A datagram that cannot be sent is only logged; the next one is tried on
// time all the same.
class TasAnnouncer final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TasAnnouncer)

public:
    explicit TasAnnouncer(QObject* parent = nullptr);

    static QByteArray Datagram(const QString& name, const QString& address, quint16 port);

    void Start(
        const QByteArray& datagram, const QHostAddress& target, quint16 targetPort, int intervalSeconds, int count);
    int Sent() const { return m_sent; }

private:
    void SendOne();

    QUdpSocket m_socket;
    QTimer m_timer;
    QByteArray m_datagram;
    QHostAddress m_target;
    quint16 m_targetPort = 0;
    int m_count = 0;
    int m_sent = 0;
};

} // namespace QuorvantaNode
