#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QList>
#include <QMap>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

// One thing the scripted host does in answer to a received line.
struct HostStep {
    enum class Kind { Send, Pause, Close };
    Kind What = Kind::Send;
    QByteArray Bytes;
    int Ms = 0;
};
using HostAnswer = QList<HostStep>;

HostStep Send(const QByteArray& bytes);
HostStep Pause(int ms);
HostStep CloseConnection();

// A stand-in for a node: listens on 127.0.0.1 (port 0) on a thread of its
// own, accepts connections one after another (one unless told more), records
// every byte it receives and answers each received line (up to LF, a CR
// before it dropped) with what the script returns for that line. The client
// under test runs on the main thread meanwhile.
class ScriptedHost {
public:
    using Script = std::function<HostAnswer(const QByteArray& line)>;

    explicit ScriptedHost(Script script, int connections = 1);
    ~ScriptedHost();

    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    quint16 port() const { return m_port; }

    // Every byte received. Waits until the last connection has ended, so call
    // it once the client is gone (the host gives up after a few seconds).
    QByteArray received();

private:
    void run(std::promise<quint16> listening);
    void serve(QTcpSocket& socket, QElapsedTimer& clock);

    Script m_script;
    int m_connections = 1;
    std::atomic<bool> m_stop{false};
    quint16 m_port = 0;
    QByteArray m_received;
    std::thread m_thread;
};

// The command word of a request line: everything before the first token.
QByteArray commandWord(const QByteArray& line);

// Answers by command word; OPEN gets "REGULAR" unless the table says
// otherwise; any other line (CLOSE, content lines) gets no answer.
ScriptedHost::Script byCommand(const QMap<QByteArray, HostAnswer>& answers);
