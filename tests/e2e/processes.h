#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace e2e {

// A quorvanta-node on 127.0.0.1 and a free port (or the port given, to
// stand in for a node restarted where it was), killed when the object goes.
// Its stderr (the verbose log) is collected.
class NodeProcess {
public:
    explicit NodeProcess(const QStringList& extraArguments = {}, int port = 0);
    ~NodeProcess();
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;

    bool Started() const { return m_port > 0; }
    int Port() const { return m_port; }
    // SIGKILL, then waits for the end.
    void Kill();
    // Sends a signal (SIGSTOP, SIGCONT ...) to the running node.
    void Signal(int signal);
    // Everything the node has written to stderr so far.
    QString Log();

private:
    QTemporaryDir m_data;
    std::unique_ptr<QProcess> m_process;
    QString m_logFile;
    int m_port = 0;
};

struct CliResult {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs paramora-cli to its end (bounded by timeoutMs).
CliResult RunCli(const QStringList& arguments, int timeoutMs = 120000);

// A paramora-cli run in the background.
class CliProcess {
public:
    explicit CliProcess(const QStringList& arguments);
    ~CliProcess();
    // Waits until the output holds text (or the time is up).
    bool WaitForOutput(const QString& text, int timeoutMs);
    // Waits until some line of output satisfies the test.
    bool WaitFor(const std::function<bool(const QString&)>& test, int timeoutMs);
    void Terminate();
    // SIGKILL: the program is cut off as by a power loss.
    void Kill();
    qint64 ProcessId() const;
    CliResult Finish(int timeoutMs);
    QString Output();

private:
    std::unique_ptr<QProcess> m_process;
    QString m_out;
};

} // namespace e2e
