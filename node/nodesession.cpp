/*
 * Splits a TCP byte stream into lines, passes each line to a TasCommandHandler in arrival order
 * and writes back its replies. ReadLines gathers bytes in m_buffer and sends replies through Send.
 * Drop ends the connection when a line or the unread output grows too large. m_closing is shared
 * by all three: once it is set, no further lines are handled.
 */
#include "node/nodesession.h"

#include "node/nodelog.h"

#include <QTcpSocket>

namespace QuorvantaNode {

namespace {

// Renders a line for the log, cut to its first 300 bytes with the full size appended; a 1000-byte
// line shows 300 bytes followed by "... (1000 bytes)".
QString shown(const QByteArray& line)
{
    constexpr qsizetype limit = 300;
    QString text = QString::fromUtf8(line.left(limit));
    if (line.size() > limit)
        text += QStringLiteral("... (%1 bytes)").arg(line.size());
    return text;
}

} // namespace

TasNodeSession::TasNodeSession(QTcpSocket* socket, TasWorkspace& workspace, const TasFaultPlan& faults, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(workspace, faults)
{
    // Parenting the socket to the session deletes the socket along with it.
    m_socket->setParent(this);
    // Bounds what one read can add to the line buffer.
    m_socket->setReadBufferSize(256 * 1024);
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_peer = QStringLiteral("%1:%2").arg(m_socket->peerAddress().toString()).arg(m_socket->peerPort());
    connect(m_socket, &QTcpSocket::readyRead, this, &TasNodeSession::ReadLines);
    connect(m_socket, &QTcpSocket::disconnected, this, &TasNodeSession::Finished);
    // Only an error that leaves the socket unconnected ends the session; the server's handler
    // ignores a second Finished.
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            emit Finished();
    });
    TasNodeLog::Write(QStringLiteral("%1 connected").arg(m_peer));
}

TasNodeSession::~TasNodeSession()
{
    TasNodeLog::Write(QStringLiteral("%1 session ended").arg(m_peer));
}

void TasNodeSession::ReadLines()
{
    while (!m_closing && m_socket->bytesAvailable() > 0) {
        m_buffer.append(m_socket->read(256 * 1024));
        qsizetype start = 0;
        while (!m_closing) {
            // Scans from start, so lines already handled in this pass are not searched again;
            // consumed bytes are removed only after the inner loop.
            const qsizetype end = m_buffer.indexOf('\n', start);
            if (end < 0)
                break;
            QByteArray line = m_buffer.mid(start, end - start);
            start = end + 1;
            if (line.endsWith('\r'))
                line.chop(1);
            if (line.size() > QuorvantaProtocol::MaxLineLength) {
                Drop(QStringLiteral("line of %1 bytes refused").arg(line.size()));
                return;
            }
            // Read before HandleLine, so the log marker "<<" shows the handler's mode at the
            // moment the line arrived.
            const bool content = m_handler.InContentStream();
            TasNodeLog::Write(QStringLiteral("%1 %2 %3")
                                  .arg(m_peer, content ? QStringLiteral("<<") : QStringLiteral("<"), shown(line)));
            const TasHandlerOutput out = m_handler.HandleLine(line);
            Send(out.Lines);
            if (out.Close) {
                m_closing = true;
                TasNodeLog::Write(QStringLiteral("%1 closing").arg(m_peer));
                m_socket->disconnectFromHost();
                return;
            }
        }
        m_buffer.remove(0, start);
        // What remains after removal is one incomplete line; if it already exceeds the maximum,
        // dropping now keeps the buffer from growing without bound.
        if (m_buffer.size() > QuorvantaProtocol::MaxLineLength) {
            Drop(QStringLiteral("line longer than %1 bytes refused").arg(QuorvantaProtocol::MaxLineLength));
            return;
        }
    }
}

void TasNodeSession::Send(const QList<QByteArray>& lines)
{
    // One write per reply, and no Nagle delay: a reply split into segments
    // would otherwise wait for the peer's delayed acknowledgement.
    QByteArray bytes;
    for (const QByteArray& line : lines) {
        TasNodeLog::Write(QStringLiteral("%1 > %2").arg(m_peer, shown(line)));
        bytes += line;
        bytes += "\r\n";
    }
    if (!bytes.isEmpty())
        m_socket->write(bytes);
    // A peer that never reads lets output pile up; past 64 MiB pending, the session is dropped.
    if (m_socket->bytesToWrite() > MaxPendingOutput)
        Drop(QStringLiteral("peer does not read its replies"));
}

void TasNodeSession::Drop(const QString& why)
{
    TasNodeLog::Write(QStringLiteral("%1 dropped: %2").arg(m_peer, why));
    m_closing = true;
    m_buffer.clear();
    // The FAILED line is queued only while pending output is within the limit; flush then writes
    // what it can before abort closes the socket.
    if (m_socket->bytesToWrite() <= MaxPendingOutput) {
        m_socket->write(QuorvantaProtocol::Failed);
        m_socket->write("\r\n", 2);
        m_socket->flush();
    }
    m_socket->abort();
    emit Finished();
}

} // namespace QuorvantaNode
