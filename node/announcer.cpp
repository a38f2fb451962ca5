/*
 * Sends the node's announcement datagram over UDP on a timer. Start stores the payload, target and
 * count, starts the repeating timer and sends the first datagram at once. Each timer tick calls
 * SendOne, which writes one datagram and logs it. The timer stops once count datagrams are sent;
 * with count 0 it never stops.
 */
#include "node/announcer.h"

#include "node/nodelog.h"

namespace QuorvantaNode {

TasAnnouncer::TasAnnouncer(QObject* parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &TasAnnouncer::SendOne);
}

QByteArray TasAnnouncer::Datagram(const QString& name, const QString& address, quint16 port)
{
    return (name + QLatin1Char(' ') + address + QLatin1Char(' ') + QString::number(port)).toUtf8();
}

void TasAnnouncer::Start(
    const QByteArray& datagram, const QHostAddress& target, quint16 targetPort, int intervalSeconds, int count)
{
    m_datagram = datagram;
    m_target = target;
    m_targetPort = targetPort;
    m_count = count;
    m_sent = 0;
    // Intervals below one second are raised to one, so 0 gives a 1000 ms timer.
    m_timer.start(std::max(1, intervalSeconds) * 1000);
    SendOne();
}

void TasAnnouncer::SendOne()
{
    if (m_count > 0 && m_sent >= m_count) {
        m_timer.stop();
        return;
    }
    const qint64 written = m_socket.writeDatagram(m_datagram, m_target, m_targetPort);
    // Counted even when the write failed, so a failed datagram still uses up one of the count.
    ++m_sent;
    TasNodeLog::Write(QStringLiteral("announced \"%1\" to %2:%3%4")
                          .arg(QString::fromUtf8(m_datagram), m_target.toString())
                          .arg(m_targetPort)
                          .arg(written < 0 ? QLatin1String(": ") + m_socket.errorString() : QString()));
    if (m_count > 0 && m_sent >= m_count)
        m_timer.stop();
}

} // namespace QuorvantaNode
