/*
 * Runs a loopback TCP server on its own thread that accepts a set number of connections in turn,
 * splits each connection's bytes into lines and plays back the steps the script returns for each
 * line. The constructor starts the thread and blocks until the listening port is known. received()
 * and the destructor join that thread, so m_received is read only after the thread is done. One
 * clock, restarted after each connection, bounds every wait by GiveUpMs.
 */
#include "tests/host/scriptedhost.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <memory>

namespace {

// Bounds every wait of the host, so that a test whose client misbehaves
// ends instead of hanging.
constexpr int GiveUpMs = 15000;

// write only buffers on a socket without an event loop, so this waits until nothing is left to
// write; it returns early once a wait fails and the socket is no longer connected, and stops after
// GiveUpMs.
void sendAll(QTcpSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0 && clock.elapsed() < GiveUpMs)
        if (!socket.waitForBytesWritten(GiveUpMs) && socket.state() != QAbstractSocket::ConnectedState)
            return;
}

} // namespace

HostStep Send(const QByteArray& bytes)
{
    return {HostStep::Kind::Send, bytes, 0};
}

HostStep Pause(int ms)
{
    return {HostStep::Kind::Pause, {}, ms};
}

HostStep CloseConnection()
{
    return {HostStep::Kind::Close, {}, 0};
}

ScriptedHost::ScriptedHost(Script script, int connections)
    : m_script(std::move(script))
    , m_connections(connections)
{
    std::promise<quint16> listening;
    std::future<quint16> port = listening.get_future();
    m_thread = std::thread(&ScriptedHost::run, this, std::move(listening));
    // Blocks until run has tried to listen; a port of 0 means listening failed and the thread has
    // already returned.
    m_port = port.get();
}

ScriptedHost::~ScriptedHost()
{
    // run and serve check m_stop between their short waits, so setting it lets the thread end and
    // the join return.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray ScriptedHost::received()
{
    if (m_thread.joinable())
        m_thread.join();
    return m_received;
}

void ScriptedHost::run(std::promise<quint16> listening)
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        listening.set_value(0);
        return;
    }
    listening.set_value(server.serverPort());

    QElapsedTimer clock;
    clock.start();
    for (int served = 0; served < m_connections && !m_stop; ++served) {
        while (!m_stop && clock.elapsed() < GiveUpMs && !server.hasPendingConnections())
            server.waitForNewConnection(20);
        // After a timeout or a stop request nothing is pending, so the null socket ends the thread
        // and the remaining connections are never served.
        std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
        if (!socket)
            return;
        serve(*socket, clock);
        clock.restart();
    }
}

// Answers the lines of one connection until it ends.
void ScriptedHost::serve(QTcpSocket& socket, QElapsedTimer& clock)
{
    QByteArray pending;
    bool closed = false;
    while (!closed && !m_stop && clock.elapsed() < GiveUpMs) {
        // Polls in 20 ms slices so m_stop and the clock are checked often; a timed-out read on a
        // still connected socket just loops.
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(20)) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                break;
            continue;
        }
        const QByteArray data = socket.readAll();
        m_received += data;
        pending += data;
        // Only complete lines are answered; a partial line stays in pending, e.g. "OPEN\r\nCLO"
        // answers "OPEN" and keeps "CLO".
        for (qsizetype lf = pending.indexOf('\n'); lf >= 0 && !closed; lf = pending.indexOf('\n')) {
            QByteArray line = pending.left(lf);
            pending.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            for (const HostStep& step : m_script(line)) {
                if (step.What == HostStep::Kind::Send) {
                    sendAll(socket, step.Bytes);
                } else if (step.What == HostStep::Kind::Pause) {
                    QThread::msleep(step.Ms);
                } else {
                    socket.disconnectFromHost();
                    if (socket.state() != QAbstractSocket::UnconnectedState)
                        socket.waitForDisconnected(1000);
                    // Stops both the remaining steps and any further lines of this connection.
                    closed = true;
                    break;
                }
            }
        }
    }
    // Picks up bytes that arrived after the last read, so received() holds everything sent.
    m_received += socket.readAll();
}

QByteArray commandWord(const QByteArray& line)
{
    const qsizetype token = line.indexOf("<TOKEN>");
    // For example, "OPEN<TOKEN>x" gives "OPEN"; a line with no token is its own command word.
    return token < 0 ? line : line.left(token);
}

ScriptedHost::Script byCommand(const QMap<QByteArray, HostAnswer>& answers)
{
    return [answers](const QByteArray& line) -> HostAnswer {
        const QByteArray command = commandWord(line);
        if (answers.contains(command))
            return answers.value(command);
        if (command == "OPEN")
            return {Send("REGULAR\r\n")};
        return {};
    };
}
